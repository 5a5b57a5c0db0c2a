// Talk scripts for the small worlds of the content tests, compiled from their
// source text into a block of script areas as the content tools lay it out.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "content/script_source.h"
#include "support/text_lines.h"

namespace zqtest {

// All 64 script areas, empty.
inline std::vector<uint8_t> EmptyScriptBlock() { return std::vector<uint8_t>(64 * kScriptAreaSize); }

// Compiles talk script `number` from its source into its area of the block;
// false, with the compiler's errors as the test's failure, when it does not
// compile.
inline bool CompileScriptInto(std::vector<uint8_t>& block, int number, const std::string& source) {
    ErrorList errors;
    ScriptSource script;
    ParseScript("s.txt", Lines(source), number, &script, &errors);
    if (!errors.empty()) {
        ADD_FAILURE() << errors.Text();
        return false;
    }
    WriteScriptArea(script, block.data() + number * kScriptAreaSize);
    return true;
}

}  // namespace zqtest

// libFuzzer entry: every input goes through zqfuzz::BankReader, and a broken
// promise it reports counts as a crash.
#include <cstdio>
#include <cstdlib>

#include "reliability/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string broken = zqfuzz::BankReader(data, size);
    if (!broken.empty()) {
        std::fprintf(stderr, "broken: %s\n", broken.c_str());
        std::abort();
    }
    return 0;
}

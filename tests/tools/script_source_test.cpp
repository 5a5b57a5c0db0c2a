// Event script compilation: the bytes the interpreter reads, and the flow
// checks on labels and condition pages.
#include "content/script_source.h"

#include <gtest/gtest.h>

#include <vector>

#include "data/files/sjis.h"
#include "support/text_lines.h"

namespace {

// Parsing and the flow checks write into the same list, and the script comes back even when errors
// were found; every message names the file s.txt.
ScriptSource Compile(const std::string& text, int number, ErrorList* errors) {
    ScriptSource s;
    ParseScript("s.txt", Lines(text), number, &s, errors);
    CheckScriptFlow(s, errors);
    return s;
}

TEST(ScriptSource, InstructionsHaveTheInterpreterLayout) {
    ErrorList errors;
    ScriptSource s = Compile(
        "page 0\n"
        "text あ\n"
        "give 11\n"
        "take 40\n"
        "flag 12 on\n"
        "progress -2\n"
        "colour cyan\n"
        "battle b\n"
        "nl\n"
        "page -2\n"
        "text い\n",
        5, &errors);
    ASSERT_TRUE(errors.empty()) << errors.Text();
    std::string a = Utf8ToSjis("あ");
    // Text is stored as its raw Shift-JIS bytes; each instruction is 12 bytes, with its code in
    // byte 0, a and b at bytes 4 and 5 and c as 16 bits at byte 8, low byte first, so progress -2
    // (0xFFFE) is 0xFE, 0xFF. Only the new line takes 4 bytes.
    const std::vector<uint8_t> want = {
        static_cast<uint8_t>(a[0]),
        static_cast<uint8_t>(a[1]),  // one character, two bytes
        8,
        0,
        0,
        0,
        1,
        11,
        0,
        0,
        0,
        0,
        0,
        0,  // item: a = 1 gives, b = item
        8,
        0,
        0,
        0,
        0,
        40,
        0,
        0,
        0,
        0,
        0,
        0,  // a = 0 takes
        7,
        0,
        0,
        0,
        1,
        12,
        0,
        0,
        0,
        0,
        0,
        0,  // flag: a = on, b = flag
        3,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0xFE,
        0xFF,
        0,
        0,  // progress: c, 16-bit at byte 8
        6,
        0,
        0,
        0,
        0,
        2,
        0,
        0,
        0,
        0,
        0,
        0,  // colour 2 = cyan
        11,
        0,
        0,
        0,
        0,
        98,
        0,
        0,
        0,
        0,
        0,
        0,  // boss b = 98
        4,
        0,
        0,
        0,  // new line
    };
    // Two pages, labels 0 and -2, in source order.
    ASSERT_EQ(s.pages.size(), 2u);
    EXPECT_EQ(s.pages[0].bytes, want);

    std::vector<uint8_t> area(kScriptAreaSize);
    WriteScriptArea(s, area.data());
    // Labels sit in 4-byte slots from the start of the area, and page i's bytes start at 512 + 512
    // * i, so page 0 is at 512 and page 1 at 1024.
    EXPECT_EQ(area[0], 0);                  // label of page 0
    EXPECT_EQ(area[4], 0xFE);               // label -2 of page 1
    EXPECT_EQ(area[8 + 3], 0x80);           // unused slots carry a label no progress reaches
    EXPECT_EQ(area[512 + want.size()], 0);  // the end code follows the page
    EXPECT_EQ(area[1024], static_cast<uint8_t>(Utf8ToSjis("い")[0]));  // page 1 at 512 + 512
}

TEST(ScriptSource, DecompiledAreaCompilesToTheSameArea) {
    ErrorList errors;
    ScriptSource s = Compile(
        "page 0\ntext こんにちは\nhero\nitemname 3\nwait\nevent 12\nprogress 1\n"
        "page 1\nif flag 4 clear goto 0\npage 2\nempty\npage 3\ncolour 3\ntext 終わり\n",
        7, &errors);
    ASSERT_TRUE(errors.empty()) << errors.Text();
    std::vector<uint8_t> area(kScriptAreaSize), again(kScriptAreaSize);
    WriteScriptArea(s, area.data());
    std::string text = DecompileScriptArea(area.data(), 7);
    ScriptSource back = Compile(text, 7, &errors);
    ASSERT_TRUE(errors.empty()) << errors.Text() << text;
    WriteScriptArea(back, again.data());
    EXPECT_EQ(area, again) << text;
}

TEST(ScriptSource, ConditionsThatContradictEachOtherAreNoLoop) {
    // 1 -> 3 only with flag 3 set, 3 -> 1 only with it clear: never a circle.
    const std::string pages =
        "page 0\ntext あ\nprogress 1\npage 1\nif flag 3 SENSE goto 3\npage 2\ntext い\n"
        "page 3\nif flag 3 clear goto 1\npage 4\ntext う\n";
    std::string noLoop = pages, loop = pages;
    // SENSE is a placeholder, replaced to give two sources that differ only in page 1's condition.
    noLoop.replace(noLoop.find("SENSE"), 5, "set");
    loop.replace(loop.find("SENSE"), 5, "clear");
    ErrorList errors;
    Compile(noLoop, 4, &errors);
    EXPECT_TRUE(errors.empty()) << errors.Text();
    // With the sense of page 1 turned, flag 3 clear runs 1 -> 3 -> 1.
    Compile(loop, 4, &errors);
    // errors is shared by both calls, so a size of 1 also shows the first source added none.
    ASSERT_EQ(errors.size(), 1u) << errors.Text();
    EXPECT_NE(errors.all()[0].message.find("progress 1 -> 3 -> 1"), std::string::npos) << errors.Text();
}

TEST(ScriptSource, EmptyPagesThatWrapAroundLoop) {
    // 61 and 62 are empty; 63 counts as 0, whose page sends back to 61.
    ErrorList errors;
    // Page 0 sends to 61 when flag 1 is set; the single error is the loop through the empty pages.
    Compile("page 0\nif flag 1 set goto 61\npage 1\ntext あ\npage 61\nempty\npage 62\nempty\n", 4, &errors);
    ASSERT_EQ(errors.size(), 1u) << errors.Text();
    EXPECT_NE(errors.all()[0].message.find("loop"), std::string::npos) << errors.Text();
}

TEST(ScriptSource, StepOnScriptsHaveOnePageAndNoConditions) {
    ErrorList errors;
    Compile("page 0\ntext あ\n", 40, &errors);
    Compile("if flag 1 set goto 2\n", 40, &errors);
    ASSERT_EQ(errors.size(), 2u) << errors.Text();
    EXPECT_EQ(errors.all()[0].line, 1);
    EXPECT_EQ(errors.all()[1].line, 1);
}

TEST(ScriptSource, DuplicateLabelsAndBadInstructionsAreReported) {
    ErrorList errors;
    Compile("page 0\ntext あ\npage 0\ntext い\nwobble\nflag 200 on\nbattle 6\n", 2, &errors);
    std::string text = errors.Text();
    EXPECT_NE(text.find("s.txt:3: label 0 used twice"), std::string::npos) << text;
    EXPECT_NE(text.find("s.txt:5: unknown instruction 'wobble'"), std::string::npos) << text;
    EXPECT_NE(text.find("s.txt:6:"), std::string::npos) << text;
    EXPECT_NE(text.find("s.txt:7: a battle is 1..5"), std::string::npos) << text;
}

TEST(ScriptSource, TextMustFitTheMessageWindow) {
    int itemBytes[64] = {};
    itemBytes[5] = 12;  // 72 pixels
    // 33 full-width characters, which fit on a line; one more does not.
    const std::string line33 = "text " + [] {
        std::string s;
        for (int i = 0; i < 33; ++i) s += "あ";
        return s;
    }();
    struct Case {
        std::string page;
        int errorLine;  // 0: fits
    } cases[] = {
        {line33 + "\n", 0},
        {line33 + "い\n", 2},  // 34 characters
        {"hero\n" + std::string("text ") + "ああああああああああああああああああああああああああああ\n",
         0},  // 60 + 28 x 12
        {"hero\ntext ああああああああああああああああああああああああああああ\nitemname 5\n", 4},
        {"text あ\nnl\ntext い\nnl\ntext う\nnl\ntext え\nwait\ntext お\nnl\n", 0},
        {"text あ\nnl\ntext い\nnl\ntext う\nnl\ntext え\nnl\ntext お\n", 9},  // a fifth line
    };
    for (const Case& c : cases) {
        ErrorList errors;
        ScriptSource s = Compile("page 0\n" + c.page, 3, &errors);
        // Parse and flow errors stop the case, so only layout errors are counted below.
        ASSERT_TRUE(errors.empty()) << errors.Text();
        CheckScriptLayout(s, itemBytes, &errors);
        if (c.errorLine == 0) {
            EXPECT_TRUE(errors.empty()) << c.page << errors.Text();
        } else {
            ASSERT_EQ(errors.size(), 1u) << c.page << errors.Text();
            EXPECT_EQ(errors.all()[0].line, c.errorLine) << c.page;
        }
    }
}

}  // namespace

// The message boxes every window backend draws over its picture: lines,
// layout and the black box in a white frame with its buttons.
#include <algorithm>
#include <string>
#include <vector>

#include "data/files/sjis.h"
#include "platform/font.h"
#include "platform/platform_internal.h"

namespace zq_platform {

namespace {
// Box sizes are clamped to this screen, and the box is centred on it.
constexpr int kScreenW = 576, kScreenH = 384;
}  // namespace

// Two-byte Shift-JIS characters are copied whole, their second byte untested; a lead byte at the
// very end stays as one byte. '\r' is dropped, and the result always has at least one line.
std::vector<std::string> SplitLines(const std::string& sjis) {
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < sjis.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(sjis[i]);
        if (SjisCharLength(c) == 2 && i + 1 < sjis.size()) {
            lines.back().append(sjis, i, 2);
            ++i;
        } else if (c == '\n') {
            lines.emplace_back();
        } else if (c != '\r') {
            lines.back().push_back(static_cast<char>(c));
        }
    }
    // The item box pads its text with empty lines; the box has its own margin.
    while (lines.size() > 1 && lines.back().empty()) lines.pop_back();
    while (lines.size() > 1 && lines.front().empty()) lines.erase(lines.begin());
    return lines;
}

namespace {
constexpr int kLineStep = 22, kPad = 14, kButtonW = 104, kButtonH = 24, kButtonGap = 16;
const char* OkText() { return SJ("ＯＫ"); }
const char* CancelText() { return SJ("キャンセル"); }
}  // namespace

// With OK and Cancel and text 100 px wide, the buttons (224 px) set the width: 224 + 28 = 252,
// left (576 - 252) / 2 = 162. Two lines give a height of 44 + 24 + 42 = 110, top 137. Without a
// font, the text counts as 0 px wide.
BoxLayout LayoutBox(const std::vector<std::string>& lines, bool okCancel) {
    Font* f = LabelFont(1);
    int textW = 0;
    for (const std::string& l : lines) textW = std::max(textW, f ? f->TextWidth(l.c_str()) : 0);
    const int buttonsW = okCancel ? 2 * kButtonW + kButtonGap : kButtonW;
    const int w = std::min(std::max(textW, buttonsW) + 2 * kPad, kScreenW);
    const int h = std::min(static_cast<int>(lines.size()) * kLineStep + kButtonH + 3 * kPad, kScreenH);
    BoxLayout l;
    l.left = (kScreenW - w) / 2;
    l.top = (kScreenH - h) / 2;
    l.right = l.left + w;
    l.bottom = l.top + h;
    l.buttonBottom = l.bottom - kPad;
    l.buttonTop = l.buttonBottom - kButtonH;
    // The button row is centred on the screen, which is also the box's centre, so it sits in the
    // middle of the box.
    l.okLeft = (kScreenW - buttonsW) / 2;
    l.okRight = l.okLeft + kButtonW;
    l.cancelLeft = l.okRight + kButtonGap;
    l.cancelRight = l.cancelLeft + kButtonW;
    return l;
}

// choice 0 highlights OK and 1 highlights Cancel; any other value highlights neither.
void DrawBox(Picture& screen, const std::vector<std::string>& lines, bool okCancel, int choice) {
    const BoxLayout l = LayoutBox(lines, okCancel);
    TCanvas c(screen);
    Font* f = LabelFont(1);
    c.font = f;
    c.brushStyle = TBrushStyle::Solid;
    // Drawn like the game's own windows: black inside a two-pixel white frame.
    c.brushColor = clBlack;
    c.FillRect({l.left, l.top, l.right, l.bottom});
    c.brushColor = clWhite;
    c.FrameRect({l.left, l.top, l.right, l.bottom});
    c.FrameRect({l.left + 2, l.top + 2, l.right - 2, l.bottom - 2});
    c.brushColor = clBlack;
    c.fontColor = clWhite;
    for (size_t i = 0; i < lines.size(); ++i)
        c.TextOut(l.left + kPad, l.top + kPad + static_cast<int>(i) * kLineStep, lines[i].c_str());
    // A chosen button is drawn inverted, white with black text. Its text is centred across the
    // button and, by the font's cell height, down it.
    auto button = [&](int left, int right, const char* text, bool chosen) {
        c.brushColor = chosen ? clWhite : clBlack;
        c.FillRect({left, l.buttonTop, right, l.buttonBottom});
        c.brushColor = clWhite;
        c.FrameRect({left, l.buttonTop, right, l.buttonBottom});
        c.brushColor = chosen ? clWhite : clBlack;
        c.fontColor = chosen ? clBlack : clWhite;
        const int tw = f ? f->TextWidth(text) : 0;
        c.TextOut(left + (right - left - tw) / 2, l.buttonTop + (kButtonH - (f ? f->CellHeight() : 0)) / 2,
                  text);
    };
    button(l.okLeft, l.okRight, OkText(), choice == 0);
    if (okCancel) button(l.cancelLeft, l.cancelRight, CancelText(), choice == 1);
}

}  // namespace zq_platform

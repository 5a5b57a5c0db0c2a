/*
 * Draws the help and settings overlays over the game's picture and turns the player's keys into
 * setting changes. OverlayState keeps which overlay is open, the settings cursor, and whether the
 * settings' question page is showing with its own cursor. Key reads the current OverlayValues,
 * moves those cursors and appends OverlayChange records for the caller to apply; Draw renders from
 * the same state and values and changes nothing. Text reaches the canvas in Shift-JIS, literals
 * through SJ and bank names through Utf8ToSjis. DrawNote stands apart and boxes one line at the
 * top left.
 */
#include "platform/overlay.h"

#include <algorithm>
#include <cstdio>

#include "data/files/sjis.h"
#include "platform/font.h"

namespace zq_platform {
namespace {

// Upper bound for the width of DrawNote's box.
constexpr int kScreenW = 576;
constexpr TColor kYellow = RGBColor(255, 255, 0);
constexpr TColor kCyan = RGBColor(0, 255, 255);
constexpr TColor kGrey = RGBColor(128, 128, 128);
// Windows virtual-key codes, compared against the vk that Key is handed.
constexpr int kKeyEnter = 13, kKeyEsc = 27, kKeySpace = 32, kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39,
              kKeyDown = 40;

// The overlay's window: black inside a two-pixel white frame, like the
// game's own boxes, leaving a margin of the game's picture around it.
constexpr TRect kWindow{24, 8, 552, 376};
// Vertical step between text lines; each page adds its own extra spacing to it.
constexpr int kLineStep = 18;

struct HelpLine {
    // A null key marks a heading, drawn in cyan across the key column.
    const char* key;   // nullptr: a heading
    const char* text;  // UTF-8
};
// Seventeen entries, the most the help page's spacing fits above its closing hint.
constexpr HelpLine kHelp[] = {
    {nullptr, "フィールド"},
    {"←↑→↓", "歩く"},
    {"Space・Enter", "調べる　話す　宝箱を開ける"},
    {"Esc", "メニュー（道具・セーブ・終了）"},
    {nullptr, "メニュー・タイトル・メッセージ"},
    {"↑↓", "えらぶ"},
    {"Space・Enter", "決める　メッセージを先へ進める"},
    {"Esc", "もどる"},
    {nullptr, "戦闘"},
    {"1・2", "たたかう・にげる"},
    {"1・2・3・4", "答えをえらぶ（テンキーでも）"},
    {nullptr, "いつでも"},
    {"F2", "設定（速さ・音・音量・画面など）"},
    {"F4・Alt+Enter", "全画面　　F5　拡大"},
    {"F12", "スクリーンショット"},
    {"Alt+F4", "ゲームを終わる"},
    {"クリック", "答え・戦う逃げる・アイテムの名前"},
};
// In the web page the browser keeps F5, F12 and Alt+F4 for itself, and the
// page's own buttons stand in for them.
constexpr HelpLine kPageHelp[] = {
    {nullptr, "フィールド"},
    {"←↑→↓", "歩く"},
    {"Space・Enter", "調べる　話す　宝箱を開ける"},
    {"Esc", "メニュー（道具・セーブ・終了）"},
    {nullptr, "メニュー・タイトル・メッセージ"},
    {"↑↓", "えらぶ"},
    {"Space・Enter", "決める　メッセージを先へ進める"},
    {"Esc", "もどる"},
    {nullptr, "戦闘"},
    {"1・2", "たたかう・にげる"},
    {"1・2・3・4", "答えをえらぶ（テンキーでも）"},
    {nullptr, "いつでも"},
    {"F2", "設定（速さ・音・音量など）"},
    {"F4・Alt+Enter", "全画面（ページのボタンでも）"},
    {"ページのボタン", "セーブの書き出し・読み込み"},
    {"クリック・タップ", "答え・戦う逃げる・アイテム名"},
};

// Copies a fixed table into a vector, so both tables, despite their different lengths, come back
// as one type.
template <size_t N>
std::vector<HelpLine> Lines(const HelpLine (&table)[N]) {
    return std::vector<HelpLine>(table, table + N);
}
std::vector<HelpLine> HelpFor(bool page) { return page ? Lines(kPageHelp) : Lines(kHelp); }

// The trailing return covers a value outside the enum, which gets an empty label.
const char* ItemLabel(OverlayItem item) {
    switch (item) {
        case OverlayItem::Speed:
            return SJ("文字と進行の速さ");
        case OverlayItem::Sound:
            return SJ("音");
        case OverlayItem::Easy:
            return SJ("かんたんモード");
        case OverlayItem::MusicVolume:
            return SJ("音楽の音量");
        case OverlayItem::SoundVolume:
            return SJ("効果音の音量");
        case OverlayItem::Fullscreen:
            return SJ("全画面");
        case OverlayItem::Zoom:
            return SJ("拡大");
        case OverlayItem::Bank:
            return SJ("問題集");
    }
    return "";
}

// Bank has no number of its own here; Key sends it to the question page instead of Stepped.
int ValueOf(OverlayItem item, const OverlayValues& v) {
    switch (item) {
        case OverlayItem::Speed:
            return v.game.speed;
        case OverlayItem::Sound:
            return v.game.soundOn ? 1 : 0;
        case OverlayItem::Easy:
            return v.game.easy ? 1 : 0;
        case OverlayItem::MusicVolume:
            return v.musicVolume;
        case OverlayItem::SoundVolume:
            return v.soundVolume;
        case OverlayItem::Fullscreen:
            return v.fullscreen ? 1 : 0;
        case OverlayItem::Zoom:
            return v.zoom;
        case OverlayItem::Bank:
            return 0;
    }
    return 0;
}

// A Shift-JIS text cut to at most `chars` full-width characters' width.
std::string Cut(const std::string& sjis, size_t bytes) {
    if (sjis.size() <= bytes) return sjis;
    size_t kept = 0;
    while (kept < sjis.size()) {
        const size_t step = static_cast<size_t>(SjisCharLength(static_cast<unsigned char>(sjis[kept])));
        if (kept + step > bytes - 2) break;
        kept += step;
    }
    return sjis.substr(0, kept) + SJ("…");
}

// "name（N 問）" or 標準の問題, at most `chars` full-width characters.
std::string BankText(const BankInfo& bank, size_t chars) {
    if (bank.name.empty()) return SJ("標準の問題");
    // In Shift-JIS, "（5 問）" takes eight bytes: two for each full-width character and one each for
    // the digit and the space.
    const std::string count = Utf8ToSjis("（" + std::to_string(bank.count) + " 問）");
    // The name gets the rest of 2*chars bytes: chars 12 with an eight-byte count leaves 16. When
    // the count alone fills the width, the name still gets four.
    return Cut(Utf8ToSjis(bank.name), 2 * chars > count.size() ? 2 * chars - count.size() : 4) + count;
}

// Two fixed lines, then one per file, so the question page never has fewer than two lines.
int BankLineCount(const OverlayValues& v) {
    return kBankLineFirstFile + static_cast<int>(v.bankFiles.size());
}

std::string OnOff(int v) { return SJ(v ? "オン" : "オフ"); }

std::string ValueText(OverlayItem item, const OverlayValues& v) {
    const int n = ValueOf(item, v);
    char buf[64];
    switch (item) {
        case OverlayItem::Speed:
            std::snprintf(buf, sizeof buf, "%d", n);
            return buf + std::string(SJ("　（0 おそい ～ 4 はやい）"));
        case OverlayItem::Sound:
        case OverlayItem::Easy:
            return OnOff(n);
        case OverlayItem::MusicVolume:
        case OverlayItem::SoundVolume: {
            std::string bar;
            // Rounds to the nearest tenth: 45 fills five squares and prints " 45".
            for (int i = 0; i < 10; ++i) bar += SJ(i < (n + 5) / 10 ? "■" : "□");
            std::snprintf(buf, sizeof buf, " %3d", n);
            return bar + buf;
        }
        case OverlayItem::Fullscreen:
            // Without a real window these settings cannot change, so a dash replaces the value.
            return v.window ? OnOff(n) : SJ("－");
        case OverlayItem::Zoom:
            if (!v.window) return SJ("－");
            std::snprintf(buf, sizeof buf, "%d", n);
            return buf + std::string(SJ("倍"));
        case OverlayItem::Bank:
            return BankText(v.bank, 12);
    }
    return {};
}

// The value a key gives the item: Left and Right step (volumes by ten),
// Enter and Space step on and wrap round. Returns the old value for keys
// that change nothing.
int Stepped(OverlayItem item, const OverlayValues& v, int vk) {
    const int n = ValueOf(item, v);
    int lo = 0, hi = 1, step = 1;
    switch (item) {
        case OverlayItem::Speed:
            hi = 4;
            break;
        case OverlayItem::MusicVolume:
        case OverlayItem::SoundVolume:
            hi = 100;
            step = 10;
            break;
        case OverlayItem::Fullscreen:
            if (!v.window) return n;
            break;
        case OverlayItem::Zoom:
            if (!v.window) return n;
            lo = 1;
            // A maxZoom below 1 still gives a range of 1..1, where every key leaves the zoom at 1.
            hi = std::max(1, v.maxZoom);
            break;
        default:
            break;
    }
    // Two-value items (the on/off ones, or zoom with maxZoom 2) flip on Left and Right: lo + hi -
    // n turns 0 into 1 and 1 into 0.
    const bool toggle = hi - lo == 1 && step == 1;
    if (vk == kKeyLeft) return toggle ? lo + hi - n : std::clamp(n - step, lo, hi);
    if (vk == kKeyRight) return toggle ? lo + hi - n : std::clamp(n + step, lo, hi);
    if (vk == kKeyEnter || vk == kKeySpace) return n + step > hi ? lo : n + step;
    return n;
}

// The two frames, each one pixel wide and two pixels apart in inset, make the white border; the
// brush is left black for what is drawn next.
void DrawWindow(TCanvas& c) {
    c.brushStyle = TBrushStyle::Solid;
    c.brushColor = clBlack;
    c.FillRect(kWindow);
    c.brushColor = clWhite;
    c.FrameRect(kWindow);
    c.FrameRect({kWindow.left + 2, kWindow.top + 2, kWindow.right - 2, kWindow.bottom - 2});
    c.brushColor = clBlack;
}

void Text(TCanvas& c, int x, int y, TColor colour, const std::string& sjis) {
    c.fontColor = colour;
    c.TextOut(x, y, sjis.c_str());
}

}  // namespace

std::vector<std::pair<std::string, std::string>> HelpLines(bool page) {
    std::vector<std::pair<std::string, std::string>> lines;
    for (const HelpLine& l : HelpFor(page)) lines.emplace_back(l.key ? SJ(l.key) : "", SJ(l.text));
    return lines;
}

// Every open resets both cursors, so switching or reopening always starts on the top line.
void OverlayState::Open(Backend::Overlay which) {
    open_ = which;
    cursor_ = 0;
    bankPage_ = false;
    bankCursor_ = 0;
}

// F1 and F2 are checked first so they work from any state, the question page included: the same
// key closes its overlay, the other switches over.
bool OverlayState::Key(int vk, const OverlayValues& now, std::vector<OverlayChange>* changes) {
    using O = Backend::Overlay;
    if (vk == kKeyF1) {
        if (open_ == O::Help)
            Close();
        else
            Open(O::Help);
        return true;
    }
    if (vk == kKeyF2) {
        if (open_ == O::Settings)
            Close();
        else
            Open(O::Settings);
        return true;
    }
    // With nothing open the key is not taken and goes on to the game.
    if (open_ == O::None) return false;
    // Handled before the general Esc so that Esc here returns to the settings list instead of
    // closing the overlay.
    if (open_ == O::Settings && bankPage_) {
        const int lines = BankLineCount(now);
        if (vk == kKeyEsc || vk == kKeyLeft) {
            bankPage_ = false;
        } else if (vk == kKeyUp) {
            // Adding lines - 1 before the modulo keeps the index non-negative; BankLineCount is at
            // least two, so the modulo is never by zero.
            bankCursor_ = (bankCursor_ + lines - 1) % lines;
        } else if (vk == kKeyDown) {
            bankCursor_ = (bankCursor_ + 1) % lines;
        } else if (vk == kKeyEnter || vk == kKeySpace) {
            // The game asks before it switches; the overlay makes way for its box.
            changes->push_back({OverlayItem::Bank, bankCursor_});
            Close();
        }
        return true;
    }
    if (vk == kKeyEsc) {
        Close();
        return true;
    }
    if (open_ == O::Help) {
        if (vk == kKeyEnter || vk == kKeySpace) Close();
        return true;  // the game sees no key while the help is up
    }
    if (vk == kKeyUp) {
        cursor_ = (cursor_ + kOverlayItemCount - 1) % kOverlayItemCount;
    } else if (vk == kKeyDown) {
        cursor_ = (cursor_ + 1) % kOverlayItemCount;
    } else if (static_cast<OverlayItem>(cursor_) == OverlayItem::Bank) {
        if (vk == kKeyEnter || vk == kKeySpace || vk == kKeyRight) {
            bankPage_ = true;
            bankCursor_ = 0;
        }
    } else {
        const auto item = static_cast<OverlayItem>(cursor_);
        const int value = Stepped(item, now, vk);
        // Only a real change is reported, so Left on Fullscreen without a window, for one, adds
        // nothing.
        if (value != ValueOf(item, now)) changes->push_back({item, value});
    }
    return true;
}

void OverlayState::Draw(Picture& screen, const OverlayValues& now) const {
    if (open_ == Backend::Overlay::None) return;
    TCanvas c(screen);
    // Without the label font nothing is drawn, not even the window.
    Font* f = LabelFont(1);
    if (!f) return;
    c.font = f;
    DrawWindow(c);
    const int left = kWindow.left + 20;
    int y = kWindow.top + 12;
    if (open_ == Backend::Overlay::Help) {
        Text(c, left, y, kYellow, SJ("遊び方（F1）"));
        y += kLineStep + 2;
        // Up to seventeen lines: one pixel closer than the settings' lines,
        // so the last stays clear of the closing hint.
        for (const HelpLine& l : HelpFor(now.page)) {
            if (!l.key) {
                Text(c, left, y, kCyan, SJ(l.text));
            } else {
                Text(c, left + 16, y, clWhite, SJ(l.key));
                Text(c, left + 176, y, clWhite, SJ(l.text));
            }
            // Help layout: lines start at y 40, so the seventeenth sits at 312 and ends before the
            // closing hint at 346.
            y += kLineStep - 1;
        }
        Text(c, left, kWindow.bottom - 12 - kLineStep, kGrey, SJ("Esc・F1・Space・Enter で閉じる"));
        return;
    }
    if (bankPage_) {
        DrawBankPage(c, now);
        return;
    }
    Text(c, left, y, kYellow, SJ("設定（F2）"));
    // The settings lines start at 52; eight items of 26 pixels end at 260, and the key hints
    // follow at 272.
    y += kLineStep + 14;
    for (int i = 0; i < kOverlayItemCount; ++i) {
        const auto item = static_cast<OverlayItem>(i);
        const bool chosen = i == cursor_;
        const bool windowOnly = item == OverlayItem::Fullscreen || item == OverlayItem::Zoom;
        // Grey for a window-only item outranks the yellow of the cursor, so the chosen line still
        // shows as unavailable.
        const TColor colour = windowOnly && !now.window ? kGrey : chosen ? kYellow : clWhite;
        if (chosen) Text(c, left, y, kYellow, SJ("⇒"));
        Text(c, left + 24, y, colour, ItemLabel(item));
        Text(c, left + 224, y, colour, ValueText(item, now));
        y += kLineStep + 8;
    }
    y += 12;
    Text(c, left, y, kCyan, SJ("↑↓　えらぶ　　←→・Enter　変える"));
    Text(c, left, y + kLineStep + 4, kCyan, SJ("Esc・F2　閉じる　　F1　遊び方"));
    const int notes = kWindow.bottom - 12 - 2 * kLineStep;
    Text(c, left, notes, kGrey, SJ("速さ・音・かんたんモードはセーブファイルに、"));
    Text(c, left, notes + kLineStep, kGrey, SJ("音量・全画面・拡大は設定ファイルに残ります。"));
}

void OverlayState::DrawBankPage(TCanvas& c, const OverlayValues& now) const {
    const int left = kWindow.left + 20;
    int y = kWindow.top + 12;
    Text(c, left, y, kYellow, SJ("問題集（F2）"));
    y += kLineStep + 8;
    Text(c, left, y, clWhite, SJ("いま：") + BankText(now.bank, 26));
    y += kLineStep + 10;
    // Eleven lines show at a time; the list scrolls with the cursor.
    constexpr int kShown = 11;
    const int lines = BankLineCount(now);
    // Keeps the cursor in the middle row where it can. Example: 20 lines, cursor 12 gives first 7;
    // cursor 19 gives clamp(14, 0, 9) = 9, rows 9 to 19.
    const int first = std::clamp(bankCursor_ - kShown / 2, 0, std::max(0, lines - kShown));
    for (int i = first; i < std::min(lines, first + kShown); ++i) {
        std::string label;
        TColor colour = clWhite;
        if (i == kBankLineStandard) {
            label = SJ("標準の問題にもどす");
            if (now.bank.name.empty()) colour = kGrey;
        } else if (i == kBankLineMissed) {
            label = SJ("間違えた問題で遊ぶ");
            if (!now.missedList) colour = kGrey;
        } else {
            // File lines are offset by the two fixed lines, and their names are cut to 52 bytes.
            label = Cut(Utf8ToSjis(now.bankFiles[static_cast<size_t>(i - kBankLineFirstFile)]), 52);
        }
        if (i == bankCursor_) {
            Text(c, left, y, kYellow, SJ("⇒"));
            colour = kYellow;
        }
        Text(c, left + 24, y, colour, label);
        y += kLineStep + 4;
    }
    const int hints = kWindow.bottom - 12 - 2 * kLineStep;
    Text(c, left, hints, kCyan, SJ("↑↓　えらぶ　　Enter　決める　　Esc　もどる"));
    Text(c, left, hints + kLineStep, kGrey,
         now.bankFiles.empty() ? SJ("セーブのそばの banks フォルダの問題集がここに並びます。")
                               : SJ("banks フォルダの問題集　　ファイルを窓に落としても遊べます。"));
}

// The box is the text's width plus eight pixels on each side, capped at the picture's 576, and 24
// pixels high.
void DrawNote(Picture& screen, const std::string& sjis) {
    TCanvas c(screen);
    Font* f = LabelFont(1);
    // An empty picture, or one without the label font, gets no note.
    if (!f || screen.width <= 0) return;
    c.font = f;
    const int w = std::min(f->TextWidth(sjis.c_str()) + 16, kScreenW);
    c.brushStyle = TBrushStyle::Solid;
    c.brushColor = clBlack;
    c.FillRect({0, 0, w, 24});
    c.brushColor = clWhite;
    c.FrameRect({0, 0, w, 24});
    c.brushColor = clBlack;
    Text(c, 8, 3, clWhite, sjis);
}

}  // namespace zq_platform

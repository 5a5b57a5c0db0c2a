#include "platform/backend.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "data/files/sjis.h"
#include "platform/desktop_settings.h"
#include "platform/os/os.h"
#include "platform/platform_internal.h"

namespace zq_platform {
namespace {

Backend* gBackend = nullptr;

struct KeyName {
    const char* name;
    int code;
};
constexpr KeyName kKeyNames[] = {
    {"ENTER", 13}, {"ESC", 27}, {"SPACE", 32}, {"LEFT", 37}, {"UP", 38}, {"RIGHT", 39}, {"DOWN", 40},
};

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool ParseInt(const std::string& s, int64_t* out) {
    if (s.empty() || s.size() > 12) return false;
    int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    *out = v;
    return true;
}

// Key names of the replay format. A single digit is the digit key, so a
// code below 10 is written with a leading zero.
bool ParseKeyName(const std::string& raw, int* code) {
    std::string s = Upper(raw);
    for (const KeyName& k : kKeyNames) {
        if (s == k.name) {
            *code = k.code;
            return true;
        }
    }
    if (s.size() == 1 && s[0] >= '0' && s[0] <= '9') {
        *code = s[0];
        return true;
    }
    if (s.size() == 1 && s[0] >= 'A' && s[0] <= 'Z') {
        *code = s[0];
        return true;
    }
    if (s.size() == 4 && s.compare(0, 3, "NUM") == 0 && s[3] >= '0' && s[3] <= '9') {
        *code = 96 + (s[3] - '0');
        return true;
    }
    int64_t v = 0;
    // F1 to F12 are the virtual keys 112 to 123.
    if (s.size() >= 2 && s[0] == 'F' && ParseInt(s.substr(1), &v) && v >= 1 && v <= 12) {
        *code = 111 + static_cast<int>(v);
        return true;
    }
    if (ParseInt(s, &v) && v >= 1 && v <= 255) {
        *code = static_cast<int>(v);
        return true;
    }
    return false;
}

constexpr const char* kSettingNames[] = {"speed", "sound", "easy"};

std::string KeyNameOf(int code) {
    for (const KeyName& k : kKeyNames) {
        if (code == k.code) return k.name;
    }
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z'))
        return std::string(1, static_cast<char>(code));
    if (code >= 96 && code <= 105) return "NUM" + std::to_string(code - 96);
    if (code >= 112 && code <= 123) return "F" + std::to_string(code - 111);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", code);
    return buf;
}

}  // namespace

// ---------------------------------------------------------------------------
// Replay and recording

BackendBase::BackendBase(const PlatformOptions& opt, std::vector<InputEvent> replay)
    : opt_(opt), replay_(std::move(replay)) {
    startWall_ = opt.hasClock ? opt.clockSeconds : static_cast<int64_t>(std::time(nullptr));
    if (!opt.recordFile.empty()) record_ = zq_os::OpenFile(opt.recordFile, "wb");
}

BackendBase::~BackendBase() {
    if (record_) std::fclose(record_);
}

int64_t BackendBase::WallSeconds() {
    if (!opt_.hasClock) return static_cast<int64_t>(std::time(nullptr));
    return startWall_ + NowMs() / 1000;
}

void BackendBase::SetInput(std::vector<InputEvent> events) {
    std::stable_sort(events.begin(), events.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.tick < b.tick; });
    // Answers go to the boxes in their order, whatever their tick: a box that
    // stayed open for some ticks in a windowed game closes at once in a
    // headless replay, and must still get its own answer, not an earlier one.
    replay_.clear();
    replayPos_ = 0;
    answers_.clear();
    for (const InputEvent& e : events) {
        if (e.kind == InputEvent::Answer)
            answers_.push_back(e.ok);
        else
            replay_.push_back(e);
    }
}

void BackendBase::Reset() {
    overlay_.Close();
    ticks_ = 0;
    runningTick_ = -1;
    replay_.clear();
    replayPos_ = 0;
    answers_.clear();
    ResetClock();
}

int64_t BackendBase::DueAt(const TTimer& t) {
    if (!t.Enabled || t.Interval <= 0 || t.OnTimer == nullptr) return kNever;
    return t.Enabled.since() + t.Interval;
}

void BackendBase::Record(const InputEvent& e) {
    if (!record_) return;
    std::fprintf(record_, "%s\n", FormatInputEvent(e).c_str());
    std::fflush(record_);
}

void BackendBase::DeliverKey(TForm1& form, int key, bool record) {
    std::vector<OverlayChange> changes;
    if (overlay_.Key(key, CurrentValues(form), &changes)) {
        for (const OverlayChange& c : changes) {
            switch (c.item) {
                case OverlayItem::Speed:
                    DeliverSetting(form, GameSetting::Speed, c.value, true);
                    break;
                case OverlayItem::Sound:
                    DeliverSetting(form, GameSetting::Sound, c.value, true);
                    break;
                case OverlayItem::Easy:
                    DeliverSetting(form, GameSetting::Easy, c.value, true);
                    break;
                case OverlayItem::Bank:
                    ChooseBankLine(form, c.value);
                    break;
                default:
                    ApplyWindowChange(c);
                    break;
            }
        }
        return;
    }
    if (record) {
        InputEvent e;
        e.tick = EventTick();
        e.kind = InputEvent::Key;
        e.key = key;
        Record(e);
    }
    if (form.OnKeyDown) form.OnKeyDown(key);
}

void BackendBase::DeliverClick(TForm1& form, int x, int y, bool record) {
    if (overlay_.open() != Overlay::None) return;  // the overlay covers the item panel
    // A click on an answer is its number key, and a recording holds the key.
    if (const int key = form.OnKeyAt ? form.OnKeyAt(x, y) : 0) {
        DeliverKey(form, key, record);
        return;
    }
    if (record) {
        InputEvent e;
        e.tick = EventTick();
        e.kind = InputEvent::Click;
        e.x = x;
        e.y = y;
        Record(e);
    }
    if (form.OnMouseMove) form.OnMouseMove(x, y);
    if (form.OnClick) form.OnClick();
}

void BackendBase::DeliverSetting(TForm1& form, GameSetting which, int value, bool record) {
    if (record) {
        InputEvent e;
        e.tick = EventTick();
        e.kind = InputEvent::Setting;
        e.setting = which;
        e.value = value;
        Record(e);
    }
    if (form.OnSetSetting) form.OnSetSetting(which, value);
}

void BackendBase::OfferBank(TForm1& form, BankChoice which, const std::string& path) {
    InputEvent e;
    e.tick = EventTick();
    e.kind = InputEvent::Bank;
    e.bank = which;
    e.path = which == BankChoice::File ? path : std::string();
    // Recorded before the game asks, so the answer follows it in the file.
    Record(e);
    if (form.OnChooseBank) form.OnChooseBank(which, e.path);
}

void BackendBase::ChooseBankLine(TForm1& form, int line) {
    if (line == kBankLineStandard) {
        OfferBank(form, BankChoice::Standard, "");
    } else if (line == kBankLineMissed) {
        OfferBank(form, BankChoice::Missed, "");
    } else {
        const std::vector<std::string> files = BankFiles();
        const size_t k = static_cast<size_t>(line - kBankLineFirstFile);
        if (k < files.size()) OfferBank(form, BankChoice::File, DesktopPlatform().banksDir + files[k]);
    }
}

std::vector<std::string> BackendBase::BankFiles() {
    std::vector<std::string> names;
    const std::string& dir = DesktopPlatform().banksDir;
    if (dir.empty()) return names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(zq_os::NativePath(dir), ec), end; !ec && it != end;
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string name = zq_os::Utf8Path(it->path().filename());
        if (!name.empty() && name[0] != '.') names.push_back(name);
        if (names.size() >= 500) break;  // a folder of thousands is not a list to scroll
    }
    std::sort(names.begin(), names.end());
    return names;
}

void BackendBase::RequestClose(TForm1& form) {
    if (form.closed || closing_) return;
    InputEvent e;
    e.tick = EventTick();
    e.kind = InputEvent::Close;
    Record(e);
    overlay_.Close();
    closing_ = true;
    const bool close = !form.OnCloseQuery || form.OnCloseQuery();
    closing_ = false;
    if (close) form.Close();
}

OverlayValues BackendBase::CurrentValues(const TForm1& form) const {
    OverlayValues v;
    if (form.OnGetSettings) v.game = form.OnGetSettings();
    if (form.OnGetBank) v.bank = form.OnGetBank();
    // The folder is looked at only while the settings show.
    if (overlay_.open() == Overlay::Settings) {
        v.bankFiles = BankFiles();
        v.missedList =
            !DesktopPlatform().missedFile.empty() && zq_os::PathExists(DesktopPlatform().missedFile);
    }
    WindowValues(&v);
    return v;
}

void BackendBase::WindowValues(OverlayValues* v) const {
    v->musicVolume = DesktopPlatform().musicVolume;
    v->soundVolume = DesktopPlatform().soundVolume;
    v->zoom = v->maxZoom = std::max(opt_.scale, 1);
}

void BackendBase::RecordAnswer(bool ok) {
    InputEvent e;
    e.tick = EventTick();
    e.kind = InputEvent::Answer;
    e.ok = ok;
    Record(e);
}

void BackendBase::LogBox(const std::string& sjis) { PlatformLog().messageBoxes.push_back(SjisToUtf8(sjis)); }

bool BackendBase::TakeAnswer(bool* ok) {
    if (answers_.empty()) return false;
    *ok = answers_.front();
    answers_.pop_front();
    return true;
}

void BackendBase::DeliverReplay(TForm1& form, int64_t t) {
    // Time stands still while an overlay is open, so whatever follows its
    // opening in the replay belongs to it until it closes.
    while (replayPos_ < replay_.size() &&
           (replay_[replayPos_].tick <= t || overlay_.open() != Overlay::None) && !form.closed) {
        const InputEvent e = replay_[replayPos_++];
        // Replayed events are recorded too, so a replay with --record
        // reproduces its own input file.
        switch (e.kind) {
            case InputEvent::Key:
                DeliverKey(form, e.key, true);
                break;
            case InputEvent::Click:
                DeliverClick(form, e.x, e.y, true);
                break;
            case InputEvent::Close:
                RequestClose(form);
                break;
            case InputEvent::Setting:
                DeliverSetting(form, e.setting, e.value, true);
                break;
            case InputEvent::Bank:
                OfferBank(form, e.bank, e.path);
                break;
            case InputEvent::Answer:
                break;
        }
    }
    // A replay that ends with an overlay open has nobody left to close it.
    if (replayPos_ >= replay_.size() && Headless()) overlay_.Close();
}

void BackendBase::RunTimer1(TForm1& form) {
    DeliverReplay(form, ticks_);
    if (form.closed || !form.Timer1.Enabled || !form.Timer1.OnTimer) return;
    const int64_t stamp = form.Timer1.Enabled.since();
    runningTick_ = ticks_;
    ++ticks_;
    form.Timer1.OnTimer();
    runningTick_ = -1;
    // A handler that left its timer running without switching it off and on
    // still waits a whole interval for the next tick.
    if (form.Timer1.Enabled && form.Timer1.Enabled.since() == stamp) form.Timer1.Enabled.Restamp(NowMs());
}

void BackendBase::RunTimer2(TForm1& form) {
    const int64_t due = DueAt(form.Timer2);
    const int64_t stamp = form.Timer2.Enabled.since();
    form.Timer2.OnTimer();
    // The answer clock keeps its beat from when it was switched on, however
    // late this event came; after a stall (a box, a slow tick) it goes on
    // from now instead of firing the missed beats in a burst.
    if (form.Timer2.Enabled && form.Timer2.Enabled.since() == stamp) {
        const int64_t now = NowMs();
        form.Timer2.Enabled.Restamp(now - due >= form.Timer2.Interval ? now : due);
    }
}

}  // namespace zq_platform

using namespace zq_platform;

// ---------------------------------------------------------------------------
// Replay format

bool ParseInputFile(const std::string& text, std::vector<InputEvent>* out, std::string* error) {
    std::vector<InputEvent> events;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(lineNo) + ": " + why + ": " + line;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t hash = line.find('#');
        std::istringstream words(hash == std::string::npos ? line : line.substr(0, hash));
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) continue;
        InputEvent e;
        if (!ParseInt(w[0], &e.tick)) return fail("bad tick number");
        if (w.size() < 2) return fail("missing event");
        std::string kind = Upper(w[1]);
        if (kind == "BANK") {
            // A path may hold blanks and '#': it is the rest of the line.
            e.kind = InputEvent::Bank;
            const size_t at = line.find_first_not_of(" \t", line.find(w[1]) + w[1].size());
            if (at != std::string::npos) {
                e.path = line.substr(at);
                while (!e.path.empty() && (e.path.back() == ' ' || e.path.back() == '\t')) e.path.pop_back();
            }
            e.bank = e.path.empty() ? BankChoice::Standard : BankChoice::File;
            events.push_back(e);
            continue;
        }
        if (kind == "KEY") {
            if (w.size() != 3) return fail("expected TICK key NAME");
            e.kind = InputEvent::Key;
            if (!ParseKeyName(w[2], &e.key)) return fail("unknown key '" + w[2] + "'");
        } else if (kind == "CLICK") {
            if (w.size() != 4) return fail("expected TICK click X Y");
            int64_t x = 0, y = 0;
            if (!ParseInt(w[2], &x) || !ParseInt(w[3], &y) || x > 575 || y > 383)
                return fail("click outside the screen (0..575, 0..383)");
            e.kind = InputEvent::Click;
            e.x = static_cast<int>(x);
            e.y = static_cast<int>(y);
        } else if (kind == "ANSWER") {
            if (w.size() != 3) return fail("expected TICK answer ok|cancel");
            std::string a = Upper(w[2]);
            if (a != "OK" && a != "CANCEL") return fail("answer must be ok or cancel");
            e.kind = InputEvent::Answer;
            e.ok = a == "OK";
        } else if (kind == "MISSED") {
            if (w.size() != 2) return fail("expected TICK missed");
            e.kind = InputEvent::Bank;
            e.bank = BankChoice::Missed;
        } else if (kind == "CLOSE") {
            if (w.size() != 2) return fail("expected TICK close");
            e.kind = InputEvent::Close;
        } else if (kind == "SETTING") {
            if (w.size() != 4) return fail("expected TICK setting speed|sound|easy VALUE");
            e.kind = InputEvent::Setting;
            const std::string name = Upper(w[2]), value = Upper(w[3]);
            int64_t v = 0;
            if (name == "SPEED") {
                if (!ParseInt(value, &v) || v > 4) return fail("speed must be 0 to 4");
                e.setting = GameSetting::Speed;
            } else if (name == "SOUND" || name == "EASY") {
                if (value != "ON" && value != "OFF") return fail(w[2] + " must be on or off");
                e.setting = name == "SOUND" ? GameSetting::Sound : GameSetting::Easy;
                v = value == "ON";
            } else {
                return fail("unknown setting '" + w[2] + "'");
            }
            e.value = static_cast<int>(v);
        } else {
            return fail("unknown event '" + w[1] + "'");
        }
        events.push_back(e);
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.tick < b.tick; });
    *out = std::move(events);
    return true;
}

std::string FormatInputEvent(const InputEvent& e) {
    std::string s = std::to_string(e.tick);
    switch (e.kind) {
        case InputEvent::Key:
            return s + " key " + KeyNameOf(e.key);
        case InputEvent::Click:
            return s + " click " + std::to_string(e.x) + " " + std::to_string(e.y);
        case InputEvent::Answer:
            return s + " answer " + (e.ok ? "ok" : "cancel");
        case InputEvent::Close:
            return s + " close";
        case InputEvent::Bank:
            return e.bank == BankChoice::Missed ? s + " missed"
                   : e.path.empty()             ? s + " bank"
                                                : s + " bank " + e.path;
        case InputEvent::Setting:
            return s + " setting " + kSettingNames[static_cast<int>(e.setting)] + " " +
                   (e.setting == GameSetting::Speed ? std::to_string(e.value)
                    : e.value                       ? "on"
                                                    : "off");
    }
    return s;
}

// ---------------------------------------------------------------------------
// Start and stop

bool InitPlatform(const PlatformOptions& opt, std::string* error) {
    ShutdownPlatform();
    std::vector<InputEvent> replay;
    if (!opt.inputFile.empty()) {
        std::ifstream f(zq_os::NativePath(opt.inputFile), std::ios::binary);
        if (!f) {
            if (error) *error = "cannot read the input file " + opt.inputFile;
            return false;
        }
        std::stringstream ss;
        ss << f.rdbuf();
        std::string why;
        if (!ParseInputFile(ss.str(), &replay, &why)) {
            if (error) *error = opt.inputFile + ": " + why;
            return false;
        }
    }
    SetDataDir(opt.dataDir);
    if (!CreateLabelFonts(opt.fontDir, error)) return false;
    gBackend = opt.headless ? MakeHeadlessBackend(opt, std::move(replay), error)
                            : MakeSdlBackend(opt, std::move(replay), error);
    return gBackend != nullptr;
}

void ShutdownPlatform() {
    delete gBackend;
    gBackend = nullptr;
    CloseAudio();
}

Backend& Platform() { return *gBackend; }

namespace zq_platform {
bool PlatformReady() { return gBackend != nullptr; }
int64_t ClockMs() { return gBackend ? gBackend->NowMs() : 0; }
}  // namespace zq_platform

PlatformRecord& PlatformLog() {
    static PlatformRecord record;
    return record;
}

// ---------------------------------------------------------------------------
// The picture the window shows

namespace {

void Blit(Picture* out, const TImage& img, bool keyed) {
    const Picture& p = img.Picture;
    int w = std::min(p.width, img.Width);
    int h = std::min(p.height, img.Height);
    if (w <= 0 || h <= 0) return;
    // The transparent colour is the picture's bottom-left pixel, as the
    // sprites are drawn on a plain background that touches that corner.
    const uint32_t key = p.Get(0, p.height - 1);
    for (int y = 0; y < h; ++y) {
        int oy = img.Top + y;
        if (oy < 0 || oy >= out->height) continue;
        for (int x = 0; x < w; ++x) {
            int ox = img.Left + x;
            if (ox < 0 || ox >= out->width) continue;
            uint32_t c = p.Get(x, y);
            if (keyed && c == key) continue;
            out->Set(ox, oy, c);
        }
    }
}

}  // namespace

void ComposeScreen(const TForm1& form, Picture* out) {
    out->Resize(form.ClientWidth, form.ClientHeight, 0);
    if (form.Image4.Visible) Blit(out, form.Image4, false);
    if (form.Image62.Visible) Blit(out, form.Image62, false);
    if (form.Image3.Visible) Blit(out, form.Image3, form.Image3.Transparent);
}

bool WritePng(const Picture& pic, const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (pic.width <= 0 || pic.height <= 0) return fail("empty picture");
    std::string tmp = path + ".tmp";
    FILE* f = zq_os::OpenFile(tmp, "wb");
    if (!f) return fail("cannot write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        zq_os::RemoveFile(tmp);
        return fail("libpng could not start");
    }
    std::vector<uint8_t> row(static_cast<size_t>(pic.width) * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        zq_os::RemoveFile(tmp);
        return fail("libpng failed writing " + path);
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, pic.width, pic.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < pic.height; ++y) {
        for (int x = 0; x < pic.width; ++x) {
            uint32_t c = pic.Get(x, y);
            row[x * 3] = static_cast<uint8_t>(c >> 16);
            row[x * 3 + 1] = static_cast<uint8_t>(c >> 8);
            row[x * 3 + 2] = static_cast<uint8_t>(c);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(f) != 0) {
        zq_os::RemoveFile(tmp);
        return fail("cannot write " + path);
    }
    if (!zq_os::ReplaceByRename(tmp, path)) {
        zq_os::RemoveFile(tmp);
        return fail("cannot write " + path);
    }
    return true;
}

#include "platform/backend.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "data/files/sjis.h"
#include "platform/desktop_settings.h"
#include "platform/os/os.h"
#include "platform/platform_internal.h"

namespace zq_platform {
namespace {

Backend* gBackend = nullptr;

}  // namespace

void InstallBackend(Backend* backend) {
    delete gBackend;
    gBackend = backend;
}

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
// The installed backend

Backend& Platform() { return *gBackend; }

namespace zq_platform {
bool PlatformReady() { return gBackend != nullptr; }
int64_t ClockMs() { return gBackend ? gBackend->NowMs() : 0; }
}  // namespace zq_platform

PlatformRecord& PlatformLog() {
    static PlatformRecord record;
    return record;
}

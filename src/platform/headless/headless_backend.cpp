// The backend of tests and scripted runs: no window, no audio device, and a
// virtual clock that jumps from one timer event to the next.
#include <chrono>
#include <cstdio>

#include "platform/platform_internal.h"

namespace zq_platform {
namespace {

class HeadlessBackend : public BackendBase {
 public:
    using BackendBase::BackendBase;

    void Run(TForm1& form) override {
        if (form.OnShow) {
            form.OnShow();
            // The first tick comes one interval after the start sequence.
            if (form.Timer1.Enabled) form.Timer1.Enabled.Restamp(now_);
        }
        const auto start = std::chrono::steady_clock::now();
        const int64_t waitedBefore = WaitedUs();
        const int64_t ticksBefore = ticks_;
        // Only Timer2 running means the game waits for nothing but its own
        // clock; a long run of those ends the loop instead of spinning forever.
        int64_t timer2Only = 0;
        while (!form.closed && !TickLimitReached()) {
            const int64_t due1 = DueAt(form.Timer1), due2 = DueAt(form.Timer2);
            if (due1 == kNever && due2 == kNever) break;  // the game has halted
            if (due2 < due1) {
                if (++timer2Only > 1000000) break;
                now_ = std::max(now_, due2);
                RunTimer2(form);
                continue;
            }
            timer2Only = 0;
            // Each tick moves the clock on by the interval the timer had.
            now_ = std::max(now_, due1);
            RunTimer1(form);
        }
        if (opt_.timeTicks) {
            // Real time, for benchmarks: the ticks' own work apart from the
            // page's waits for its files and its storage.
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            std::fprintf(
                stderr, "zentoquest: %lld ticks in %.3f ms, %.3f ms of it waiting for files or storage\n",
                static_cast<long long>(ticks_ - ticksBefore), ms, (WaitedUs() - waitedBefore) / 1000.0);
        }
    }

    int64_t NowMs() override { return now_; }

    int MessageBox(const std::string& sjisText, const std::string&, bool okCancel) override {
        LogBox(sjisText);
        bool ok = true;
        TakeAnswer(&ok);
        RecordAnswer(ok);
        return ok || !okCancel ? IDOK : IDCANCEL;
    }

    void CloseIme() override {}
    bool Headless() const override { return true; }

 protected:
    void ResetClock() override { now_ = 0; }

 private:
    int64_t now_ = 0;
};

}  // namespace

Backend* MakeHeadlessBackend(const PlatformOptions& opt, std::vector<InputEvent> replay, std::string*) {
    auto* b = new HeadlessBackend(opt, {});
    b->SetInput(std::move(replay));
    return b;
}

}  // namespace zq_platform

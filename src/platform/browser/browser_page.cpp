// The page's side of the browser backend: waiting for the next frame,
// fetching music and fonts on demand, and keeping the save folder in the browser's
// storage (IndexedDB) after every write.
#include "platform/browser/browser_page.h"

#include <emscripten.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "data/files/file_io.h"
#include "data/save_check.h"
#include "platform/os/os.h"
#include "platform/platform_internal.h"

// clang-format off
EM_JS(void, zq_js_wait_frame, (), {
    Asyncify.handleSleep(function(wakeUp) { requestAnimationFrame(function() { wakeUp(); }); });
});

EM_JS(void, zq_js_toggle_fullscreen, (), {
    if (Module.zqToggleFullscreen) Module.zqToggleFullscreen();
});

EM_JS(void, zq_js_first_frame, (), {
    if (Module.zqFirstFrame) Module.zqFirstFrame();
});

// 1 when the page brings this file on request (and it is not there yet).
EM_JS(int, zq_js_late_file, (const char* path), {
    return Module.zqLateFile && Module.zqLateFile(UTF8ToString(path)) ? 1 : 0;
});

// 1 when the file arrived, 0 when the page has no such file to fetch.
EM_JS(int, zq_js_fetch_file, (const char* path), {
    var p = UTF8ToString(path);
    if (!Module.zqFetchFile) return 0;
    return Asyncify.handleSleep(function(wakeUp) {
        Module.zqFetchFile(p).then(function(ok) { wakeUp(ok ? 1 : 0); }, function() { wakeUp(0); });
    });
});

// 1 when the storage took the save folder (or there is none to keep).
EM_JS(int, zq_js_sync_saves, (const char* path), {
    var p = UTF8ToString(path);
    if (!Module.zqSyncSaves) return 1;
    return Asyncify.handleSleep(function(wakeUp) {
        Module.zqSyncSaves(p).then(function(ok) { wakeUp(ok ? 1 : 0); }, function() { wakeUp(0); });
    });
});
// clang-format on

namespace zq_platform {
namespace {

int64_t gWaitedUs = 0;

// Counts the time until it goes out of scope as waiting.
class Waiting {
 public:
    Waiting() : startMs_(emscripten_get_now()) {}
    ~Waiting() { gWaitedUs += static_cast<int64_t>((emscripten_get_now() - startMs_) * 1000.0); }
    Waiting(const Waiting&) = delete;
    Waiting& operator=(const Waiting&) = delete;

 private:
    double startMs_;
};

// The save folder (with the file at path) kept in the browser's storage.
bool KeepSaves(const std::string& path) {
    Waiting w;
    return zq_js_sync_saves(path.c_str()) == 1;
}

}  // namespace

int64_t WaitedUs() { return gWaitedUs; }

void PageWaitFrame() { zq_js_wait_frame(); }
void PageToggleFullscreen() { zq_js_toggle_fullscreen(); }
void PageFirstFrame() { zq_js_first_frame(); }

// The page's own audio: the silent driver needs a thread, which the page has
// not; the page opens its audio at the desktop's 44.1 kHz, so the lengths come
// out the same.
const char* HeadlessAudioDriver() { return "emscripten"; }

bool LateFile(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0) return false;
    return zq_js_late_file(path.c_str()) == 1;
}

bool FetchLateFile(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0) return true;
    Waiting w;
    return zq_js_fetch_file(path.c_str()) == 1;
}

}  // namespace zq_platform

namespace {

// A file replaced in the save folder is only kept once the browser's storage
// has it; when that fails the write fails, and the game tells the player as
// it does of a full disk. The storage takes the replaced file in one
// transaction after the rename, old or new and never half, so the write and
// the rename before it skip the flushes of the desktop: here each flush would
// be one more sync of the save folder with the storage, a wait of its own.
bool WriteAll(const std::string& path, const uint8_t* data, size_t size) {
    return zq_os::WriteWholeFile(path, data, size, false);
}

bool RenameAndKeep(const std::string& from, const std::string& to) {
    return zq_os::ReplaceByRename(from, to, false) && zq_platform::KeepSaves(to);
}

// The missed-questions list grows line by line beside the save.
bool KeepAppended(const std::string& path) { return zq_platform::KeepSaves(path); }

const FileOps kBrowserFileOps = {WriteAll, RenameAndKeep, KeepAppended};
const bool kInstalled = (SetFileOps(&kBrowserFileOps), true);

}  // namespace

// The page's import: whether the bytes are a save and what its slots hold,
// as JSON (the game's own reading of the file, not a second one in the page).
extern "C" EMSCRIPTEN_KEEPALIVE const char* zq_check_save(const uint8_t* data, int size) {
    static std::string answer;
    answer = CheckSaveFileJson(std::vector<uint8_t>(data, data + (size > 0 ? size : 0)));
    return answer.c_str();
}

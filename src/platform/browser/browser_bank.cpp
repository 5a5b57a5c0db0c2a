// The page's question bank controls: the 問題集 button, a file dropped on the
// page and ?bank= hand the game a file the page put into the save folder;
// the page's bank line asks what is in play.
#include <emscripten.h>

#include <deque>
#include <string>
#include <utility>

#include "platform/browser/browser_page.h"
#include "platform/form.h"

namespace zq_platform {
namespace {

std::deque<std::pair<BankChoice, std::string>> gOffered;
std::string gName;

}  // namespace

bool TakeOfferedBank(BankChoice* which, std::string* path) {
    if (gOffered.empty()) return false;
    *which = gOffered.front().first;
    *path = std::move(gOffered.front().second);
    gOffered.pop_front();
    return true;
}

}  // namespace zq_platform

// A bank offered by the page, taken with the next frame: 0 a file (path in
// the page's file system), 1 the standard questions, 2 the missed list.
extern "C" EMSCRIPTEN_KEEPALIVE void zq_offer_bank(int which, const char* path) {
    if (which < 0 || which > 2 || zq_platform::gOffered.size() >= 4) return;
    zq_platform::gOffered.emplace_back(static_cast<BankChoice>(which), path ? path : "");
}

// The bank in play for the page's line: its question count (0 for the
// standard questions) and its name (UTF-8).
extern "C" EMSCRIPTEN_KEEPALIVE int zq_bank_count() {
    return Form1 && Form1->OnGetBank ? Form1->OnGetBank().count : 0;
}
extern "C" EMSCRIPTEN_KEEPALIVE const char* zq_bank_name() {
    zq_platform::gName = Form1 && Form1->OnGetBank ? Form1->OnGetBank().name : std::string();
    return zq_platform::gName.c_str();
}

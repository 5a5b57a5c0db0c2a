/*
 * Keeps the game directory and the last start-up fault in file-local strings; FailStartup records
 * the message, prints it to stderr, shows a message box unless headless, then stops the timer and
 * closes the form.
 */
#include "app/startup.h"

#include <cstdio>

#include "data/files/sjis.h"
#include "platform/backend.h"
#include "platform/form.h"

namespace {
std::string g_directory;
std::string g_error;
}  // namespace

void SetStartupDirectory(const std::string& dir) {
    g_directory = dir;
    // Setting a new directory clears any earlier fault, so StartupError reports only faults since
    // the last call.
    g_error.clear();
}
const std::string& StartupDirectory() { return g_directory; }

void FailStartup(const std::string& message) {
    g_error = message;
    std::fprintf(stderr, "zentoquest: %s\n", message.c_str());
    if (!Platform().Headless()) {
        Platform().MessageBox(Utf8ToSjis("ゲームを開始できません。\n\n" + message), "ZENTO QUEST", false);
    }
    Form1->Timer1.Enabled = false;
    Form1->Close();
}

const std::string& StartupError() { return g_error; }

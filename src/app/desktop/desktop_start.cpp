#include "app/desktop/desktop_start.h"

#include <cstdio>
#include <vector>

#include "app/bank_play.h"
#include "app/desktop/config.h"
#include "app/desktop/missed_list.h"
#include "app/desktop/paths.h"
#include "app/desktop/settings_command.h"
#include "battle/missed_questions.h"
#include "data/files/file_io.h"
#include "data/save_file.h"
#include "platform/desktop_settings.h"
#include "platform/os/os.h"
#include "platform/os/save_lock.h"

namespace {

// Held until the program ends; the system lets go of it then, whatever way
// the program ends.
SaveLock saveLock;
std::string inUse;

void Warn(const std::string& text) { std::fprintf(stderr, "zentoquest: %s\n", text.c_str()); }

std::string FolderOf(const std::string& file) {
    const size_t cut = file.rfind('/');
    return cut == std::string::npos ? std::string() : file.substr(0, cut + 1);
}

// Sets one value in the config file as it now stands on disk.
bool WriteConfigValue(const std::string& path, const std::string& name, const std::string& value,
                      std::string* why) {
    std::string text;
    std::vector<uint8_t> bytes;
    if (FileExists(path) && ReadFileBytes(path, &bytes, why, 1 << 20))
        text.assign(bytes.begin(), bytes.end());
    text = SetConfigValue(text, name, value);
    return MakeDirectories(FolderOf(path)) &&
           ReplaceFile(path, std::vector<uint8_t>(text.begin(), text.end()), why);
}

// Volumes given on the command line stay for the next start. A config that
// cannot be written costs only that memory, never the game.
void RememberVolumes(const Options& opt, const std::string& path, std::string text) {
    if (opt.musicVolume < 0 && opt.soundVolume < 0) return;
    if (opt.musicVolume >= 0) text = SetConfigValue(text, "music_volume", std::to_string(opt.musicVolume));
    if (opt.soundVolume >= 0) text = SetConfigValue(text, "sound_volume", std::to_string(opt.soundVolume));
    std::string why;
    if (!MakeDirectories(FolderOf(path)) ||
        !ReplaceFile(path, std::vector<uint8_t>(text.begin(), text.end()), &why))
        Warn("cannot remember the volumes in " + path + (why.empty() ? "" : ": " + why));
}

// A second game on the same folder would hold its own copy of the three
// slots and write all of them back with every save, wiping the other game's
// progress. So the second copy does not start: it says so and exits, and the
// first one keeps its slots. (Running on without saving was the other choice;
// a player who does not notice the warning would play a whole evening for
// nothing.) A folder where no lock file can be made cannot hold a save either,
// so the game runs there as before and reports its failed saves.
void LockSaveFolder(const std::string& saveDir) {
    std::string detail;
    switch (TryLockSaveFolder(saveDir, &saveLock, &detail)) {
        case SaveLockResult::Locked:
            break;
        case SaveLockResult::InUse:
            inUse = "ZENTO QUEST はこのセーブフォルダですでに起動しています。\n" + saveDir +
                    "\n先に起動したゲームを使うか、終了してから起動してください。\n"
                    "(the game is already running from this save folder)";
            break;
        case SaveLockResult::Unavailable:
            Warn("cannot lock the save folder (" + detail + "); not guarded against a second game");
            break;
    }
}

}  // namespace

const std::string& SaveFolderInUse() { return inUse; }

bool PrepareDesktop(Options* opt, const std::string& programDir, int* exitCode) {
    const DesktopEnv env = DesktopEnv::FromProcess();
    if (opt->dataDir.empty()) opt->dataDir = FindDataDirectory(programDir);
    const bool installed = IsInstalledDataDirectory(programDir, opt->dataDir);

    std::string saveDir, note, error;
    if (!ChooseSaveDirectory(opt->dataDir, opt->saveDir, env, &saveDir, &note, &error, DirectoryWritable,
                             installed)) {
        zq_os::ShowFatalError(error);
        *exitCode = 2;
        return true;
    }
    // A program started without a console (a double click on Windows) keeps
    // what it has to say in a log beside the save.
    zq_os::LogErrorsTo(saveDir + "zentoquest.log");
    if (!note.empty()) Warn(note);
    SetSaveDirectory(saveDir);
    SetMissedQuestionsFile(saveDir + "missed.tsv");
    if (opt->missed) {
        *exitCode = PrintMissedList(saveDir + "missed.tsv", stdout, stderr);
        return true;
    }
    LockSaveFolder(saveDir);

    const std::string configPath = opt->configFile.empty() ? UserConfigFile(env) : opt->configFile;
    std::string text;
    if (FileExists(configPath)) {
        std::vector<uint8_t> bytes;
        std::string why;
        if (ReadFileBytes(configPath, &bytes, &why, 1 << 20)) {
            text.assign(bytes.begin(), bytes.end());
        } else {
            Warn("cannot read " + configPath + ": " + why);
        }
    }
    DesktopConfig cfg;
    std::vector<std::string> warnings;
    ParseConfig(text, &cfg, &warnings);
    for (const std::string& w : warnings) Warn(configPath + ": " + w);
    if (opt->musicVolume >= 0) cfg.musicVolume = opt->musicVolume;
    if (opt->soundVolume >= 0) cfg.soundVolume = opt->soundVolume;
    RememberVolumes(*opt, configPath, text);

    if (opt->settings.Any()) {
        if (!inUse.empty()) {
            Warn(inUse);
            *exitCode = 2;
            return true;
        }
        std::string report;
        if (!ApplySettingsCommand(saveDir + "KTSAVE.BIN", opt->settings, &report, &error)) {
            Warn(error);
            *exitCode = 2;
        } else {
            std::fputs(report.c_str(), stdout);
            *exitCode = 0;
        }
        return true;
    }

    DesktopPlatformSettings s;
    s.buttons = DefaultButtons();
    s.buttons.insert(s.buttons.end(), cfg.buttons.begin(), cfg.buttons.end());
    s.keys = cfg.keys;
    s.leftStick = cfg.leftStick;
    s.musicVolume = cfg.musicVolume;
    s.soundVolume = cfg.soundVolume;
    s.pauseUnfocused = cfg.pauseUnfocused;
    s.screenshotDir = PicturesDirectory(env) + "zentoquest/";
    s.banksDir = saveDir + "banks/";
    s.missedFile = saveDir + "missed.tsv";
    // What the settings overlay changes in the window stays for the next
    // start; a config that cannot be written costs only that.
    s.remember = [configPath](const std::string& name, const std::string& value) {
        std::string why;
        if (!WriteConfigValue(configPath, name, value, &why))
            Warn("cannot remember " + name + " in " + configPath + (why.empty() ? "" : ": " + why));
    };
    if (!opt->scaleGiven && cfg.zoom > 0) opt->platform.scale = cfg.zoom;
    // The question bank: one named for this start, a file dropped onto the
    // program (asked first), or the one chosen last time.
    if (!opt->bank.empty())
        SetStartBank(opt->bank, StartBank::Given);
    else if (!opt->offeredFile.empty())
        SetStartBank(opt->offeredFile, StartBank::Offered);
    else if (!cfg.bank.empty())
        SetStartBank(cfg.bank, StartBank::Remembered);
    SetBankMemory([configPath](const std::string& path) {
        std::string why;
        if (!WriteConfigValue(configPath, "bank", path, &why))
            Warn("cannot remember the question bank in " + configPath + (why.empty() ? "" : ": " + why));
    });
    if (cfg.fullscreen) opt->platform.fullscreen = true;
    for (const std::string& name : UnknownDesktopBindings(s))
        Warn(configPath + ": no key or controller button is called '" + name + "'");
    SetDesktopPlatformSettings(s);
    return false;
}

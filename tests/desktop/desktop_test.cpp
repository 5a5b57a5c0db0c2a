// The desktop side of the program: where data, saves, config and screenshots
// go, the config file, the settings command and the options that drive them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/desktop/config.h"
#include "app/desktop/paths.h"
#include "app/desktop/settings_command.h"
#include "app/game_state.h"
#include "app/options.h"
#include "data/files/file_io.h"
#include "data/files/save_image.h"
#include "data/files/sjis.h"
#include "data/save_file.h"
#include "platform/desktop_settings.h"

namespace {

// A fresh folder for each test, ending in '/'; ctest runs tests side by
// side, so the process id keeps their folders apart.
std::string TempFolder(const std::string& name) {
    // The folder sits under the test temp folder and is named with the process id and the test
    // name. remove_all clears what an earlier run left; a failure there is reported but does not
    // stop the test.
    const std::string dir =
        ::testing::TempDir() + "zq_desktop_" + std::to_string(::getpid()) + "_" + name + "/";
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    EXPECT_FALSE(ec) << dir << ": " << ec.message();
    EXPECT_TRUE(MakeDirectories(dir));
    return dir;
}

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Returns whatever ReadFileBytes put in the vector; its success flag is not checked, so callers
// judge by the bytes.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::vector<uint8_t> b;
    ReadFileBytes(path, &b, nullptr);
    return b;
}

// KT.DAT marks a data folder. FindDataDirectory is given the program's folder and looks beside it
// first, then in the share folder of the same prefix.
TEST(DataDirectory, BesideTheProgramThenTheInstalledShareFolderThenTheProgramsOwn) {
    const std::string root = TempFolder("data");
    ASSERT_TRUE(MakeDirectories(root + "bin/") && MakeDirectories(root + "share/zentoquest/"));
    // Nothing anywhere: the start-up error names the folder beside the program.
    EXPECT_EQ(FindDataDirectory(root + "bin/"), root + "bin/");
    // With only the share folder holding KT.DAT, that folder is chosen.
    WriteText(root + "share/zentoquest/KT.DAT", "x");
    EXPECT_EQ(FindDataDirectory(root + "bin/"), root + "share/zentoquest/");
    WriteText(root + "bin/KT.DAT", "x");
    // Once the program's folder also holds KT.DAT, it wins over the share folder.
    EXPECT_EQ(FindDataDirectory(root + "bin/"), root + "bin/");
    // The Debian package's games layout.
    const std::string deb = TempFolder("data-deb");
    ASSERT_TRUE(MakeDirectories(deb + "games/") && MakeDirectories(deb + "share/games/zentoquest/"));
    // The games/ layout falls back the same way, to share/games/zentoquest/ under the same prefix.
    EXPECT_EQ(FindDataDirectory(deb + "games/"), deb + "games/");
    WriteText(deb + "share/games/zentoquest/KT.DAT", "x");
    EXPECT_EQ(FindDataDirectory(deb + "games/"), deb + "share/games/zentoquest/");
    // Installed: the data in the share folder of the program's own prefix,
    // however it was named; a portable copy or another prefix is not.
    EXPECT_TRUE(IsInstalledDataDirectory(deb + "games/", deb + "share/games/zentoquest/"));
    // A path spelled through games/.. counts the same as the direct one.
    EXPECT_TRUE(IsInstalledDataDirectory(deb + "games/", deb + "games/../share/games/zentoquest"));
    EXPECT_TRUE(IsInstalledDataDirectory(root + "bin/", root + "share/zentoquest/"));
    // Data beside the program is not counted as installed.
    EXPECT_FALSE(IsInstalledDataDirectory(root + "bin/", root + "bin/"));
    // A share folder under another prefix is not counted either.
    EXPECT_FALSE(IsInstalledDataDirectory(root + "bin/", deb + "share/games/zentoquest/"));
}

// Each DesktopEnv lists home, the XDG data home, the XDG config home, then the system's own folder
// for the game; the fifth field is empty in every case.
TEST(UserDirectories, FollowTheXdgVariablesOnlyWhenAbsolute) {
    struct Case {
        DesktopEnv env;
        const char* data;
        const char* config;
    } cases[] = {
        {{"/home/p", "", "", "", ""},
         "/home/p/.local/share/zentoquest/",
         "/home/p/.config/zentoquest/config.txt"},
        {{"/home/p/", "/x/data", "/x/conf/", "", ""}, "/x/data/zentoquest/", "/x/conf/zentoquest/config.txt"},
        // A system with a folder of its own for the game (Windows' %APPDATA%)
        // keeps the save and the config there, whatever XDG says.
        {{"/home/p", "/x/data", "/x/conf", "C:/Users/ぱ/AppData/Roaming/zentoquest", ""},
         "C:/Users/ぱ/AppData/Roaming/zentoquest/",
         "C:/Users/ぱ/AppData/Roaming/zentoquest/config.txt"},
        {{"/home/p", "rel/data", "rel", "", ""},
         "/home/p/.local/share/zentoquest/",
         "/home/p/.config/zentoquest/config.txt"},
    };
    // Each case checks both the save folder and the config file. A trailing slash on home or on
    // the XDG config home does not double up, and relative XDG values fall back to the home-based
    // defaults.
    for (const Case& c : cases) {
        EXPECT_EQ(UserDataDirectory(c.env), c.data);
        EXPECT_EQ(UserConfigFile(c.env), c.config);
    }
}

TEST(UserDirectories, PicturesAsXdgUserDirNamesThem) {
    const std::string home = TempFolder("pictures");
    // The config home here is home + "conf", where PicturesDirectory reads user-dirs.dirs.
    DesktopEnv env{home, "", home + "conf", "", ""};
    EXPECT_EQ(PicturesDirectory(env), home + "Pictures/");  // no user-dirs.dirs
    ASSERT_TRUE(MakeDirectories(home + "conf/"));
    struct Case {
        std::string line;
        std::string want;
    } cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Bilder\"", home + "Bilder/"},
        {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"/srv/shots\"", "/srv/shots/"},
        // Set to the home folder itself means the folder is switched off.
        {"XDG_PICTURES_DIR=\"$HOME/\"", home + "Pictures/"},
        {"XDG_PICTURES_DIR=\"relative\"", home + "Pictures/"},
    };
    for (const Case& c : cases) {
        // The file is rewritten for each case, so only that case's lines are there. $HOME is
        // expanded and lines for other folders are passed over. A value equal to home itself, or
        // one that is not absolute, gives Pictures under home.
        WriteText(home + "conf/user-dirs.dirs", c.line + "\n");
        EXPECT_EQ(PicturesDirectory(env), c.want) << c.line;
    }
}

// Writability checks handed to ChooseSaveDirectory, so a test decides the answer without changing
// permissions.
bool Writable(const std::string&) { return true; }
bool ReadOnly(const std::string&) { return false; }

class SaveDirectory : public ::testing::Test {
 protected:
    // The data folder is share/zentoquest/ inside the test folder; env_ gives a home and an XDG
    // data home there, and no XDG config home.
    void SetUp() override {
        root_ = TempFolder("save");
        data_ = root_ + "share/zentoquest/";
        ASSERT_TRUE(MakeDirectories(data_));
        env_ = {root_ + "home", root_ + "xdg", "", "", ""};
    }
    // Wraps ChooseSaveDirectory, which writes the chosen folder to dir_, a message for the player
    // to note_ and a failure to error_; installed says the data came from an installed prefix.
    bool Choose(const std::string& option, bool (*writable)(const std::string&), bool installed = false) {
        return ChooseSaveDirectory(data_, option, env_, &dir_, &note_, &error_, writable, installed);
    }
    std::string root_, data_, dir_, note_, error_;
    DesktopEnv env_;
};

TEST_F(SaveDirectory, BesideTheDataWhenItCanBeWrittenElseTheUsersDataDirectoryMadeOnDemand) {
    ASSERT_TRUE(Choose("", Writable));
    EXPECT_EQ(dir_, data_);
    // When the data folder cannot be written, the zentoquest folder of the XDG data home is chosen
    // and created.
    ASSERT_TRUE(Choose("", ReadOnly)) << error_;
    EXPECT_EQ(dir_, root_ + "xdg/zentoquest/");
    EXPECT_TRUE(std::filesystem::is_directory(dir_));
    // No save lay beside the data, so nothing moved and no note is given.
    EXPECT_TRUE(note_.empty());
}

// Root (or an owner of the prefix) can write the installed data folder; the
// save still never goes there. The option still wins.
TEST_F(SaveDirectory, AnInstalledGameSavesInTheUsersDataDirectoryEvenWhereItCouldWrite) {
    ASSERT_TRUE(Choose("", Writable, true)) << error_;
    EXPECT_EQ(dir_, root_ + "xdg/zentoquest/");
    // With the XDG data home empty, the save goes to .local/share/zentoquest under home.
    env_.xdgDataHome = "";
    ASSERT_TRUE(Choose("", Writable, true)) << error_;
    EXPECT_EQ(dir_, root_ + "home/.local/share/zentoquest/");
    // An explicit folder is used even for an installed game.
    ASSERT_TRUE(Choose(root_ + "mine/", Writable, true));
    EXPECT_EQ(dir_, root_ + "mine/");
    // A save an older version left beside the installed data moves over once.
    std::vector<uint8_t> old(kSaveFileSize, 0);
    old[0] = 3;
    std::string why;
    ASSERT_TRUE(ReplaceFile(data_ + "KTSAVE.BIN", old, &why));
    // A fresh XDG data home, so no save is waiting there and the old one is copied over.
    env_.xdgDataHome = root_ + "xdg2";
    ASSERT_TRUE(Choose("", Writable, true)) << error_;
    EXPECT_EQ(ReadBytes(root_ + "xdg2/zentoquest/KTSAVE.BIN"), old);
    EXPECT_NE(note_.find("installed"), std::string::npos) << note_;
}

TEST_F(SaveDirectory, TheOptionWinsAndIsCreated) {
    // Both missing levels of the given folder are created.
    ASSERT_TRUE(Choose(root_ + "mine/deep/", Writable));
    EXPECT_EQ(dir_, root_ + "mine/deep/");
    EXPECT_TRUE(DirectoryWritable(dir_));
    // A path through a file cannot become a directory.
    WriteText(root_ + "file", "x");
    // root_/file is a plain file, so no folder under it can be made and Choose returns false.
    EXPECT_FALSE(Choose(root_ + "file/sub", Writable));
    EXPECT_NE(error_.find("cannot create"), std::string::npos);
}

TEST_F(SaveDirectory, ASaveBesideAReadOnlyGameMovesIntoTheUsersDirectoryOnceAndNeverOverAnother) {
    std::vector<uint8_t> old(kSaveFileSize, 0);
    old[0] = 7;  // slot 1 at level 7
    std::string why;
    ASSERT_TRUE(ReplaceFile(data_ + "KTSAVE.BIN", old, &why));
    // ReadOnly sends the save to the user's folder, and the old file is copied there since none is
    // there yet.
    ASSERT_TRUE(Choose("", ReadOnly)) << error_;
    EXPECT_EQ(ReadBytes(dir_ + "KTSAVE.BIN"), old);
    EXPECT_NE(note_.find("now lives in"), std::string::npos);

    // The player's own progress there is never replaced by the old file.
    std::vector<uint8_t> mine = old;
    mine[0] = 9;
    ASSERT_TRUE(ReplaceFile(dir_ + "KTSAVE.BIN", mine, &why));
    // A save already in the user's folder is kept as is: its 9 stays and no note is given.
    ASSERT_TRUE(Choose("", ReadOnly));
    EXPECT_EQ(ReadBytes(dir_ + "KTSAVE.BIN"), mine);
    EXPECT_TRUE(note_.empty());
}

TEST(SaveFilePath, FollowsTheChosenDirectoryAndDefaultsToTheData) {
    // SaveFilePath joins KTSAVE.BIN to the chosen save folder, or to G.appDir when none is set.
    std::snprintf(G.appDir, sizeof G.appDir, "%s", "/games/zq/");
    EXPECT_EQ(SaveFilePath(), "/games/zq/KTSAVE.BIN");
    SetSaveDirectory("/home/p/.local/share/zentoquest/");
    EXPECT_EQ(SaveFilePath(), "/home/p/.local/share/zentoquest/KTSAVE.BIN");
    // An empty folder goes back to G.appDir.
    SetSaveDirectory("");
    EXPECT_EQ(SaveFilePath(), "/games/zq/KTSAVE.BIN");
    // G is global, so the folder is cleared for later tests in the same process.
    G.appDir[0] = 0;
}

TEST(Config, ReadsSettingsAndBindingsAndNamesEveryBadLine) {
    // The last six lines of this text are each bad in a different way; the good lines before them
    // set the values checked below.
    const std::string text =
        "# volumes\n"
        "music_volume = 40\n"
        "Sound_Volume=0   # silent effects\n"
        "pause_unfocused = 1\n"
        "left_stick = 0\n"
        "fullscreen = 1\n"
        "zoom = 3\n"
        "key W = UP\n"
        "key Keypad 8 = up\n"
        "key Escape = NONE\n"
        "button leftshoulder = NUM1\n"
        "button a = 13\n"
        "\n"
        "music_volume = 101\n"
        "pause_unfocused = yes\n"
        "key Q = SHOUT\n"
        "volume = 3\n"
        "just words\n"
        "zoom = 17\n";
    DesktopConfig cfg;
    std::vector<std::string> warnings;
    ParseConfig(text, &cfg, &warnings);
    EXPECT_EQ(cfg.musicVolume, 40);  // the bad 101 is skipped
    // Setting names are matched without regard to case, and the text after # is dropped.
    EXPECT_EQ(cfg.soundVolume, 0);
    EXPECT_TRUE(cfg.pauseUnfocused);
    EXPECT_FALSE(cfg.leftStick);
    EXPECT_TRUE(cfg.fullscreen);
    EXPECT_EQ(cfg.zoom, 3);  // the bad 17 is skipped
    using Bindings = std::vector<std::pair<std::string, int>>;
    // Key names may hold spaces, and values are read without regard to case. UP gives 38, NONE
    // gives 0 and a plain number is used as it is; key Q = SHOUT is left out.
    EXPECT_EQ(cfg.keys, (Bindings{{"W", 38}, {"Keypad 8", 38}, {"Escape", 0}}));
    EXPECT_EQ(cfg.buttons, (Bindings{{"leftshoulder", 97}, {"a", 13}}));
    // One warning per bad line, in file order: music_volume 101, pause_unfocused yes, key Q =
    // SHOUT, volume, just words, zoom 17.
    ASSERT_EQ(warnings.size(), 6u);
    EXPECT_NE(warnings[0].find("line 14"), std::string::npos);
    EXPECT_NE(warnings[1].find("line 15"), std::string::npos);
    EXPECT_NE(warnings[2].find("line 16"), std::string::npos);
    EXPECT_NE(warnings[3].find("unknown setting 'volume'"), std::string::npos);
    EXPECT_NE(warnings[4].find("no '='"), std::string::npos);
    EXPECT_NE(warnings[5].find("line 19: zoom wants 1 to 16"), std::string::npos) << warnings[5];
}

TEST(Config, GameKeyNamesAreThoseOfReplayFiles) {
    const std::pair<const char*, int> cases[] = {
        {"ENTER", 13}, {"esc", 27}, {"LEFT", 37}, {"1", '1'},  {"z", 'Z'},  {"NUM4", 100}, {"08", 8},
        {"NONE", 0},   {"", -1},    {"F1", 112},  {"F13", -1}, {"256", -1}, {"1 2", -1},
    };
    // Names match without regard to case, and a letter gives its upper-case code. A number is read
    // as decimal even with a leading zero. Empty text, F13, 256 and a name with a space give -1.
    for (const auto& [name, want] : cases) EXPECT_EQ(GameKeyFromName(name), want) << name;
}

TEST(Config, DefaultControllerGivesTheKeysPlayersExpect) {
    // Searches the default pairs for a button name and returns its code, or -1 if the name is
    // absent.
    const auto buttons = DefaultButtons();
    auto vk = [&](const std::string& name) {
        for (const auto& [n, k] : buttons)
            if (n == name) return k;
        return -1;
    };
    EXPECT_EQ(vk("a"), 13);
    EXPECT_EQ(vk("b"), 27);
    EXPECT_EQ(vk("x"), '1');
    EXPECT_EQ(vk("y"), '2');
    EXPECT_EQ(vk("leftshoulder"), '3');
    EXPECT_EQ(vk("rightshoulder"), '4');
    EXPECT_EQ(vk("dpup"), 38);
    EXPECT_EQ(vk("dpleft"), 37);
    DesktopPlatformSettings s;
    s.buttons = buttons;
    s.keys = {{"W", 38}, {"Keypad 8", 38}, {"Nokey", 38}};
    s.buttons.emplace_back("z", 13);
    // Names that are neither a known key nor a known controller button come back in the order
    // given; W and Keypad 8 are known.
    EXPECT_EQ(UnknownDesktopBindings(s), (std::vector<std::string>{"Nokey", "z"}));
}

TEST(Config, RememberingAValueKeepsEverythingElse) {
    const std::string text = "# mine\nmusic_volume = 10\nkey W = UP\nmusic_volume=20 # later\n";
    // Only the last assignment of the name is rewritten, as name = value and without its trailing
    // comment; the earlier line and all others stay.
    EXPECT_EQ(SetConfigValue(text, "music_volume", "55"),
              "# mine\nmusic_volume = 10\nkey W = UP\nmusic_volume = 55\n");
    // A name not yet present is added as a new line at the end.
    EXPECT_EQ(SetConfigValue(text, "sound_volume", "0"), text + "sound_volume = 0\n");
    EXPECT_EQ(SetConfigValue("", "sound_volume", "0"), "sound_volume = 0\n");
}

// Reads a file image into throwaway slots and returns just its settings block.
SETTING_ST SettingsOf(const std::vector<uint8_t>& file) {
    MY_STATUS_ST slots[kSaveSlotCount];
    SETTING_ST s{};
    ReadSaveImage(file, slots, &s);
    return s;
}

TEST(SettingsCommand, WithoutASaveFileMakesTheFirstStartsFileWithTheSettings) {
    const std::string path = TempFolder("settings_new") + "KTSAVE.BIN";
    SettingsChange c;
    c.soundOn = 0;
    // soundOn 0 is stored as soundOff 1; easy, left unset, is reported and written as off.
    c.speed = 4;
    std::string report, error;
    ASSERT_TRUE(ApplySettingsCommand(path, c, &report, &error)) << error;
    EXPECT_EQ(report, "wrote the settings of " + path + ": sound off, speed 4, easy off\n");
    const std::vector<uint8_t> file = ReadBytes(path);
    ASSERT_EQ(file.size(), kSaveFileSize);
    // The new file is kSaveFileSize bytes, with every byte ahead of the settings zero.
    for (size_t i = 0; i < kSaveSettingsOffset; ++i) ASSERT_EQ(file[i], 0) << i;
    const SETTING_ST s = SettingsOf(file);
    EXPECT_EQ(s.soundOff, 1);
    EXPECT_EQ(s.speedIndex, 4);
    EXPECT_EQ(s.easyMode, 0);
}

TEST(SettingsCommand, ChangesOnlyWhatItIsGivenAndKeepsSlotsAndTrailingBytes) {
    const std::string path = TempFolder("settings_old") + "KTSAVE.BIN";
    // Every byte is 0x5a, so any slot or trailing byte the command touched would show.
    std::vector<uint8_t> old(kSaveFileSize + 3, 0x5a);  // slots full of bytes, 3 extra at the end
    SETTING_ST s{};
    s.soundOff = 1;
    s.speedIndex = 2;
    s.easyMode = 0;
    std::memcpy(old.data() + kSaveSettingsOffset, &s, sizeof s);
    std::string why;
    ASSERT_TRUE(ReplaceFile(path, old, &why));
    SettingsChange c;
    // Only easy is given; the report shows sound and speed taken from the file.
    c.easy = 1;
    std::string report, error;
    ASSERT_TRUE(ApplySettingsCommand(path, c, &report, &error)) << error;
    EXPECT_EQ(report, "wrote the settings of " + path + ": sound off, speed 2, easy on\n");
    std::vector<uint8_t> file = ReadBytes(path);
    ASSERT_EQ(file.size(), old.size());
    EXPECT_TRUE(std::equal(old.begin(), old.begin() + kSaveSettingsOffset, file.begin()));
    EXPECT_TRUE(std::equal(old.end() - 3, old.end(), file.end() - 3));
    EXPECT_EQ(SettingsOf(file).easyMode, 1);

    // A file cut short after the slots gets its settings block added.
    old.resize(kSaveSettingsOffset);
    // The file now ends exactly where the settings start.
    ASSERT_TRUE(ReplaceFile(path, old, &why));
    // c is reset so that only soundOn is given this time.
    c = {};
    c.soundOn = 1;
    ASSERT_TRUE(ApplySettingsCommand(path, c, &report, &error)) << error;
    file = ReadBytes(path);
    ASSERT_EQ(file.size(), kSaveFileSize);
    EXPECT_EQ(SettingsOf(file).soundOff, 0);
    // Speed and easy come from the zeroed settings the command added, so they report 0 and off.
    EXPECT_EQ(report, "wrote the settings of " + path + ": sound on, speed 0, easy off\n");
}

TEST(SettingsCommand, AFolderThatCannotTakeTheFileIsAnError) {
    SettingsChange c;
    c.speed = 1;
    std::string report, error;
    // The missing folders are not created, so the command fails and says why.
    EXPECT_FALSE(ApplySettingsCommand(TempFolder("settings_bad") + "no/such/KTSAVE.BIN", c, &report, &error));
    EXPECT_FALSE(error.empty());
}

struct OptionCase {
    std::vector<const char*> args;
    bool ok;
    const char* error;  // part of the message when !ok
};

TEST(DesktopOptions, ParseAndRefuseAsAPlayerTypesThem) {
    const OptionCase cases[] = {
        {{"--sound", "off", "--speed", "4", "--easy", "on"}, true, ""},
        {{"--sound", "maybe"}, false, "on or off"},
        {{"--speed", "5"}, false, "0 (slowest) to 4"},
        {{"--speed", "-1"}, false, "0 (slowest) to 4"},
        {{"--easy"}, false, "needs a value"},
        {{"--music-volume", "101"}, false, "0 to 100"},
        {{"--sound-volume", "x"}, false, "0 to 100"},
        {{"--save-dir", ""}, false, "wants a directory"},
    };
    for (const OptionCase& c : cases) {
        // Each case gets the program name in front, as argv would have it.
        std::vector<const char*> argv = {"zentoquest"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        Options o;
        std::string error;
        // The message for a refused case must contain the case's error text.
        EXPECT_EQ(ParseOptions(static_cast<int>(argv.size()), argv.data(), &o, &error), c.ok) << c.args[0];
        if (!c.ok) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
    const char* argv[] = {"zentoquest", "--save-dir",     "/tmp/s",    "--music-volume",
                          "0",          "--sound-volume", "100",       "--speed",
                          "0",          "--config",       "/tmp/c.txt"};
    Options o;
    std::string error;
    ASSERT_TRUE(ParseOptions(11, argv, &o, &error)) << error;
    // A trailing '/' is added to the save folder.
    EXPECT_EQ(o.saveDir, "/tmp/s/");
    EXPECT_EQ(o.musicVolume, 0);
    EXPECT_EQ(o.soundVolume, 100);
    EXPECT_EQ(o.settings.speed, 0);
    // A speed of 0 still counts as a settings change; a default Options has none.
    EXPECT_TRUE(o.settings.Any());
    EXPECT_EQ(o.configFile, "/tmp/c.txt");
    EXPECT_FALSE(Options{}.settings.Any());
}

TEST(Screenshot, NamesCarryTheLocalTime) {
    // TZ is saved and forced to UTC so the name's local time is fixed, then put back or removed.
    // tzset after each change makes the C library read it again.
    const char* tz = std::getenv("TZ");
    const std::string saved = tz ? tz : "";
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(ScreenshotName(1765767845), "zentoquest-20251215-030405.png");
    if (tz) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

// The note is drawn in Shift-JIS: a Japanese folder reads as it is, and a
// name Shift-JIS cannot spell falls back to the file's own name.
TEST(Screenshot, NoteSpellsThePathInTheGamesText) {
    struct Case {
        const char* path;
        const char* home;
        const char* note;  // UTF-8, as the player reads it
    } cases[] = {
        {"/home/p/Pictures/zentoquest/a.png", "/home/p", "保存しました：Pictures/zentoquest/a.png"},
        {"/home/p/ピクチャ/ゲーム/a.png", "/home/p", "保存しました：ピクチャ/ゲーム/a.png"},
        {"/srv/shots/a.png", "/home/p", "保存しました：/srv/shots/a.png"},
        {"/home/pp/a.png", "/home/p", "保存しました：/home/pp/a.png"},
        {"/home/p/사진/a.png", "/home/p", "保存しました：…/a.png"},
        {"/home/p/a.png", "", "保存しました：/home/p/a.png"},
    };
    // The cases cover a path under home shown relative to it and a Japanese folder. They also
    // cover a path outside home, and /home/pp, which only shares a prefix with /home/p and so
    // stays absolute. Last come a Korean folder that falls back to …/a.png and an empty home.
    for (const Case& c : cases) {
        bool ok = true;
        // The note comes back in Shift-JIS; converting it to UTF-8 must succeed and match.
        EXPECT_EQ(SjisToUtf8(ScreenshotNote(c.path, c.home), &ok), c.note) << c.path;
        EXPECT_TRUE(ok) << c.path;
    }
}

}  // namespace

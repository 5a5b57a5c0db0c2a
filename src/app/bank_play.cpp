#include "app/bank_play.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "app/game_state.h"
#include "app/scene_controller.h"
#include "battle/missed_questions.h"
#include "data/bank/bank_reader.h"
#include "data/files/data_files.h"
#include "data/files/file_io.h"
#include "data/files/missed_file.h"
#include "data/files/sjis.h"
#include "data/game_data.h"
#include "platform/backend.h"
#include "platform/os/os.h"
#include "present/sound.h"

namespace {

std::string g_startPath;
StartBank g_startHow = StartBank::Given;
std::function<void(const std::string&)> g_remember;

// The lines a list box holds below its two heading lines, and the widest
// line it draws (Shift-JIS bytes; a full-width character is two).
constexpr size_t kListLines = 11;
constexpr size_t kLineBytes = 66;

// A Shift-JIS line broken into pieces that fit a box, never inside a
// character; the pieces after the first are indented.
std::vector<std::string> WrapLine(const std::string& sjis) {
    std::vector<std::string> out;
    const std::string indent = SJ("　　");
    size_t at = 0;
    while (at < sjis.size()) {
        const size_t room = out.empty() ? kLineBytes : kLineBytes - indent.size();
        size_t end = at;
        while (end < sjis.size()) {
            const size_t step = static_cast<size_t>(SjisCharLength(static_cast<unsigned char>(sjis[end])));
            if (end + step - at > room) break;
            end += std::min(step, sjis.size() - end);
        }
        if (end == at) end = sjis.size();  // a stray byte at the end: taken whole
        out.push_back((out.empty() ? "" : indent) + sjis.substr(at, end - at));
        at = end;
    }
    if (out.empty()) out.emplace_back();
    return out;
}

// A Shift-JIS line cut to fit a box, never inside a character.
std::string FitLine(const std::string& sjis) {
    if (sjis.size() <= kLineBytes) return sjis;
    size_t kept = 0;
    while (kept < sjis.size()) {
        const size_t step = static_cast<size_t>(SjisCharLength(static_cast<unsigned char>(sjis[kept])));
        if (kept + step > kLineBytes - 2) break;
        kept += step;
    }
    return sjis.substr(0, kept) + SJ("…");
}

std::string Sjis(const std::string& utf8) { return Utf8ToSjis(utf8); }

void Warn(const std::string& utf8) { std::fprintf(stderr, "zentoquest: %s\n", utf8.c_str()); }

// What was left out, in as many boxes as it takes. Headless the same lines
// go to standard error; the boxes come all the same, so a replay recorded in
// the window answers them headless too.
void ShowProblems(const OpenedBank& b) {
    for (const std::string& p : b.problems) Warn(b.bank.name + ": " + p);
    if (!b.refused.empty()) Warn(b.bank.name + ": " + b.refused);
    for (const std::string& text : BankProblemBoxes(b)) MessageBox(text.c_str(), "ZENTO QUEST", false);
}

void ShowRefusal(const OpenedBank& b) {
    std::string text = Sjis("この問題集では遊べません。\n") + FitLine(Sjis(b.bank.name)) + "\n\n";
    for (const std::string& line : WrapLine(Sjis(b.refused))) text += line + "\n";
    text += Sjis("\n今の問題のまま続けます。");
    MessageBox(text.c_str(), "ZENTO QUEST", false);
}

// The game as after a lost story battle: the data loaded again (with the
// bank in use put in) and the title from its start.
void BackToTitle() {
    Form1->Timer2.Enabled = false;
    StopSe();
    StopMusic();
    LoadGameData();
    const int speed = G.setting.speedIndex < 0 || G.setting.speedIndex > 4 ? 0 : G.setting.speedIndex;
    Form1->Timer1.Interval = frameIntervalTable[speed];
    ChangeScene(SCENE_TITLE, -1);
}

std::string CountText(size_t n) { return "（" + std::to_string(n) + " 問）"; }

// Asks before the switch; during a game also says what is lost.
bool g_starting = false;  // the start sequence runs: no game to lose yet

bool AskToSwitch(const std::string& firstLineUtf8, const std::string& name) {
    std::string text = firstLineUtf8 + (name.empty() ? "" : "\n" + name) + "\n\nタイトルにもどります。";
    if (G.scene != SCENE_TITLE && !g_starting) text += "\nセーブしていない進み具合は残りません。";
    return MessageBox(Sjis(text).c_str(), "ZENTO QUEST", true) == IDOK;
}

// Kept for the next start as a whole path, so it does not depend on the
// folder the game is started from. Headless runs (tests, replays) keep nothing.
void Remember(const std::string& path) {
    if (!g_remember || Platform().Headless()) return;
    std::error_code ec;
    const std::filesystem::path whole = std::filesystem::absolute(zq_os::NativePath(path), ec);
    g_remember(path.empty() || ec ? path : zq_os::Utf8Path(whole));
}

// True when the game now plays the file's questions.
bool OfferFile(const std::string& path, bool ask, bool remember) {
    OpenedBank b = ReadBankFile(path);
    if (b.bank.questions.empty()) {
        // Nothing of it can play: the questions in use stay.
        ShowProblems(b);
        ShowRefusal(b);
        return false;
    }
    if (ask && !AskToSwitch("この問題集で遊びますか？" + CountText(b.bank.questions.size()), b.bank.name))
        return false;
    ShowProblems(b);
    UsePlayerBank(std::move(b.bank));
    if (remember) Remember(path);
    return true;
}

// The missed list played as a bank: each question taken whole from the
// questions it was asked from, those in play now or the standard ones.
void PlayMissed() {
    std::vector<QUIZ_ST> used(G.quizBank, G.quizBank + kQuestionCount);
    std::vector<uint8_t> qz;
    std::string why;
    std::vector<QUIZ_ST> standard(kQuizRecords);
    if (ReadFileBytes(std::string(G.appDir) + "QZ.DAT", &qz, &why, kQuizBankSize + 1) &&
        DecodeQuizBank(qz, standard.data(), &why))
        used.insert(used.end(), standard.begin(), standard.end());
    OpenedBank b;
    b.bank.name = "間違えた問題";
    std::vector<MissedSkip> skipped;
    const std::string& path = MissedQuestionsFile();
    if (path.empty() || !QuestionsFromMissed(used, path, &b.bank.questions, &skipped, &why)) {
        b.refused = "間違えた問題の一覧がまだありません";
    } else {
        for (const MissedSkip& m : skipped)
            b.problems.push_back(
                std::to_string(m.line) + " 行目：" +
                (m.damaged ? std::string("こわれた行です") : "問題「" + m.question + "」が見つかりません"));
        if (b.bank.questions.size() > static_cast<size_t>(kBankRoom)) b.bank.questions.resize(kBankRoom);
        if (b.bank.questions.empty()) b.refused = "一覧の問題がどの問題集にも見つかりません";
    }
    if (b.bank.questions.empty()) {
        ShowProblems(b);
        ShowRefusal(b);
        return;
    }
    if (!AskToSwitch("間違えた問題で遊びますか？" + CountText(b.bank.questions.size()), "")) return;
    ShowProblems(b);
    UsePlayerBank(std::move(b.bank));
    BackToTitle();
}

}  // namespace

std::vector<std::string> BankProblemBoxes(const OpenedBank& b) {
    std::vector<std::vector<std::string>> pages;
    for (const std::string& p : b.problems) {
        const std::vector<std::string> lines = WrapLine(Sjis(p));
        if (pages.empty() || pages.back().size() + lines.size() > kListLines) pages.emplace_back();
        pages.back().insert(pages.back().end(), lines.begin(), lines.end());
    }
    std::vector<std::string> boxes;
    for (size_t i = 0; i < pages.size(); ++i) {
        std::string text = FitLine(Sjis(b.bank.name)) + "\n" +
                           Sjis(std::to_string(b.problems.size()) + " 行は入れませんでした");
        if (pages.size() > 1)
            text += Sjis("（" + std::to_string(i + 1) + "/" + std::to_string(pages.size()) + "）");
        text += "\n\n";
        for (const std::string& line : pages[i]) text += line + "\n";
        boxes.push_back(text);
    }
    return boxes;
}

std::string BankFileName(const std::string& path) {
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

OpenedBank ReadBankFile(const std::string& path) {
    OpenedBank out;
    out.bank.name = BankFileName(path);
    out.bank.path = path;
    std::vector<uint8_t> bytes;
    std::string why;
    if (!ReadFileBytes(path, &bytes, &why, kMaxBankFileBytes + 1)) {
        out.refused = FileExists(path) && why.find("large") != std::string::npos
                          ? "ファイルが大きすぎます（4 MB まで）"
                          : "ファイルを読めません（" + why + "）";
        return out;
    }
    const BankReadResult r =
        ReadQuestionBank(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    for (const BankProblem& p : r.problems) out.problems.push_back(BankProblemLine(p));
    if (r.rowsBeyondRoom > 0)
        out.problems.push_back(std::to_string(kBankRoom) + " 問より後の " + std::to_string(r.rowsBeyondRoom) +
                               " 問は入りません");
    out.refused = r.refused;
    out.encoding = r.encoding;
    if (r.refused.empty()) out.bank.questions = r.questions;
    return out;
}

void SetStartBank(const std::string& path, StartBank how) {
    g_startPath = path;
    g_startHow = how;
}

void SetBankMemory(std::function<void(const std::string& path)> remember) {
    g_remember = std::move(remember);
}

void OpenStartBank() {
    if (g_startPath.empty()) return;
    const std::string path = std::exchange(g_startPath, std::string());
    if (g_startHow == StartBank::Remembered && !FileExists(path)) {
        // Told once: the memory goes with the file.
        Warn("the question bank " + path + " is gone; playing the standard questions");
        MessageBox(Sjis("前に遊んだ問題集が見つかりません。\n" + path + "\n\n標準の問題で遊びます。").c_str(),
                   "ZENTO QUEST", false);
        Remember("");
        return;
    }
    const bool ask = g_startHow == StartBank::Offered;
    g_starting = true;
    const bool taken = OfferFile(path, ask, g_startHow == StartBank::Offered);
    g_starting = false;
    // A remembered file that no longer plays is told once, like a gone one.
    if (!taken && g_startHow == StartBank::Remembered) Remember("");
    // The start sequence has loaded the data already; the bank goes in now.
    ApplyPlayerBank();
}

void FormChooseBank(BankChoice which, const std::string& path) {
    switch (which) {
        case BankChoice::File:
            if (OfferFile(path, true, true)) BackToTitle();
            break;
        case BankChoice::Standard:
            if (!PlayerBankInUse()) return;
            if (!AskToSwitch("標準の問題で遊びますか？", "")) return;
            UseStandardQuestions();
            Remember("");
            BackToTitle();
            break;
        case BankChoice::Missed:
            PlayMissed();
            break;
    }
}

BankInfo FormGetBank() {
    BankInfo info;
    if (const PlayerBank* b = PlayerBankInUse()) {
        info.name = b->name;
        info.count = static_cast<int>(b->questions.size());
    }
    return info;
}

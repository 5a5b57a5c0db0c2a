#include "reliability/fuzz_entries.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "app/frame_tick.h"
#include "app/game_state.h"
#include "app/scene_controller.h"
#include "battle/question.h"
#include "data/files/data_files.h"
#include "data/files/file_io.h"
#include "data/files/save_image.h"
#include "data/game_data.h"
#include "data/save_file.h"
#include "menu/save_screen.h"
#include "platform/backend.h"
#include "platform/form.h"
#include "platform/platform_internal.h"
#include "reliability/world.h"

namespace zqfuzz {

bool StartHeadlessPlatform(std::string* error) {
    if (zq_platform::PlatformReady() && Platform().Headless()) return true;
    PlatformOptions opt;
    opt.headless = true;
    opt.hasClock = true;
    opt.clockSeconds = 1700000000;
    return InitPlatform(opt, error);
}
namespace {

std::string Broken(const char* fmt, long a = 0, long b = 0, long c = 0) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, a, b, c);
    return buf;
}

bool Terminated(const char* s, size_t n) { return std::memchr(s, 0, n) != nullptr; }

std::string CheckPicture(const Picture& p) {
    if (p.width <= 0 || p.height <= 0) return Broken("decoded picture of %ld x %ld", p.width, p.height);
    if (p.pixels.size() != static_cast<size_t>(p.width) * static_cast<size_t>(p.height))
        return Broken("picture of %ld x %ld holds %ld pixels", p.width, p.height,
                      static_cast<long>(p.pixels.size()));
    return {};
}

// The headless platform and one form, made once per process: a form holds
// megabytes of pictures, and allocating them afresh for every input would
// cost more than the run itself. Each input gets the form's controls and
// timers back as a fresh form has them.
void FreshForm() {
    static TForm1* made = nullptr;
    if (!zq_platform::PlatformReady() || !Platform().Headless()) {
        std::string error;
        if (!StartHeadlessPlatform(&error)) {
            std::fprintf(stderr, "headless platform: %s\n", error.c_str());
            std::abort();
        }
        made = nullptr;
    }
    Platform().Reset();
    Platform().SetMaxTicks(-1);
    if (Form1 == nullptr || Form1 != made) {
        CreateForm1();
        made = Form1;
    }
    TForm1& f = *Form1;
    f.closed = false;
    for (TImage* i : {&f.Image3, &f.Image62, &f.Image100, &f.Image101, &f.Image102, &f.Image2, &f.Image1,
                      &f.Image50, &f.Image51, &f.Image52, &f.Image99, &f.Image5, &f.Image66})
        i->Visible = false;
    f.Image4.Visible = true;
    f.Image3.Left = 192;
    f.Image3.Top = 128;
    f.Timer1.Interval = 15;
    f.Timer1.Enabled = true;
    f.Timer2.Interval = 500;
    f.Timer2.Enabled = false;
    f.MPlay1.Close();
    f.MPlay2.Close();
    f.OnShow = nullptr;
    f.OnKeyDown = FormKeyDown;
    f.OnMouseMove = Image4MouseMove;
    f.OnClick = Image4Click;
    f.Timer1.OnTimer = Timer1Timer;
    f.Timer2.OnTimer = Timer2Timer;
    PlatformLog() = PlatformRecord{};
}

// The small world of the script and save targets, written once per process
// into a folder of its own and loaded by the game's own loader.
const std::string& WorldDir() {
    static const std::string dir = [] {
        std::string d = WriteSmallWorld();
        if (d.empty()) std::abort();
        return d;
    }();
    return dir;
}

// The game and the five pictures as they stand after loading the small
// world, kept so that each input starts from the same state without reading
// the files again.
struct Loaded {
    GameState state;
    Picture pictures[5];
};

TImage* WorldPicture(int k) {
    TImage* const images[5] = {&Form1->Image100, &Form1->Image101, &Form1->Image102, &Form1->Image2,
                               &Form1->Image1};
    return images[k];
}

const Loaded& LoadedWorld() {
    static const std::unique_ptr<Loaded> loaded = [] {
        FreshForm();
        ResetGameState();
        std::snprintf(G.appDir, sizeof G.appDir, "%s", WorldDir().c_str());
        std::string error;
        if (!TryLoadGameData(&error)) {
            std::fprintf(stderr, "small world: %s\n", error.c_str());
            std::abort();
        }
        auto copy = std::make_unique<Loaded>();
        std::memcpy(&copy->state, &G, sizeof G);
        for (int k = 0; k < 5; ++k) copy->pictures[k] = WorldPicture(k)->Picture;
        return copy;
    }();
    return *loaded;
}

// Puts the loaded world back into the game and a fresh form, with the frame
// timer running as the start sequence leaves it.
void StartFromWorld() {
    const Loaded& world = LoadedWorld();
    FreshForm();
    std::memcpy(&G, &world.state, sizeof G);
    for (int k = 0; k < 5; ++k) {
        TImage* image = WorldPicture(k);
        image->Picture = world.pictures[k];
        image->Width = image->Picture.width;
        image->Height = image->Picture.height;
    }
    Form1->Timer1.Interval = 15;
    Form1->Timer1.Enabled = true;
}

// Keys a player can press, picked by the input's bytes.
constexpr int kKeys[] = {VK_SPACE, VK_RETURN, VK_ESCAPE, VK_LEFT, VK_UP, VK_RIGHT,
                         VK_DOWN,  '1',       '2',       '3',     'A'};

class KeySource {
 public:
    KeySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    int Next() {
        if (size_ == 0) return VK_SPACE;
        const uint8_t b = data_[pos_++ % size_];
        return kKeys[b % (sizeof kKeys / sizeof kKeys[0])];
    }

 private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// Runs up to `ticks` frame ticks on the headless clock, answering every key
// wait with the next key; stops early when `done` says so.
template <typename Done>
std::string Play(int ticks, KeySource* keys, Done done) {
    int lastKey = 0;
    for (int i = 0; i < ticks && !Form1->closed; ++i) {
        if (G.keyWait == 1) {
            lastKey = keys->Next();
            FormKeyDown(lastKey);
        }
        Platform().SetMaxTicks(Platform().Ticks() + 1);
        Platform().Run(*Form1);
        if (Form1->closed) break;
        std::string broken = CheckGameInvariants(lastKey);
        if (!broken.empty()) return Broken("tick %ld: ", i) + broken;
        if (done()) break;
    }
    return {};
}

}  // namespace

std::string KtDat(const uint8_t* data, size_t size) {
    // The fuzzer works on the head and the pictures; the script block is
    // plain bytes that the loader only copies.
    static std::vector<uint8_t> file;
    file.assign(data, data + size);
    file.resize(size + kKtScriptBlockSize, 0);
    KtParts parts;
    std::string err;
    if (!ParseKtDat(file, &parts, &err)) {
        if (err.rfind("KT.DAT: ", 0) != 0) return "a refusal without the file's name: " + err;
        return {};
    }
    for (int k = 0; k < kKtPictureCount; ++k) {
        if (parts.pictures[k].size() != static_cast<size_t>(parts.head.pictureSize[k]))
            return Broken("picture %ld parsed as %ld bytes", k + 1,
                          static_cast<long>(parts.pictures[k].size()));
    }
    if (parts.scripts.size() != kKtScriptBlockSize) return "script block of the wrong size";
    CheckQuestionCounts(parts.head, &err);
    for (int k = 0; k < kKtPictureCount; ++k) {
        std::string broken = Bmp(parts.pictures[k].data(), parts.pictures[k].size());
        if (!broken.empty()) return Broken("picture %ld: ", k + 1) + broken;
    }
    return {};
}

std::string Bmp(const uint8_t* data, size_t size) {
    std::string err;
    Picture picture;
    if (picture.LoadBmp(data, size, &err)) {
        std::string broken = CheckPicture(picture);
        if (!broken.empty()) return broken;
    } else if (err.empty()) {
        return "LoadBmp refused without a reason";
    }
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    if (ReadBmp(data, size, &w, &h, &px, &err)) {
        if (w <= 0 || h <= 0 || px.size() != static_cast<size_t>(w) * static_cast<size_t>(h))
            return Broken("ReadBmp gave %ld x %ld with %ld pixels", w, h, static_cast<long>(px.size()));
    }
    return {};
}

std::string QuizBank(const uint8_t* data, size_t size) {
    static std::vector<QUIZ_ST> bank(kQuizRecords);
    std::string err;
    if (!DecodeQuizBank(data, size, bank.data(), &err)) {
        if (err.rfind("QZ.DAT: ", 0) != 0) return "a refusal without the file's name: " + err;
        return {};
    }
    for (int i = 0; i < kQuizRecords; ++i) {
        const QUIZ_ST& q = bank[i];
        if (!Terminated(q.question, sizeof q.question)) return Broken("question %ld without its NUL", i);
        for (int a = 0; a < 4; ++a) {
            if (!Terminated(q.answer[a], sizeof q.answer[a]))
                return Broken("answer %ld.%ld without its NUL", i, a);
            char slot[32];
            CopyAnswer(slot, q.answer[a]);
            if (!Terminated(slot, sizeof slot)) return Broken("answer %ld.%ld fills its slot", i, a);
        }
    }
    return {};
}

std::string SaveFile(const uint8_t* data, size_t size) {
    StartFromWorld();
    const std::string path = WorldDir() + "KTSAVE.BIN";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    PrepareSaveFile();
    for (const MY_STATUS_ST& slot : G.saveSlots) {
        if (!Terminated(slot.weaponName, sizeof slot.weaponName) ||
            !Terminated(slot.armourName, sizeof slot.armourName) ||
            !Terminated(slot.placeName, sizeof slot.placeName))
            return "a slot name without its NUL after reading";
    }
    KeySource keys(data, size);
    // Continue each filled slot as the title does, and play a little of it.
    for (int n = 0; n < 3; ++n) {
        if (G.saveSlots[n].level == 0) continue;
        LoadFromSlot(n);
        std::string broken = CheckGameInvariants(0);
        if (broken.empty()) broken = Play(48, &keys, [] { return false; });
        if (!broken.empty()) return Broken("slot %ld: ", n) + broken;
        if (Form1->closed) break;
    }
    return {};
}

std::string Script(const uint8_t* data, size_t size) {
    // Head of the input: script number, its progress, the flags and key
    // items the conditions test; the rest is the script's area from its
    // first page on (or from its labels when the top bit of byte 0 is set).
    constexpr size_t kHead = 1 + 2 + 16 + 6;
    if (size < kHead) return {};
    StartFromWorld();
    const int script = data[0] & 63;
    const bool withLabels = (data[0] & 0x80) != 0;
    G.scriptNo = script;
    if (script < 32) G.myStatus.scriptProgress[script] = static_cast<int16_t>(data[1] | (data[2] << 8));
    std::memcpy(G.myStatus.eventFlags, data + 3, 16);
    for (int i = 0; i < 6; ++i) G.myStatus.keyItems[i] = data[19 + i] & 63;

    uint8_t* area = G.scriptBlock + static_cast<size_t>(script) * 32768;
    if (!withLabels) {
        // Page i carries label i, so the progress picks the page.
        for (int32_t i = 0; i < 63; ++i) std::memcpy(area + 4 * i, &i, 4);
    }
    const size_t at = withLabels ? 0 : 512;
    const size_t body = std::min(size - kHead, static_cast<size_t>(32768) - at);
    std::memcpy(area + at, data + kHead, body);

    ChangeScene(SCENE_SCRIPT, SCENE_FIELD);
    KeySource keys(data + kHead, size - kHead);
    // A page holds at most 256 instructions that cost a tick, each waiting at
    // most for one key; what it orders (a battle, an event) plays on.
    bool leftScript = false;
    return Play(1500, &keys, [&] {
        if (G.scene != SCENE_SCRIPT) leftScript = true;
        return leftScript && G.scene == SCENE_FIELD;
    });
}

std::string CheckGameInvariants(int lastKey) {
    switch (G.scene) {
        case SCENE_FIELD:
        case SCENE_WALK:
        case SCENE_ENCOUNTER:
        case SCENE_ENEMY_TURN:
        case SCENE_EVENT:
        case SCENE_QUIZ:
        case SCENE_VICTORY:
        case SCENE_MENU:
        case SCENE_TITLE:
        case SCENE_TREASURE:
        case SCENE_SCRIPT:
            break;
        default:
            return Broken("unknown scene %ld", G.scene);
    }
    if (G.keyWait != 0 && G.keyWait != 1) return Broken("keyWait %ld", G.keyWait);
    if (G.keyCode != 0 && G.keyCode != lastKey)
        return Broken("keyCode %ld, last key %ld", G.keyCode, lastKey);
    if (G.mapNo < 0 || G.mapNo > 2 || G.heroX < 0 || G.heroX > 63 || G.heroY < 0 || G.heroY > 63)
        return Broken("hero at map %ld (%ld, %ld)", G.mapNo, G.heroX, G.heroY);
    if (G.pageCursor < 0 || G.pageCursor > 512) return Broken("pageCursor %ld", G.pageCursor);
    const MY_STATUS_ST& s = G.myStatus;
    if (!Terminated(s.weaponName, sizeof s.weaponName) || !Terminated(s.armourName, sizeof s.armourName) ||
        !Terminated(s.placeName, sizeof s.placeName))
        return "a hero name field without its NUL";
    if (!Terminated(G.questionText, sizeof G.questionText)) return "questionText without its NUL";
    for (const auto& a : G.answerText) {
        if (!Terminated(a, sizeof a)) return "an answer slot without its NUL";
    }
    return {};
}

}  // namespace zqfuzz

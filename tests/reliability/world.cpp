#include "reliability/world.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "data/files/data_files.h"

namespace zqfuzz {
namespace {

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// A picture of w x h cells of 16 pixels in a few colours, so that the map
// view copies something other than black.
std::vector<uint8_t> Tiles(int w, int h) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) px[static_cast<size_t>(y) * w + x] = 0x102030u * ((x / 16 + y / 16) % 4);
    }
    std::vector<uint8_t> bmp;
    WriteBmp(w, h, px.data(), 8, &bmp);
    return bmp;
}

}  // namespace

std::string WriteSmallWorld() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zq_world_XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) return {};
    const std::string dir = tmpl + "/";

    KtParts parts;
    std::memset(&parts.head, 0, sizeof parts.head);
    // Open ground with a wall round the edge, a chest, a talk target and a
    // step-on cell near the start (map 2, cell (54, 55)).
    for (int m = 0; m < 3; ++m) {
        for (int x = 0; x < 64; ++x) {
            for (int y = 0; y < 64; ++y) {
                const bool edge = x == 0 || y == 0 || x == 63 || y == 63;
                parts.head.map[m][x][y] = edge ? 0x80 : static_cast<uint8_t>((x * 7 + y * 3) % 5);
            }
        }
    }
    parts.head.map[2][55][55] = 97;        // chest 0
    parts.head.map[2][54][54] = 0x80 | 1;  // a talk target
    parts.head.map[2][53][55] = 65;        // step-on script 32
    for (int i = 0; i < 64; ++i) std::snprintf(parts.head.itemName[i], 32, "item%d", i);
    for (int i = 0; i < 32; ++i)
        parts.head.chestContents[i] = static_cast<int8_t>(i % 4 == 0 ? 1 : 32 + i % 24);
    for (int e = 0; e < 128; ++e) {
        ENEMY_ST& en = parts.head.enemy[e];
        std::snprintf(en.name, sizeof en.name, "enemy%d", e);
        en.level = static_cast<int16_t>(1 + e % 9);
        en.maxHp = static_cast<int16_t>(2 + e % 3);
        en.exp = 3;
        en.dropItem = static_cast<int16_t>(1 + e % 3);
        en.dropDivisor = 2;
        en.defence = 0;
        for (int k = 0; k < 4; ++k) en.skills[k] = static_cast<int16_t>((e + k) % 7);
    }
    parts.head.fanQuestionCount = 2;
    parts.head.generalQuestionCount = 3;
    // Map pictures smaller than the maps: the view must clip, and small
    // pictures keep each load cheap.
    parts.pictures[0] = Tiles(256, 256);
    parts.pictures[1] = Tiles(128, 512);
    parts.pictures[2] = Tiles(512, 256);
    parts.pictures[3] = Tiles(256, 256);
    parts.pictures[4] = Tiles(256, 448);
    parts.scripts.assign(kKtScriptBlockSize, 0);
    std::vector<uint8_t> kt;
    std::string err;
    if (!BuildKtDat(parts, &kt, &err)) {
        std::fprintf(stderr, "%s\n", err.c_str());
        return {};
    }

    std::vector<QUIZ_ST> questions(5);
    for (int i = 0; i < 5; ++i) {
        std::snprintf(questions[i].question, sizeof questions[i].question, "question %d", i);
        for (int a = 0; a < 4; ++a)
            std::snprintf(questions[i].answer[a], sizeof questions[i].answer[a], "answer %d.%d", i, a);
    }
    std::vector<uint8_t> qz;
    if (!EncodeQuizBank(questions, &qz, &err)) {
        std::fprintf(stderr, "%s\n", err.c_str());
        return {};
    }
    if (!WriteFile(dir + "KT.DAT", kt) || !WriteFile(dir + "QZ.DAT", qz)) return {};
    return dir;
}

}  // namespace zqfuzz

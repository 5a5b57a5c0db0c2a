// A throw-away program folder for the tests of the loader and the save file,
// with a tiny KT.DAT and QZ.DAT built by the game's own file library.
#pragma once

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/game_state.h"
#include "data/files/data_files.h"
#include "data/files/file_io.h"

namespace zqtest {

class DataDir {
 public:
    DataDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "zq_data_XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        dir_ = tmpl + '/';
    }
    ~DataDir() { std::filesystem::remove_all(dir_); }
    DataDir(const DataDir&) = delete;
    DataDir& operator=(const DataDir&) = delete;

    // Makes this folder the program's folder (appDir ends with its slash).
    void Use() const { std::snprintf(G.appDir, sizeof G.appDir, "%s", dir_.c_str()); }
    const std::string& path() const { return dir_; }
    std::string File(const std::string& name) const { return dir_ + name; }

    void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<uint8_t> Read(const std::string& name) const {
        std::vector<uint8_t> v;
        ReadFileBytes(File(name), &v, nullptr);
        return v;
    }

 private:
    std::string dir_;
};

// Picture k (0..4) of the sample data: (4 + k) x (3 + k) pixels, every pixel
// its own colour so that a mix-up of pictures or rows shows.
inline std::vector<uint32_t> SamplePixels(int k) {
    std::vector<uint32_t> px(static_cast<size_t>(4 + k) * (3 + k));
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint32_t>(0x100000 * (k + 1) + i);
    return px;
}

inline KtParts SampleKtParts() {
    KtParts parts;
    std::memset(&parts.head, 0, sizeof parts.head);
    parts.head.map[2][54][55] = 0x05;
    parts.head.map[0][10][12] = 0x90;
    std::strcpy(parts.head.itemName[1], "herb");
    std::strcpy(parts.head.enemy[1].name, "slime");
    parts.head.enemy[1].maxHp = 7;
    parts.head.fanQuestionCount = 2;
    parts.head.generalQuestionCount = 3;
    for (int k = 0; k < kKtPictureCount; ++k) {
        const std::vector<uint32_t> px = SamplePixels(k);
        WriteBmp(4 + k, 3 + k, px.data(), 24, &parts.pictures[k]);
    }
    parts.scripts.resize(kKtScriptBlockSize);
    for (size_t i = 0; i < parts.scripts.size(); ++i) parts.scripts[i] = static_cast<uint8_t>(i % 251);
    return parts;
}

inline std::vector<QUIZ_ST> SampleQuestions() {
    std::vector<QUIZ_ST> qs(5);
    for (int i = 0; i < 5; ++i) {
        std::snprintf(qs[i].question, sizeof qs[i].question, "question %d \x96\xe2", i);
        for (int a = 0; a < 4; ++a)
            std::snprintf(qs[i].answer[a], sizeof qs[i].answer[a], "answer %d.%d", i, a);
    }
    return qs;
}

inline std::vector<uint8_t> BuildKt(const KtParts& parts) {
    std::vector<uint8_t> out;
    BuildKtDat(parts, &out, nullptr);
    return out;
}

inline std::vector<uint8_t> BuildQz(const std::vector<QUIZ_ST>& qs) {
    std::vector<uint8_t> out;
    EncodeQuizBank(qs, &out, nullptr);
    return out;
}

}  // namespace zqtest

// The content compiler: the example world builds, the decompiler gives back
// sources that compile to the same KT.DAT, and each kind of broken source
// fails with its own message at its own line.
#include "content/content_build.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "content/bmp_read.h"
#include "content/decompile.h"
#include "content/script_source.h"
#include "data/files/data_files.h"
#include "data/files/file_io.h"

namespace fs = std::filesystem;

namespace {

// ZQ_SOURCE_DIR comes from the build; every World starts as a copy of this folder.
const std::string kExamples = std::string(ZQ_SOURCE_DIR) + "/content/examples";

// Reads the whole file as bytes; a file that does not open gives an empty string.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Overwrites the file in binary mode, so the text's line endings are written exactly as given.
void WriteText(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// A scratch copy of the example world that a test may break.
class World {
 public:
    // The folder is named after the World, so the parameterized cases, each named by its case,
    // never share one; removing it first clears anything an earlier run left behind.
    explicit World(const std::string& name) : dir_(fs::temp_directory_path() / ("zq_world_" + name)) {
        fs::remove_all(dir_);
        fs::copy(kExamples, dir_, fs::copy_options::recursive);
    }
    // The scratch folder goes with the object, so each test's edits end with it.
    ~World() { fs::remove_all(dir_); }
    std::string dir() const { return dir_.string(); }
    std::string Path(const std::string& rel) const { return (dir_ / rel).string(); }
    // Only the first occurrence of from is replaced; when from is absent the ASSERT fails the test
    // and returns before the file is written.
    void Replace(const std::string& rel, const std::string& from, const std::string& to) {
        std::string text = ReadText(dir_ / rel);
        size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << rel << " lacks " << from;
        text.replace(at, from.size(), to);
        WriteText(dir_ / rel, text);
    }
    void Append(const std::string& rel, const std::string& text) {
        WriteText(dir_ / rel, ReadText(dir_ / rel) + text);
    }
    void Write(const std::string& rel, const std::string& text) { WriteText(dir_ / rel, text); }
    // 1-based number of the first line holding text.
    int LineOf(const std::string& rel, const std::string& text) const {
        // Gives -1 when no line holds the text, which FailsWithItsMessageAndLine also uses for
        // "any line".
        std::istringstream in(ReadText(dir_ / rel));
        std::string line;
        for (int n = 1; std::getline(in, line); ++n)
            if (line.find(text) != std::string::npos) return n;
        return -1;
    }

 private:
    fs::path dir_;
};

// Asks for 2 fan and 3 general questions, the counts ExampleWorldBuildsEveryFile finds again in
// the KT.DAT header.
bool Build(const World& world, BuildResult* result, ErrorList* errors) {
    BuildOptions opt;
    opt.world = world.dir();
    opt.fanCount = 2;
    opt.generalCount = 3;
    return BuildContent(opt, result, errors);
}

TEST(ContentBuild, ExampleWorldBuildsEveryFile) {
    World world("ok");
    BuildResult result;
    ErrorList errors;
    ASSERT_TRUE(Build(world, &result, &errors)) << errors.Text();
    KtParts parts;
    std::string err;
    ASSERT_TRUE(ParseKtDat(result.ktDat, &parts, &err)) << err;
    EXPECT_EQ(parts.head.fanQuestionCount, 2);
    EXPECT_EQ(parts.head.generalQuestionCount, 3);
    // The hero's first cell is open and the king stands two rows above it.
    EXPECT_EQ(parts.head.map[2][54][55] & 0x80, 0);
    // The map is indexed [map][x][y]: the king's cell two rows above the hero's start (54, 55) is
    // (54, 53).
    EXPECT_EQ(parts.head.map[2][54][53], 0x80 | (16 + 1));
    EXPECT_EQ(parts.head.chestContents[0], 30);
    EXPECT_EQ(parts.head.enemy[1].maxHp, 8);

    // The five pictures inside KT.DAT in their order; pictures[2] is map 2, whose 1024 pixels hold
    // 64 cells of the 16-pixel tiles that cellIs compares.
    const int sizes[][2] = {{1024, 1024}, {1024, 1024}, {1024, 1024}, {256, 256}, {256, 256}};
    for (int k = 0; k < 5; ++k) {
        Picture pic;
        ASSERT_TRUE(ReadBmp(parts.pictures[k], &pic, &err)) << err;
        EXPECT_EQ(pic.w, sizes[k][0]);
        EXPECT_EQ(pic.h, sizes[k][1]);
    }
    struct Expected {
        const char* name;
        int w, h, bits;
    } expected[] = {{"hero0.bmp", 32, 32, 24},  {"hero1.bmp", 32, 32, 24},   {"hero2.bmp", 32, 32, 24},
                    {"strip.bmp", 96, 16, 24},  {"oldmap.bmp", 256, 256, 4}, {"title.bmp", 576, 384, 8},
                    {"ending.bmp", 260, 280, 4}};
    // The separate picture files, in the order the build returns them, each checked for its name,
    // size and colour depth.
    ASSERT_EQ(result.pictures.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(result.pictures[i].first, expected[i].name);
        const std::vector<uint8_t>& bmp = result.pictures[i].second;
        Picture pic;
        ASSERT_TRUE(ReadBmp(bmp, &pic, &err)) << expected[i].name << ": " << err;
        EXPECT_EQ(pic.w, expected[i].w) << expected[i].name;
        EXPECT_EQ(pic.h, expected[i].h) << expected[i].name;
        // Byte 28 of a BMP is the low byte of the bits-per-pixel field of its info header (14-byte
        // file header plus offset 14).
        EXPECT_EQ(bmp[28], expected[i].bits) << expected[i].name;
    }
}

// The map picture of a cell is its tile; a chest mark paints the chest tile.
TEST(ContentBuild, MapPicturesArePaintedFromTiles) {
    World world("tiles");
    BuildResult result;
    ErrorList errors;
    ASSERT_TRUE(Build(world, &result, &errors)) << errors.Text();
    KtParts parts;
    std::string err;
    ASSERT_TRUE(ParseKtDat(result.ktDat, &parts, &err)) << err;
    Picture map2;
    ASSERT_TRUE(ReadBmp(parts.pictures[2], &map2, &err)) << err;
    ArtFile tiles;
    ASSERT_TRUE(LoadArt(world.Path("art/tiles.txt"), &tiles, &errors)) << errors.Text();
    // Compares the 16 x 16 block at pixel (16x, 16y) of map 2 with the named tile, pixel by pixel;
    // at() throws for a tile name the art file lacks.
    auto cellIs = [&](int x, int y, const std::string& tile) {
        const Picture& t = tiles.pictures.at(tile);
        for (int dy = 0; dy < 16; ++dy)
            for (int dx = 0; dx < 16; ++dx)
                if (map2.At(16 * x + dx, 16 * y + dy) != t.At(dx, dy)) return false;
        return true;
    };
    // The hero's start cell, the chest at (51, 53), the king's cell and the top-left corner.
    EXPECT_TRUE(cellIs(54, 55, "castlefloor"));
    EXPECT_TRUE(cellIs(51, 53, "chest_red"));
    EXPECT_TRUE(cellIs(54, 53, "king"));
    EXPECT_TRUE(cellIs(0, 0, "castlewall"));
}

// compile(decompile(KT.DAT)) gives KT.DAT back byte for byte, for the file
// the build put beside the program.
TEST(ContentBuild, DecompiledDataCompilesToTheSameBytes) {
    std::vector<uint8_t> kt;
    std::string err;
    // ZQ_BIN_DIR is the build's output folder, so this checks the KT.DAT the build put there
    // rather than a fresh build of the examples.
    ASSERT_TRUE(ReadFileBytes(std::string(ZQ_BIN_DIR) + "/KT.DAT", &kt, &err)) << err;
    fs::path dir = fs::temp_directory_path() / "zq_decompiled";
    fs::remove_all(dir);
    ASSERT_TRUE(DecompileKt(kt, dir.string(), &err)) << err;

    BuildOptions opt;
    opt.world = dir.string();
    // Only KT.DAT is built; the question counts are taken from the original header so the rebuilt
    // header can match it.
    opt.ktOnly = true;
    KtParts parts;
    ASSERT_TRUE(ParseKtDat(kt, &parts, &err)) << err;
    opt.fanCount = parts.head.fanQuestionCount;
    opt.generalCount = parts.head.generalQuestionCount;
    BuildResult again;
    ErrorList errors;
    ASSERT_TRUE(BuildContent(opt, &again, &errors)) << errors.Text();
    // Comparing sizes first gives a plain message for a length mismatch before the byte
    // comparison.
    ASSERT_EQ(again.ktDat.size(), kt.size());
    EXPECT_TRUE(again.ktDat == kt);
    fs::remove_all(dir);
}

struct BrokenCase {
    const char* name;
    const char* file;  // the file edited, relative to the world
    const char* from;  // text replaced ("" appends)
    const char* to;
    const char* errFile;  // the file the error must name
    const char* errLine;  // a text on the line the error must name ("" = the file as a whole)
    const char* message;  // part of the message
};

// Appended to scripts/32.txt by PageOver512Bytes; each full-width character is two bytes in
// Shift-JIS, enough to push the page past 512 bytes with its end code, and the error is expected
// on the existing "text 東" line, so the appended text counts toward the page already there.
const char kLongText[] =
    "text "
    "ああああああああああああああああああああああああああああああああああああああああああああああああああああ"
    "ああああ"
    "ああああああああああああああああああああああああああああああああああああああああああああああああああああ"
    "ああああああ"
    "ああああああああああああああああああああああああああああああああああああああああああああああああああああ"
    "ああああああ"
    "ああああああああああああああああああああああああああああああああああああああああああああああああああああ"
    "ああああああ"
    "ああああああああああああああああああああああああああああああああああああああ\n";

// A case may expect its error in a file other than the one it edits: map0 for a warp changed in
// map1, map2 for a chest renamed in chests.tsv, the step cell in map0 for a tile made the wrong
// size. Each from must occur in the examples, or Replace fails the case.
const BrokenCase kBroken[] = {
    {"UnknownGridSymbol", "maps/map1.txt",
     "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX\n",
     "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX?\n", "maps/map1.txt", "X?",
     "unknown symbol '?'"},
    {"UnknownTile", "maps/map1.txt", "tile=cavefloor", "tile=lava", "maps/map1.txt", "tile=lava",
     "unknown tile 'lava'"},
    {"TextWithoutShiftJis", "scripts/32.txt", "text 東", "text 😀東", "scripts/32.txt", "text ",
     "no Shift-JIS form"},
    {"HalfWidthInText", "scripts/32.txt", "text 東", "text A東", "scripts/32.txt", "text ",
     "half-width character 'A'"},
    {"PageOver512Bytes", "scripts/32.txt", "", kLongText, "scripts/32.txt", "text 東",
     "bytes with its end code"},
    {"TalkTargetWithoutScript", "maps/map2.txt", "talk  54 53 1 king", "talk  54 53 5 king", "maps/map2.txt",
     "talk  54 53 5", "needs script 5"},
    {"StepOnWithoutScript", "maps/map0.txt", "step 45 56 A sign", "step 45 56 B sign", "maps/map0.txt",
     "step 45 56 B", "needs script 33"},
    {"ProgressWithoutLabel", "scripts/01.txt", "progress 1\nwait\n\npage 1", "progress 7\nwait\n\npage 1",
     "scripts/01.txt", "progress 7", "progress 7 has no page"},
    {"GotoWithoutLabel", "scripts/01.txt", "goto 3", "goto 9", "scripts/01.txt", "goto 9",
     "progress 9 has no page"},
    {"RevivalPageMissing", "scripts/00.txt", "page 60", "page 61", "scripts/00.txt", "",
     "progress 60 has no page"},
    {"ConditionPagesLoop", "scripts/01.txt", "if item 30 held goto 3", "if item 30 missing goto 1",
     "scripts/01.txt", "page 1", "condition pages loop: progress 1 -> 1"},
    {"WarpWithoutPartner", "maps/map1.txt", "O  tile=cave       code=9", "O  tile=cave       code=4",
     "maps/map0.txt", "", "warp at (38, 56) has no partner"},
    {"ChestWithoutContents", "tables/chests.tsv", "a\t30", "b\t30", "maps/map2.txt", "chest 51 53 a",
     "chest 'a' at (51, 53) has no contents"},
    {"WeaponNameTooLong", "tables/items.tsv", "32\t木の剣", "32\t大きな木の剣", "tables/items.tsv", "32\t",
     "weapon name '大きな木の剣' is 12 bytes, at most 10"},
    {"ItemNameTooLong", "tables/items.tsv", "30\t古地図", "30\tとてもとても古くて大きな世界の地図",
     "tables/items.tsv", "30\t", "item name"},
    {"EnemyWithoutHitPoints", "tables/enemies.tsv", "1\tスライム\t1\t8", "1\tスライム\t1\t0",
     "tables/enemies.tsv", "スライム", "maxHp '0'"},
    {"EnemyDropDivisorZero", "tables/enemies.tsv", "2\t1\t8\t0", "2\t1\t0\t0", "tables/enemies.tsv",
     "スライム", "dropDivisor '0'"},
    {"EnemyLevelZero", "tables/enemies.tsv", "コウモリ\t2", "コウモリ\t0", "tables/enemies.tsv", "コウモリ",
     "level '0'"},
    {"TileOfWrongSize", "art/tiles.txt", "picture sign 16 16", "picture sign 16 8", "maps/map0.txt",
     "step 45", "tile 'sign' is not 16 x 16"},
    {"HeroOfWrongSize", "art/heroes.txt", "picture hero1 32 32 scale 4", "picture hero1 32 24 scale 4",
     "art/heroes.txt", "picture hero1", "must be 32 x 32"},
    {"OpenCellNearTheEdge", "maps/map1.txt",
     "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX\n",
     "X..XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX\n", "maps/map1.txt", "X..X",
     "open cells too near the edge"},
    {"BattleWithUndefinedEnemy", "scripts/32.txt", "wait\n", "battle 2\nwait\n", "scripts/32.txt", "",
     "enemy 25"},
};

class BrokenSource : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenSource, FailsWithItsMessageAndLine) {
    const BrokenCase& c = GetParam();
    // The case name is also the folder name, so each case breaks its own copy of the world.
    World world(c.name);
    if (std::string(c.from).empty()) {
        world.Append(c.file, c.to);
    } else {
        world.Replace(c.file, c.from, c.to);
    }
    BuildResult result;
    ErrorList errors;
    // The build must fail; errors besides the wanted one are allowed.
    EXPECT_FALSE(Build(world, &result, &errors));
    // Errors name files by their full path inside the world folder, so the wanted file is compared
    // the same way.
    const std::string wantFile = world.Path(c.errFile);
    // With no errLine the wanted line is -1 and the line is not checked.
    int wantLine = std::string(c.errLine).empty() ? -1 : world.LineOf(c.errFile, c.errLine);
    bool found = false;
    // Every error is tried; one with the file, the message part and, when set, the line is enough.
    for (const SourceError& e : errors.all()) {
        if (e.file != wantFile || e.message.find(c.message) == std::string::npos) continue;
        if (wantLine >= 0 && e.line != wantLine) continue;
        found = true;
    }
    EXPECT_TRUE(found) << "wanted " << c.errFile << ":" << wantLine << ": ..." << c.message << "\ngot:\n"
                       << errors.Text();
}

// Each case is named by its BrokenCase name, which gtest requires to hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Content, BrokenSource, testing::ValuesIn(kBroken),
                         [](const testing::TestParamInfo<BrokenCase>& info) { return info.param.name; });

}  // namespace

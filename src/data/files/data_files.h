// The game's two content files, KT.DAT and QZ.DAT, read and written as bytes
// in memory, plus a small BMP writer. Shared by the game, the content tools
// and the tests, so nothing here touches the platform or the game state.
// Every error message starts with the file's name ("KT.DAT: ...").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/records.h"

// KT.DAT: the head record, five BMP files back to back, the script block.
constexpr size_t kKtHeadSize = sizeof(GAME_DATA_ST);  // 24576
constexpr int kKtPictureCount = 5;
// A picture passes through a 4 MB work buffer in the game; none may be larger.
constexpr int32_t kKtMaxPictureSize = 4194304;
constexpr size_t kKtScriptBlockSize = 2097152;

// QZ.DAT: 1000 questions of 320 bytes, every text byte shifted up by K.
constexpr int kQuizRecords = 1000;
constexpr size_t kQuizBankSize = kQuizRecords * sizeof(QUIZ_ST);  // 320000
// K, the shift of every text byte of the question bank (modulo 256). With 3
// the one byte that cannot be stored is 0xFD, which Shift-JIS never uses, so
// every Shift-JIS text fits.
constexpr unsigned char kQuizShift = 0x03;

struct KtParts {
    GAME_DATA_ST head{};
    std::vector<uint8_t> pictures[kKtPictureCount];  // complete BMP files
    std::vector<uint8_t> scripts;                    // exactly kKtScriptBlockSize bytes
};

// Splits a KT.DAT into its parts. Checks the head is complete, every picture
// size is 0..kKtMaxPictureSize and inside the file, and the file ends exactly
// after a whole script block. Pictures are numbered 1..5 in messages, e.g.
// "KT.DAT: picture 3 size 5000000 exceeds 4194304 bytes". The BMP contents
// themselves are not decoded here.
bool ParseKtDat(const uint8_t* data, size_t size, KtParts* out, std::string* err);
// The same checks as ParseKtDat, but only says where each part lies in the
// file, copying nothing but the head: the game decodes the pictures straight
// from the bytes it read.
struct KtLayout {
    GAME_DATA_ST head{};
    size_t pictureOffset[kKtPictureCount]{};
    size_t pictureSize[kKtPictureCount]{};
    size_t scriptOffset = 0;
};
bool SplitKtDat(const uint8_t* data, size_t size, KtLayout* out, std::string* err);
bool ParseKtDat(const std::vector<uint8_t>& file, KtParts* out, std::string* err);

// Joins the parts into a KT.DAT; head.pictureSize is taken from the blobs
// (the head passed in may hold anything there). Fails on a picture over
// kKtMaxPictureSize or a script block that is not exactly kKtScriptBlockSize.
bool BuildKtDat(const KtParts& parts, std::vector<uint8_t>* out, std::string* err);

// The question counts of the head against the bank: neither negative, together
// at most 1000, and both quiz modes with a question to ask (the normal mode
// draws from the general questions only, so generalQuestionCount >= 1).
bool CheckQuestionCounts(const GAME_DATA_ST& head, std::string* err);

// Encodes up to 1000 plain questions (records past the end are all zero).
// Refuses a text that does not end with a NUL inside its field and a text byte
// whose shifted value would be 0 (0xFD for K = 3); the message names the
// record (0-based, as in the file) and the field, e.g.
// "QZ.DAT: record 12 answer 2: text fills its 40-byte field with no terminator".
// Bytes after a text's NUL are copied unchanged.
bool EncodeQuizBank(const std::vector<QUIZ_ST>& plain, std::vector<uint8_t>* out, std::string* err);

// Decodes a QZ.DAT of exactly kQuizBankSize bytes into out[kQuizRecords].
// Every field is decoded by DecodeQuizString, so each ends with a NUL in its
// last byte at the latest.
bool DecodeQuizBank(const uint8_t* data, size_t size, QUIZ_ST* out, std::string* err);
bool DecodeQuizBank(const std::vector<uint8_t>& file, QUIZ_ST* out, std::string* err);

// Decodes one shifted text in place: subtracts K from each byte up to the
// first stored 0 or the end of the field, then forces a NUL into the field's
// last byte so that a text without a terminator is cut there.
void DecodeQuizString(char* s, int fieldSize);

// Writes a complete BMP file (bottom-up rows padded to 4 bytes) from w x h
// pixels 0x00RRGGBB, row by row from the top. bitsPerPixel 24, or 8 / 4 / 1
// with a palette of the colours used in order of first appearance; false when
// the picture has more colours than the palette holds or a bad size.
bool WriteBmp(int w, int h, const uint32_t* px, int bitsPerPixel, std::vector<uint8_t>* out,
              std::string* err = nullptr);

// Reads an uncompressed BMP file (1, 4, 8, 24 or 32 bits per pixel, rows
// bottom-up or top-down) into 0x00RRGGBB pixels, row by row from the top.
// Every size in the file is checked against the buffer; false with *err
// saying why when the file is not such a BMP.
bool ReadBmp(const uint8_t* data, size_t size, int* w, int* h, std::vector<uint32_t>* px, std::string* err);

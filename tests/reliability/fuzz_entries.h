// What each fuzz target does with one input, shared by the libFuzzer programs
// in fuzz/ and by the test that replays every input that ever broke the game.
// Each entry takes any bytes; it must neither crash nor touch memory outside
// its buffers, and returns "" or the broken promise it found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zqfuzz {

// KT.DAT without its 2 MB script block (the entry appends a zero block, so
// that the fuzzer works on the head and the pictures): ParseKtDat, the
// question counts and both BMP decoders on every picture.
std::string KtDat(const uint8_t* data, size_t size);
// One picture of KT.DAT (or of pictures/) alone, through both BMP decoders:
// the same work as the pictures of KtDat, without the megabytes of copying
// that the whole file costs every run.
std::string Bmp(const uint8_t* data, size_t size);
// QZ.DAT: DecodeQuizBank, then every question and answer as a battle shows it.
std::string QuizBank(const uint8_t* data, size_t size);
// A player's question bank file (CSV or TSV in any encoding): the reader's
// promises on what it keeps, refuses and lists.
std::string BankReader(const uint8_t* data, size_t size);
// KTSAVE.BIN at start-up (PrepareSaveFile on these bytes), then continuing
// from each filled slot and playing a few hundred ticks of it.
std::string SaveFile(const uint8_t* data, size_t size);
// One talk or step-on script written into a small world, run through the
// whole game (the battles and events it orders included) for a bounded
// number of ticks with keys taken from the input.
std::string Script(const uint8_t* data, size_t size);

// The headless platform on a fixed clock, started once per process; false
// with the reason when it cannot start.
bool StartHeadlessPlatform(std::string* error);

// Invariants of the running game that hold after every tick; "" or what broke.
std::string CheckGameInvariants(int lastKey);

}  // namespace zqfuzz

// KT.DAT back to readable sources: maps with generated tile art (each
// distinct 16 x 16 block of a map picture becomes a tile, each pair of tile
// and cell byte a legend symbol), the icon and enemy sheets, the tables, the
// scripts and the question counts. Compiling the result gives the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes art/, maps/, tables/, scripts/ and counts.txt under outDir.
bool DecompileKt(const std::vector<uint8_t>& ktDat, const std::string& outDir, std::string* err);

// A small world for the fuzz targets: a KT.DAT and a QZ.DAT that the game's
// own loader accepts, made in code so that no content build is needed.
#pragma once

#include <string>

namespace zqfuzz {

// Writes KT.DAT and QZ.DAT into a new temporary folder and returns it with
// its trailing slash; "" when that fails.
std::string WriteSmallWorld();

}  // namespace zqfuzz

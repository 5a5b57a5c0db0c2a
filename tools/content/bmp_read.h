// Reads the uncompressed BMP files the content tools write (24-bit, or 8, 4
// or 1 bits with a palette) back into pixels, for the decompiler and tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "art.h"

bool ReadBmp(const std::vector<uint8_t>& file, Picture* out, std::string* err);

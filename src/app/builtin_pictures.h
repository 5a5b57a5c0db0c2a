// The pictures that come with the program rather than the data file: hero
// sprites, the patch-tile strip, the old map, the title and the ending.
#pragma once

#include <string>

// Loads appDir + "pictures/*.bmp" into their image controls. False with a
// message naming the file when one is missing or unreadable.
bool LoadBuiltinPictures(const std::string& appDir, std::string* error);

// The picture the window shows, and a PNG file of it.
#pragma once

#include <string>

#include "platform/form.h"

// Composes what the window shows at 576 x 384: the screen image (or the title
// picture) at its place and the hero sprite over it.
void ComposeScreen(const TForm1& form, Picture* out);
bool WritePng(const Picture& pic, const std::string& path, std::string* error);

/*
 * Loads each bitmap listed in kPictures from the pictures folder under appDir into the TImage
 * field of Form1 that its entry names. The decoded size must match the entry's width and height
 * before the control is sized to it. The loop stops at the first file that is missing, does not
 * decode or has another size, and puts that file's name and the reason in *error. Pictures loaded
 * before the failure stay in their controls.
 */
#include "app/builtin_pictures.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/form.h"
#include "platform/os/os.h"

namespace {

struct BuiltinPicture {
    const char* file;
    // A pointer to a member, so one table can name a different TImage field of TForm1 for each
    // file. It is applied to the Form1 object with ->*.
    TImage TForm1::*image;
    int width, height;
};

const BuiltinPicture kPictures[] = {
    {"hero0.bmp", &TForm1::Image50, 32, 32},    {"hero1.bmp", &TForm1::Image51, 32, 32},
    {"hero2.bmp", &TForm1::Image52, 32, 32},    {"strip.bmp", &TForm1::Image99, 96, 16},
    {"oldmap.bmp", &TForm1::Image5, 256, 256},  {"title.bmp", &TForm1::Image62, 576, 384},
    {"ending.bmp", &TForm1::Image66, 260, 280},
};

}  // namespace

bool LoadBuiltinPictures(const std::string& appDir, std::string* error) {
    for (const BuiltinPicture& p : kPictures) {
        std::string path = appDir + "pictures/" + p.file;
        std::ifstream in(zq_os::NativePath(path), std::ios::binary);
        if (!in) {
            *error = std::string("pictures/") + p.file + ": missing";
            return false;
        }
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        TImage& image = Form1->*p.image;
        std::string why;
        if (!image.Picture.LoadBmp(bytes.data(), bytes.size(), &why)) {
            *error = std::string("pictures/") + p.file + ": " + why;
            return false;
        }
        // The size is checked against the decoded picture. Width and Height are only set once it
        // matches.
        if (image.Picture.width != p.width || image.Picture.height != p.height) {
            *error = std::string("pictures/") + p.file + ": expected " + std::to_string(p.width) + " x " +
                     std::to_string(p.height) + " pixels, found " + std::to_string(image.Picture.width) +
                     " x " + std::to_string(image.Picture.height);
            return false;
        }
        image.Width = p.width;
        image.Height = p.height;
    }
    return true;
}

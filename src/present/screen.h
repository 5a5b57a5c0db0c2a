// Screen composition: the map view and the colours all scenes share.
#pragma once

#include <cstdint>

#include "platform/canvas.h"

void PresentMap();

// The whole-map picture of map 0..2; null for any other number.
class TImage;
TImage* MapPicture(int32_t map);

// Colours (TColor, 0x00BBGGRR).
constexpr TColor clYellow = RGBColor(255, 255, 0);
constexpr TColor clCyan = RGBColor(0, 255, 255);
constexpr TColor clRed = RGBColor(255, 0, 0);
constexpr TColor clBlue = RGBColor(0, 0, 255);
constexpr TColor clLightBlue = RGBColor(128, 128, 255);
constexpr TColor clLightRed = RGBColor(255, 128, 128);
constexpr TColor clLightGreen = RGBColor(128, 255, 128);
constexpr TColor clSilver = RGBColor(192, 192, 192);
constexpr TColor clGrey = RGBColor(128, 128, 128);
constexpr TColor clDarkGrey80 = RGBColor(80, 80, 80);
constexpr TColor clDarkGrey64 = RGBColor(64, 64, 64);
constexpr TColor clDungeonBlue = RGBColor(16, 16, 96);
constexpr TColor clLowHp = RGBColor(255, 96, 112);

// Fills the message window's text area (6, 294)-(414, 378) with black.
void ClearMessageArea();

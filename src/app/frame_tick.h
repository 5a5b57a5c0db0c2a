// The form's event handlers: start sequence, frame tick, key latch, answer
// clock, mouse and the item information box.
#pragma once

#include <string>

#include "platform/form.h"

// Connects the form's events and timers to the handlers below, with the
// intervals the form is designed with (the start sequence sets Timer1's).
void InstallFormHandlers();
void FormShow();
void Timer1Timer();
void Timer2Timer();
void FormKeyDown(int key);
void Image4MouseMove(int x, int y);
void Image4Click();
// The window's close button or Alt+F4: at the title the game closes at once;
// during play it asks once whether to quit without saving. True: close.
bool FormCloseQuery();
// The settings block as the settings overlay shows it, and one change made
// there: kept in memory, in force at once, and written to the save file.
GameSettings FormGetSettings();
void FormSetSetting(GameSetting which, int value);
// The text the item information box shows for a click at (x, y), or "" when
// no box is shown. Shift-JIS.
std::string ItemInfoText(int x, int y);
// The directory part of a program path, with its trailing separator; empty
// when the path has no separator.
std::string ProgramDirectory(const std::string& programPath);

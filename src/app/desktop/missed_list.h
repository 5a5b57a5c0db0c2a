// zentoquest --missed: the missed questions of missed.tsv, printed for
// reading, newest last.
#pragma once

#include <cstdio>
#include <string>

// Prints every readable line of the file at path to out and a closing count;
// damaged lines are skipped and counted on err. A missing file is no fault
// (nothing missed yet). Returns the exit code: 0, or 1 when the file is there
// but cannot be opened.
int PrintMissedList(const std::string& path, std::FILE* out, std::FILE* err);

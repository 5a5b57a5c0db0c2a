// The game state as JSON, for --dump-state, tests and bug reports.
#pragma once

#include <string>

std::string DumpStateJson();

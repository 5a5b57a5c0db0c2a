// The two closing sequences: the ending with its staff roll (event 99) and
// the results screen (event 98).
#pragma once

void RunEnding();
void RunResults();

#include <cstdint>

#include "data/records.h"

// The rate of right answers shown on the results screen, in whole percent.
int32_t CorrectRate(const MY_STATUS_ST& s);

// The two closing sequences: the ending with its staff roll (event 99) and
// the results screen (event 98).
#pragma once

void RunEnding();
void RunResults();

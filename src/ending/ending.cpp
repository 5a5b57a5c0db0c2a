#include "ending/ending.h"

void RunEnding() {}
void RunResults() {}

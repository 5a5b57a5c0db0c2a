#include "present/screen.h"

void PresentMap() {}
void ClearMessageArea() {}

#include "data/save_file.h"

void PrepareSaveFile() {}
void WriteSaveFile() {}
void WriteSettings() {}
std::string SaveFilePath() { return {}; }

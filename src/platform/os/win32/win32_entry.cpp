// Windows starts a GUI program at WinMain. SDL's compile flags rename the
// game's main to SDL_main; this hands over to it (the arguments are read
// again from the wide command line there).
#include <windows.h>

#include <cstdlib>

int SDL_main(int argc, char** argv);

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return SDL_main(__argc, __argv); }

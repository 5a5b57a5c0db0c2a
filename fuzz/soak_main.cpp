// zq_soak BIN_DIR [TICKS] [SEED]: the soak of the tests as a program of the
// fuzz build, so that the long run has the sanitizers.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "reliability/soak.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: zq_soak BIN_DIR [TICKS] [SEED]\n");
        return 2;
    }
    std::string dir = argv[1];
    if (dir.back() != '/') dir += '/';
    const long ticks = argc > 2 ? std::atol(argv[2]) : 1000000;
    const unsigned long seed = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 20240601;
    const zqfuzz::SoakResult r = zqfuzz::Soak(dir, ticks, static_cast<uint32_t>(seed));
    std::printf("soak: %ld ticks, %d restarts, ticks per scene %s\n", r.ticks, r.restarts, r.scenes.c_str());
    if (!r.broken.empty()) {
        std::printf("broken: %s\n", r.broken.c_str());
        return 1;
    }
    return 0;
}

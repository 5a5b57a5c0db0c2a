// zq-decompile: turns a KT.DAT back into content sources.
#include <cstdio>
#include <string>

#include "data/files/file_io.h"
#include "decompile.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: zq-decompile KT.DAT OUTDIR\n");
        return 2;
    }
    std::vector<uint8_t> file;
    std::string err;
    if (!ReadFileBytes(argv[1], &file, &err) || !DecompileKt(file, argv[2], &err)) {
        std::fprintf(stderr, "%s\n", err.c_str());
        return 1;
    }
    std::printf("zq-decompile: %s -> %s\n", argv[1], argv[2]);
    return 0;
}

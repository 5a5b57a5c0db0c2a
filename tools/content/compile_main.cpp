// zq-content: compiles a content folder into KT.DAT and the built-in
// pictures beside the program.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "bank/bank.h"
#include "content_build.h"
#include "data/files/file_io.h"

namespace {

// Exit code 2 marks bad arguments, while 1 marks failures to read, build or write.
int Usage() {
    std::fprintf(stderr,
                 "usage: zq-content --world DIR [--art-fallback DIR] --counts FILE --out DIR [--kt-only]\n"
                 "Writes DIR/KT.DAT and (unless --kt-only) DIR/pictures/*.bmp.\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    BuildOptions opt;
    std::string counts, out;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option that needs a value but comes last, or any unknown word, leads to the usage
        // message.
        bool more = i + 1 < argc;
        if (a == "--world" && more) {
            opt.world = argv[++i];
        } else if (a == "--art-fallback" && more) {
            opt.artFallback = argv[++i];
        } else if (a == "--counts" && more) {
            counts = argv[++i];
        } else if (a == "--out" && more) {
            out = argv[++i];
        } else if (a == "--kt-only") {
            opt.ktOnly = true;
        } else {
            return Usage();
        }
    }
    // --world, --counts and --out are required; --art-fallback and --kt-only are optional.
    if (opt.world.empty() || counts.empty() || out.empty()) return Usage();
    std::string err;
    // The question counts are read before the build because BuildContent copies them into the data
    // header and checks them.
    if (!ReadCounts(counts, &opt.fanCount, &opt.generalCount, &err)) {
        std::fprintf(stderr, "%s\n", err.c_str());
        return 1;
    }
    ErrorList errors;
    BuildResult result;
    // Nothing is written when the build reports any error, so the output folder is left as it was.
    if (!BuildContent(opt, &result, &errors)) {
        std::fputs(errors.Text().c_str(), stderr);
        std::fprintf(stderr, "zq-content: %zu error(s), nothing written\n", errors.size());
        return 1;
    }
    // An existing folder is accepted. mkdir creates only the last component, so parent folders
    // must already exist.
    if (mkdir(out.c_str(), 0755) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "%s: cannot be created\n", out.c_str());
        return 1;
    }
    if (!ReplaceFile(out + "/KT.DAT", result.ktDat, &err)) {
        std::fprintf(stderr, "%s\n", err.c_str());
        return 1;
    }
    // BuildContent adds built-in pictures only without --kt-only; with no pictures, no subfolder
    // is made.
    if (!result.pictures.empty()) {
        std::string dir = out + "/pictures";
        if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
            std::fprintf(stderr, "%s: cannot be created\n", dir.c_str());
            return 1;
        }
        for (const auto& [name, bytes] : result.pictures) {
            // A failure partway through leaves the files already replaced in place.
            if (!ReplaceFile(dir + "/" + name, bytes, &err)) {
                std::fprintf(stderr, "%s\n", err.c_str());
                return 1;
            }
        }
    }
    std::printf("zq-content: %s -> %s/KT.DAT (%zu bytes)%s\n", opt.world.c_str(), out.c_str(),
                result.ktDat.size(), opt.ktOnly ? "" : " and pictures/");
    return 0;
}

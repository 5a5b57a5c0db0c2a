// zq-bank: builds the question bank QZ.DAT from TSV files and writes the two
// question counts for the KT.DAT compiler; --list prints a bank back as TSV;
// --from-missed builds a bank of the questions a player missed.
#include <cstdio>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "data/files/data_files.h"
#include "data/files/file_io.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: zq-bank [--sample] --out QZ.DAT [--counts FILE] [--kt KT.DAT] BANK.tsv...\n"
                 "       zq-bank --list QZ.DAT\n"
                 "       zq-bank --from-missed missed.tsv --bank QZ.DAT --out QZ.DAT [--kt KT.DAT]\n"
                 "fan.tsv rows come first (the fan questions), every other file's rows follow.\n"
                 "--sample skips the category spread (for the small example bank).\n"
                 "--kt writes the two question counts into an existing KT.DAT.\n"
                 "--from-missed takes each question of a missed.tsv from --bank, the QZ.DAT the game\n"
                 "was played with (found by its question text, wrong answers and all).\n");
    return 2;
}

// Fills every slot with an empty record before decoding, so slots the file does not fill stay
// empty and ListBank skips them.
bool ReadBank(const std::string& path, std::vector<QUIZ_ST>* records, std::string* err) {
    std::vector<uint8_t> file;
    records->assign(kQuizRecords, QUIZ_ST{});
    return ReadFileBytes(path, &file, err) && DecodeQuizBank(file, records->data(), err);
}

int List(const std::string& path) {
    std::string err;
    std::vector<QUIZ_ST> records;
    if (!ReadBank(path, &records, &err)) {
        std::fprintf(stderr, "%s\n", err.c_str());
        return 1;
    }
    // Walks all kQuizRecords slots; the empty ones produce no row.
    std::string text = ListBank(records.data(), kQuizRecords);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out, counts, kt, missed, used;
    bool sample = false;
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // --list acts at once and ignores every other argument.
        if (a == "--list" && i + 1 < argc) return List(argv[i + 1]);
        if (a == "--sample") {
            sample = true;
        } else if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (a == "--counts" && i + 1 < argc) {
            counts = argv[++i];
        } else if (a == "--kt" && i + 1 < argc) {
            kt = argv[++i];
        } else if (a == "--from-missed" && i + 1 < argc) {
            missed = argv[++i];
        } else if (a == "--bank" && i + 1 < argc) {
            used = argv[++i];
        } else if (!a.empty() && a[0] == '-') {
            return Usage();
        } else {
            inputs.push_back(a);
        }
    }
    // --out is always needed; with --from-missed there must also be a --bank and no bank files,
    // and otherwise at least one bank file.
    if (out.empty() || (missed.empty() ? inputs.empty() : (used.empty() || !inputs.empty()))) return Usage();

    Bank bank;
    std::vector<uint8_t> bytes;
    std::string err;
    if (!missed.empty()) {
        std::vector<QUIZ_ST> records;
        std::vector<std::string> notes;
        const bool built =
            ReadBank(used, &records, &err) && BankFromMissed(records, missed, &bank, &notes, &err);
        // Notes about skipped lines are printed even when the build failed, ahead of its error.
        for (const std::string& n : notes) std::fprintf(stderr, "zq-bank: %s\n", n.c_str());
        if (!built) {
            std::fprintf(stderr, "zq-bank: %s\n", err.c_str());
            return 1;
        }
    } else {
        ErrorList errors;
        BankBuilder builder(&errors, sample);
        // AddFile failures go into errors, so Finish reports them together with its own checks and
        // returns false.
        for (const std::string& path : inputs) builder.AddFile(path);
        if (!builder.Finish(&bank)) {
            std::fputs(errors.Text().c_str(), stderr);
            return 1;
        }
    }
    // QZ.DAT is written before KT.DAT and the counts file; if a later step fails, the files
    // already replaced stay replaced.
    if (!EncodeQuizBank(bank.records, &bytes, &err) || !ReplaceFile(out, bytes, &err)) {
        std::fprintf(stderr, "%s\n", err.c_str());
        return 1;
    }
    if (!kt.empty()) {
        // The game reads the two counts from the data file, so a bank of
        // one's own is only complete once they are set there too.
        std::vector<uint8_t> file, rebuilt;
        KtParts parts;
        // Only the two counts in the head change; the rest of KT.DAT is parsed into parts and
        // rebuilt from them.
        if (!ReadFileBytes(kt, &file, &err) || !ParseKtDat(file, &parts, &err)) {
            std::fprintf(stderr, "%s\n", err.c_str());
            return 1;
        }
        parts.head.fanQuestionCount = bank.fanCount;
        parts.head.generalQuestionCount = bank.generalCount;
        if (!BuildKtDat(parts, &rebuilt, &err) || !ReplaceFile(kt, rebuilt, &err)) {
            std::fprintf(stderr, "%s\n", err.c_str());
            return 1;
        }
    }
    if (!counts.empty()) {
        std::vector<uint8_t> text;
        std::string t = CountsText(bank.fanCount, bank.generalCount);
        // The counts file holds the same text ReadCounts reads back.
        text.assign(t.begin(), t.end());
        if (!ReplaceFile(counts, text, &err)) {
            std::fprintf(stderr, "%s\n", err.c_str());
            return 1;
        }
    }
    std::printf("zq-bank: %d fan and %d general questions -> %s\n", bank.fanCount, bank.generalCount,
                out.c_str());
    return 0;
}

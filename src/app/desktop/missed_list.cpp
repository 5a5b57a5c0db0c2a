/*
 * Prints the missed-questions file through ReadMissedFile's callback as one block per readable
 * entry. A null entry is counted as damaged. A total goes to out and faults go to err.
 */
#include "app/desktop/missed_list.h"

#include "data/files/file_io.h"
#include "data/files/missed_file.h"

int PrintMissedList(const std::string& path, std::FILE* out, std::FILE* err) {
    if (!FileExists(path)) {
        std::fprintf(out, "まだ間違えた問題はありません。 (%s)\n", path.c_str());
        return 0;
    }
    long shown = 0, damaged = 0;
    std::string why;
    const bool read = ReadMissedFile(
        path,
        [&](long, const MissedQuestion* q) {
            if (q == nullptr) {
                ++damaged;
                return;
            }
            ++shown;
            std::fprintf(out, "%s  %s\n  問題　%s\n  正解　%s\n  答え　%s\n\n", q->date.c_str(),
                         q->mode.c_str(), q->question.c_str(), q->rightAnswer.c_str(), q->given.c_str());
        },
        &why);
    // A partly read file still gets its total for the entries shown, while the exit code below
    // stays 1.
    if (shown > 0 || read) std::fprintf(out, "間違えた問題：%ld 問 (%s)\n", shown, path.c_str());
    if (damaged > 0) std::fprintf(err, "zentoquest: %s: %ld damaged lines skipped\n", path.c_str(), damaged);
    if (!read) {
        std::fprintf(err, "zentoquest: %s\n", why.c_str());
        return 1;
    }
    return 0;
}

// Reading the readable content sources: numbered lines, comments, words,
// UTF-8 characters, Shift-JIS checks, and error messages that name the file
// and the line, so an author can jump straight to the mistake.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SourceError {
    std::string file;
    int line = 0;  // 1-based; 0 when the error belongs to the file as a whole
    std::string message;
};

class ErrorList {
 public:
    void Add(const std::string& file, int line, const std::string& message);
    bool empty() const { return errors_.empty(); }
    size_t size() const { return errors_.size(); }
    const std::vector<SourceError>& all() const { return errors_; }
    // "file:line: message", one error a line.
    std::string Text() const;

 private:
    std::vector<SourceError> errors_;
};

// The file's lines without line ends and without a leading byte-order mark.
// False (and an error at line 0) when the file cannot be read.
bool ReadSourceLines(const std::string& path, std::vector<std::string>* lines, ErrorList* errors);
bool WriteTextFile(const std::string& path, const std::string& text, std::string* err);

// The line up to a `#`, without surrounding white space.
std::string StripComment(const std::string& line);
std::string Trim(const std::string& s);
std::vector<std::string> SplitWords(const std::string& s);
std::vector<std::string> SplitTabs(const std::string& s);

// Whole-string decimal integer (with an optional sign) within [lo, hi].
bool ParseInt(const std::string& s, long lo, long hi, long* out);

// The characters of a UTF-8 string, each as its own byte string; false when
// the string is not valid UTF-8.
bool Utf8Chars(const std::string& s, std::vector<std::string>* chars);

// A symbol of a palette, legend or grid row is one character; the decompiler
// needs more than ASCII offers, so symbol i of a generated list is printable
// ASCII first and then CJK ideographs.
std::string GeneratedSymbol(int index);

// The Shift-JIS form of a UTF-8 text. On failure *why names the first
// character that has no Shift-JIS form.
bool ToSjis(const std::string& utf8, std::string* sjis, std::string* why);
// True when every character of the Shift-JIS text takes two bytes; otherwise
// *first is the first half-width character (as UTF-8).
bool AllFullWidth(const std::string& sjis, std::string* first);
int SjisCharCount(const std::string& sjis);

// Quoted form of a source token for messages.
std::string Quote(const std::string& s);

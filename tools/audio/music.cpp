/*
 * Turns a text score into a rendered stereo piece. ParseSong splits the text into statements and
 * reads the song settings and voices. It then runs Parser over each track's MML, so every note
 * lands in Song::notes with a start and a length in ticks, and all tracks must end at the same
 * tick. RenderMusic converts ticks to samples at the song tempo and mixes each note into left and
 * right buffers through RenderTone or RenderDrum. It adds the echo, folds or fades the tail, then
 * brings the piece to the song level through a soft limiter and reports loudness stats. ListNotes
 * runs the same parse and prints the notes instead.
 */
#include "music.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <map>
#include <sstream>

#include "dsp.h"

namespace zqa {

namespace {

// Ticks of a whole note: divisible by 64ths and by triplets down to 24ths.
constexpr int64_t kWhole = 1536;

// The order matters: a drum note's pitch is an index into this enum, matching the letters kshoxtu
// (k kick, s snare, h hat, o open hat, x crash, t low tom, u high tom) and the per-drum tables in
// RenderDrum, which DrumCount sizes.
enum Drum { Kick, Snare, Hat, OpenHat, Crash, LowTom, HighTom, DrumCount };

struct Voice {
    std::string name;
    bool drums = false;
    Wave wave = Wave::Pulse;
    // When set, the tone is two-operator FM, a sine carrier modulated by a sine at fmRatio times
    // the pitch, and wave and duty are not used.
    bool fm = false;
    double duty = 0.5;
    double attack = 0.005, decay = 0.2, sustain = 0.7, release = 0.1;
    double vol = 0.3, pan = 0;
    double vibDepth = 0, vibRate = 5.5, vibDelay = 0.25;  // semitones, Hz, seconds
    double detune = 0;                                    // cents between two oscillators
    double lowpass = 0;                                   // Hz, 0 = open
    // pwmDepth swings the pulse duty around duty at pwmRate Hz; RenderTone clamps the result to
    // 0.05..0.95.
    double pwmDepth = 0, pwmRate = 0;
    // fmIndex is the starting modulation index, which falls with time constant fmDecay seconds
    // toward fmSustain.
    double fmRatio = 1, fmIndex = 1, fmDecay = 0.3, fmSustain = 0;
};

// One sounding note, with start and len in ticks (kWhole per whole note); for a drum voice, pitch
// holds the Drum index.
struct Note {
    int64_t start = 0;
    int64_t len = 0;
    int q = 8;  // eighths of the length that sound before the release
    // 69 is A at 440 Hz and 60 is c in octave 4.
    int pitch = 60;
    // A scale factor: the default v10 gives 1.0 and v15 gives 1.5.
    double vel = 1;
    int voice = 0;
    int track = 0;
};

// Settings from the header statements plus every parsed note. level is the target RMS in dBFS,
// echoBeats is the delay in beats, and length is the end tick that all tracks must share.
struct Song {
    double tempo = 120;
    int meter = 4;
    bool loop = true;
    double tail = 3;
    double fadeOut = 0;
    double level = -16;
    double echoBeats = 0, echoFeedback = 0, echoMix = 0;
    std::vector<Voice> voices;
    std::map<std::string, std::pair<std::string, int>> defs;  // text, first line
    std::vector<Note> notes;
    int64_t length = 0;
};

// The cursor of one track while its MML is read. It is passed by reference through repeats and $
// phrases, so octave, length, position and the other settings changed inside them stay changed
// after they return.
struct TrackState {
    std::string name;
    int index = 0;
    int voice = 0;
    int octave = 4;
    int64_t len = kWhole / 4;
    int vel = 10;
    int q = 8;
    int transpose = 0;
    int key = 0;  // '_': moves everything that follows, on top of K
    int64_t pos = 0;
    std::vector<size_t> last;  // the notes a '^' or '&' refers to
    // Set by a rest and cleared by a note, so a '^' after a rest extends nothing and only moves
    // the position on.
    bool lastWasRest = false;
    // Set by '&' and consumed by the next Emit.
    bool tie = false;
};

// Reads MML for one track at a time, appends its notes to song_->notes, and reports the first
// problem through error_ with a line number.
class Parser {
 public:
    Parser(Song* song, std::string* error) : song_(song), error_(error) {}

    // Walks src one command at a time and updates st. line is the source line of src's first
    // character and rises with each newline, so errors point into the file. Repeats and $ phrases
    // recurse with depth + 1, and the limit of 32 also stops a phrase that refers to itself.
    // Returns false at the first error, with error_ already set.
    bool Run(const std::string& src, int line, TrackState& st, int depth) {
        if (depth > 32) return Fail(line, "macros nested too deep");
        size_t i = 0;
        while (i < src.size()) {
            const char c = src[i];
            if (c == '\n') {
                ++line;
                ++i;
                continue;
            }
            if (c == ' ' || c == '\t' || c == '\r') {
                ++i;
                continue;
            }
            // Drum tracks use some letters that are commands elsewhere (o is the open hat), and
            // chords and octave shifts do not apply to them, so several branches test this.
            const bool drums = song_->voices[st.voice].drums;
            if (c == '|') {
                // Bar length in ticks: with meter 4 it is 1536 / 4 * 4 = 1536, and a '|' at pos
                // 2304 fails as falling 768 ticks into bar 2.
                const int64_t bar = kWhole / 4 * song_->meter;
                if (st.pos % bar != 0) {
                    return Fail(line, "track " + st.name + ": bar line " + std::to_string(st.pos / bar + 1) +
                                          " falls " + std::to_string(st.pos % bar) + " ticks into the bar");
                }
                ++i;
                continue;
            }
            // Finds the matching ']' by counting nested brackets; only a ':' at the outer level
            // splits the body. For [ab:c]3, passes 1 and 2 play abc and the last plays ab. With no
            // count the body plays twice.
            if (c == '[') {
                size_t end = i + 1, colon = std::string::npos;
                int nest = 1, bodyLine = line;
                for (; end < src.size(); ++end) {
                    if (src[end] == '[') ++nest;
                    if (src[end] == ']' && --nest == 0) break;
                    if (src[end] == ':' && nest == 1) colon = end;
                }
                if (end >= src.size()) return Fail(line, "'[' without ']'");
                size_t j = end + 1;
                int count = 2;
                if (j < src.size() && std::isdigit(static_cast<unsigned char>(src[j])))
                    count = ReadInt(src, &j);
                if (count < 1 || count > 256) return Fail(line, "a repeat count is 1..256");
                // The part after ':' is left out of the last pass.
                const std::string head =
                    src.substr(i + 1, (colon == std::string::npos ? end : colon) - i - 1);
                const std::string all =
                    colon == std::string::npos ? head : head + src.substr(colon + 1, end - colon - 1);
                for (int k = 0; k < count; ++k) {
                    const std::string& body = (k == count - 1) ? head : all;
                    if (!Run(body, bodyLine, st, depth + 1)) return false;
                }
                // The recursive calls count the body's newlines on their own copy of line, so line
                // is moved past them here once.
                for (size_t p = i; p < end; ++p) line += src[p] == '\n';
                i = j;
                continue;
            }
            // A phrase runs with the line number of its def, so its errors point at the
            // definition, not at the place of use.
            if (c == '$') {
                size_t j = i + 1;
                while (j < src.size() && (std::isalnum(static_cast<unsigned char>(src[j])) || src[j] == '_'))
                    ++j;
                const std::string name = src.substr(i + 1, j - i - 1);
                auto it = song_->defs.find(name);
                if (it == song_->defs.end()) return Fail(line, "unknown phrase $" + name);
                if (!Run(it->second.first, it->second.second, st, depth + 1)) return false;
                i = j;
                continue;
            }
            if (c == '@') {
                size_t j = i + 1;
                while (j < src.size() && (std::isalnum(static_cast<unsigned char>(src[j])) || src[j] == '_'))
                    ++j;
                const std::string name = src.substr(i + 1, j - i - 1);
                int v = FindVoice(name);
                if (v < 0) return Fail(line, "unknown voice @" + name);
                st.voice = v;
                i = j;
                continue;
            }
            // From here i is past the command letter, and the readers below take the command's
            // arguments.
            ++i;
            if (c == 'l') {
                if (!ReadLength(src, &i, st, &st.len, line)) return false;
                continue;
            }
            // A leading '-' or '+' is read as a sign. v is clamped to 0..15, q to 1..8 and o to
            // 0..8, while K and _ are kept as given and both are added to every following pitch.
            if (c == 'v' || c == 'q' || (c == 'o' && !drums) || c == 'K' || c == '_') {
                bool neg = false;
                if (i < src.size() && (src[i] == '-' || src[i] == '+')) neg = src[i++] == '-';
                if (i >= src.size() || !std::isdigit(static_cast<unsigned char>(src[i])))
                    return Fail(line, std::string("'") + c + "' needs a number");
                int n = ReadInt(src, &i) * (neg ? -1 : 1);
                if (c == 'v') st.vel = std::clamp(n, 0, 15);
                if (c == 'q') st.q = std::clamp(n, 1, 8);
                if (c == 'o') st.octave = std::clamp(n, 0, 8);
                if (c == 'K') st.transpose = n;
                if (c == '_') st.key = n;
                continue;
            }
            if (c == '<' && !drums) {
                --st.octave;
                continue;
            }
            if (c == '>' && !drums) {
                ++st.octave;
                continue;
            }
            // '&' only marks the next note; Emit decides whether that note lengthens the previous
            // one or is struck with the previous notes held for their whole length.
            if (c == '&') {
                st.tie = true;
                continue;
            }
            // A rest or '^' takes the default length unless a length follows. '^' adds its length
            // to every note of the last note or chord, unless a rest came after it.
            if (c == 'r' || c == '^') {
                int64_t len = st.len;
                if (!ReadLength(src, &i, st, &len, line)) return false;
                if (c == '^' && !st.lastWasRest) {
                    for (size_t n : st.last) song_->notes[n].len += len;
                }
                if (c == 'r') st.lastWasRest = true;
                st.pos += len;
                continue;
            }
            // A chord tracks its own octave, so '<' and '>' inside it leave the track octave as it
            // was; its length is written after the ')'.
            if (c == '(' && !drums) {
                std::vector<int> pitches;
                int oct = st.octave;
                while (i < src.size() && src[i] != ')') {
                    const char d = src[i++];
                    if (d == '<')
                        --oct;
                    else if (d == '>')
                        ++oct;
                    else if (d >= 'a' && d <= 'g')
                        pitches.push_back(Pitch(d, src, &i, oct, st));
                    else if (d == '\n')
                        ++line;
                    else if (d != ' ' && d != '\t')
                        return Fail(line, std::string("'") + d + "' inside a chord");
                }
                if (i >= src.size()) return Fail(line, "'(' without ')'");
                ++i;
                int64_t len = st.len;
                if (!ReadLength(src, &i, st, &len, line)) return false;
                Emit(pitches, len, st);
                continue;
            }
            if (!drums && c >= 'a' && c <= 'g') {
                const int p = Pitch(c, src, &i, st.octave, st);
                int64_t len = st.len;
                if (!ReadLength(src, &i, st, &len, line)) return false;
                Emit({p}, len, st);
                continue;
            }
            // The letter's offset in kDrumLetters becomes the note's pitch, that is, its Drum
            // value.
            if (drums) {
                static const char kDrumLetters[] = "kshoxtu";
                const char* d = std::find(kDrumLetters, kDrumLetters + DrumCount, c);
                if (d != kDrumLetters + DrumCount) {
                    int64_t len = st.len;
                    if (!ReadLength(src, &i, st, &len, line)) return false;
                    Emit({static_cast<int>(d - kDrumLetters)}, len, st);
                    continue;
                }
            }
            return Fail(line, "track " + st.name + ": unexpected '" + std::string(1, c) + "'");
        }
        return true;
    }

    // Returns the index of the first voice with that name, or -1 when there is none.
    int FindVoice(const std::string& name) const {
        for (size_t v = 0; v < song_->voices.size(); ++v) {
            if (song_->voices[v].name == name) return static_cast<int>(v);
        }
        return -1;
    }

    bool Fail(int line, const std::string& what) {
        *error_ = "line " + std::to_string(line) + ": " + what;
        return false;
    }

 private:
    // Reads decimal digits starting at *i and moves past them; returns 0 when there are none.
    static int ReadInt(const std::string& s, size_t* i) {
        int n = 0;
        while (*i < s.size() && std::isdigit(static_cast<unsigned char>(s[*i])))
            n = n * 10 + (s[(*i)++] - '0');
        return n;
    }

    // Sets *len from an optional note value and any dots. A number n gives kWhole / n, so 8 gives
    // 192 ticks, and n must divide 1536: 5 is refused, 3 and 24 are accepted. A bare '.' starts
    // from the track's l length, and with neither, *len keeps the caller's value. Each dot adds
    // half of the previous addition: 4. is 384 + 192 = 576 and 4.. is 672.
    bool ReadLength(const std::string& s, size_t* i, const TrackState& st, int64_t* len, int line) {
        if (*i < s.size() && std::isdigit(static_cast<unsigned char>(s[*i]))) {
            const int n = ReadInt(s, i);
            if (n <= 0 || kWhole % n != 0)
                return Fail(line, "length " + std::to_string(n) + " is not a note value");
            *len = kWhole / n;
        } else if (*i < s.size() && s[*i] == '.') {
            *len = st.len;
        }
        int64_t add = *len / 2;
        while (*i < s.size() && s[*i] == '.') {
            *len += add;
            add /= 2;
            ++*i;
        }
        return true;
    }

    // The pitch is 12 * (octave + 1) plus the letter's step plus K and _, so a in octave 4 is 69
    // and c in octave 4 is 60. Each + or - that follows moves it one semitone.
    static int Pitch(char letter, const std::string& s, size_t* i, int octave, const TrackState& st) {
        static const int kSemis[] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
        int p = 12 * (octave + 1) + kSemis[letter - 'a'] + st.transpose + st.key;
        while (*i < s.size() && (s[*i] == '+' || s[*i] == '-')) p += s[(*i)++] == '+' ? 1 : -1;
        return p;
    }

    // Adds one note per pitch at st.pos, all with the same length, and records their indices in
    // st.last for a later '^' or '&'.
    void Emit(const std::vector<int>& pitches, int64_t len, TrackState& st) {
        // A tie to the same pitches lengthens the held notes instead of
        // striking them again.
        if (st.tie && !st.lastWasRest && st.last.size() == pitches.size()) {
            bool same = true;
            // Pitches are compared in order, so a chord tied to the same notes written in another
            // order is struck again.
            for (size_t k = 0; k < pitches.size(); ++k) same &= song_->notes[st.last[k]].pitch == pitches[k];
            if (same) {
                for (size_t n : st.last) song_->notes[n].len += len;
                st.pos += len;
                st.tie = false;
                return;
            }
        }
        // A tie to different pitches strikes the new notes but lets the earlier ones sound their
        // whole length (q 8), so no gap opens before the new ones.
        if (st.tie && !st.lastWasRest) {
            for (size_t n : st.last) song_->notes[n].q = 8;
        }
        st.tie = false;
        st.last.clear();
        for (int p : pitches) {
            Note n;
            n.start = st.pos;
            n.len = len;
            n.q = st.q;
            n.pitch = p;
            n.vel = st.vel / 10.0;
            n.voice = st.voice;
            n.track = st.index;
            // The index is taken before push_back, so it is the new note's position in
            // song_->notes.
            st.last.push_back(song_->notes.size());
            song_->notes.push_back(n);
        }
        st.lastWasRest = false;
        st.pos += len;
    }

    Song* song_;
    std::string* error_;
};

// Reads the key=value pairs after a voice name into *v. wave takes a Wave name, drums or fm; every
// other key is a number, found in kFields and stored through a pointer to member. The first bad
// pair fails with a message in *what.
bool ParseVoice(std::istringstream& ls, Voice* v, std::string* what) {
    std::string kv;
    while (ls >> kv) {
        const size_t eq = kv.find('=');
        if (eq == std::string::npos) {
            *what = "expected key=value, got '" + kv + "'";
            return false;
        }
        const std::string key = kv.substr(0, eq), val = kv.substr(eq + 1);
        if (key == "wave") {
            if (val == "drums") {
                v->drums = true;
            } else if (val == "fm") {
                v->fm = true;
                v->wave = Wave::Sine;
            } else if (!ParseWave(val, &v->wave)) {
                *what = "unknown wave '" + val + "'";
                return false;
            }
            continue;
        }
        static const struct {
            const char* name;
            double Voice::*field;
        } kFields[] = {
            {"duty", &Voice::duty},         {"a", &Voice::attack},        {"d", &Voice::decay},
            {"s", &Voice::sustain},         {"r", &Voice::release},       {"vol", &Voice::vol},
            {"pan", &Voice::pan},           {"vib", &Voice::vibDepth},    {"vibrate", &Voice::vibRate},
            {"vibdelay", &Voice::vibDelay}, {"detune", &Voice::detune},   {"lp", &Voice::lowpass},
            {"pwm", &Voice::pwmDepth},      {"pwmrate", &Voice::pwmRate}, {"ratio", &Voice::fmRatio},
            {"index", &Voice::fmIndex},     {"idecay", &Voice::fmDecay},  {"isus", &Voice::fmSustain}};
        bool known = false;
        for (const auto& f : kFields) {
            if (key == f.name) {
                char* end = nullptr;
                // The whole value must be a number: for vol=0.5x, strtod stops at the x and the
                // pair is refused.
                v->*(f.field) = std::strtod(val.c_str(), &end);
                if (end == val.c_str() || *end != '\0') {
                    *what = "bad number in '" + kv + "'";
                    return false;
                }
                known = true;
            }
        }
        if (!known) {
            *what = "unknown voice key '" + key + "'";
            return false;
        }
    }
    // Below about 3 ms a note's first edge clicks.
    v->attack = std::max(v->attack, 0.003);
    // The release and decay floors also keep Adsr from dividing by zero.
    v->release = std::max(v->release, 0.01);
    v->decay = std::max(v->decay, 0.001);
    return true;
}

// Parses the whole score into *song in two passes. First it groups lines into statements and reads
// the header ones. Then it runs each track's MML in file order, so a voice or def may come after
// the track that uses it. Fails at the first error, and *song may then hold partial data.
bool ParseSong(const std::string& text, Song* song, std::string* error) {
    // A statement starts at the left margin; indented lines continue it.
    struct Statement {
        std::string head, body;
        int line;
    };
    std::vector<Statement> stmts;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // Everything after '#' is a comment, even on a continuation line.
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        if (line.find_first_not_of(" \t\r") == std::string::npos) {
            // A blank line still adds a newline to the open statement, so line counting in Parser
            // stays in step with the file.
            if (!stmts.empty()) stmts.back().body += "\n";
            continue;
        }
        if (line[0] != ' ' && line[0] != '\t') {
            stmts.push_back({line, "", lineNo});
        } else {
            if (stmts.empty()) {
                *error = "line " + std::to_string(lineNo) + ": indented line before any statement";
                return false;
            }
            // Each continuation line is prefixed with the newline that getline removed, for the
            // same reason.
            stmts.back().body += "\n" + line;
        }
    }
    struct TrackSrc {
        std::string voice, mml;
        int line;
    };
    std::vector<TrackSrc> tracks;
    for (const Statement& s : stmts) {
        std::istringstream ls(s.head);
        std::string key;
        ls >> key;
        auto fail = [&](const std::string& what) {
            *error = "line " + std::to_string(s.line) + ": " + what;
            return false;
        };
        // The rest of the head line followed by the indented body; for a def or a track this is
        // the MML text.
        auto rest = [&]() {
            std::string r;
            std::getline(ls, r);
            return r + s.body;
        };
        // A body of only whitespace does not count as a continuation, so blank lines may follow
        // any statement.
        const bool continues = s.body.find_first_not_of(" \t\r\n") != std::string::npos;
        if (continues && key != "def" && key != "track")
            return fail("only def and track continue on indented lines");
        if (key == "tempo") {
            if (!(ls >> song->tempo) || song->tempo < 20 || song->tempo > 400) return fail("tempo 20..400");
        } else if (key == "meter") {
            if (!(ls >> song->meter) || song->meter < 1 || song->meter > 16) return fail("meter 1..16");
        } else if (key == "loop") {
            std::string v;
            ls >> v;
            if (v != "on" && v != "off") return fail("loop on or off");
            song->loop = v == "on";
        } else if (key == "tail") {
            if (!(ls >> song->tail) || song->tail < 0) return fail("tail needs seconds");
        } else if (key == "fadeout") {
            if (!(ls >> song->fadeOut) || song->fadeOut < 0) return fail("fadeout needs seconds");
        } else if (key == "level") {
            if (!(ls >> song->level)) return fail("level needs dBFS");
        } else if (key == "echo") {
            // The feedback limit keeps the echo repeats dying away.
            if (!(ls >> song->echoBeats >> song->echoFeedback >> song->echoMix) || song->echoFeedback >= 0.95)
                return fail("echo needs beats, feedback (< 0.95) and mix");
        } else if (key == "voice") {
            Voice v;
            std::string what;
            if (!(ls >> v.name)) return fail("voice needs a name");
            if (!ParseVoice(ls, &v, &what)) return fail(what);
            song->voices.push_back(v);
        } else if (key == "def") {
            std::string name;
            if (!(ls >> name)) return fail("def needs a name");
            // A later def with the same name replaces the earlier one.
            song->defs[name] = {rest(), s.line};
        } else if (key == "track") {
            TrackSrc t;
            if (!(ls >> t.voice)) return fail("track needs a voice");
            t.mml = rest();
            t.line = s.line;
            tracks.push_back(t);
        } else {
            return fail("unknown statement '" + key + "'");
        }
    }
    if (tracks.empty()) {
        *error = "no track";
        return false;
    }
    Parser parser(song, error);
    std::vector<int64_t> ends;
    // Each track starts from a fresh TrackState at tick 0; track numbers in messages count from 1.
    for (size_t t = 0; t < tracks.size(); ++t) {
        TrackState st;
        st.name = std::to_string(t + 1) + " (" + tracks[t].voice + ")";
        st.index = static_cast<int>(t);
        st.voice = parser.FindVoice(tracks[t].voice);
        if (st.voice < 0) return parser.Fail(tracks[t].line, "unknown voice " + tracks[t].voice);
        if (!parser.Run(tracks[t].mml, tracks[t].line, st, 0)) return false;
        ends.push_back(st.pos);
    }
    // tracks was checked to be non-empty, so max_element has an element to return.
    song->length = *std::max_element(ends.begin(), ends.end());
    // Tracks that end at different places are a slip of the pen: in a loop
    // they would drift apart on every repeat, so they are refused everywhere.
    {
        for (size_t t = 0; t < ends.size(); ++t) {
            if (ends[t] != song->length) {
                // Positions are reported in bars counted from 1 and may be fractional: with meter
                // 4, a track ending at tick 2304 ends at bar 2.5.
                const double bars = static_cast<double>(kWhole / 4 * song->meter);
                std::ostringstream m;
                m << "track " << t + 1 << " ends at bar " << ends[t] / bars + 1 << ", the longest at bar "
                  << song->length / bars + 1;
                *error = m.str();
                return false;
            }
        }
    }
    return true;
}

// Constant-power pan: pan -1 gives left 1 and right 0, and pan 0 gives about 0.707 on each side,
// so the summed power is the same across the field.
double Pan(double pan, bool right) {
    const double a = (std::clamp(pan, -1.0, 1.0) + 1.0) * kPi / 4.0;
    return right ? std::sin(a) : std::cos(a);
}

// Envelope level at time t of a note whose key is held for `gate` seconds.
double Adsr(const Voice& v, double t, double gate) {
    // While the key is held, the level rises linearly to 1 over attack, then falls exponentially
    // toward sustain with time constant decay.
    auto held = [&](double x) {
        if (x < v.attack) return x / v.attack;
        return v.sustain + (1.0 - v.sustain) * std::exp(-(x - v.attack) / v.decay);
    };
    if (t < gate) return held(t);
    // x is the fraction of the release already gone. The fall starts from the level reached at the
    // gate, so a note released during its attack has no jump.
    const double x = (t - gate) / v.release;
    if (x >= 1.0) return 0.0;
    // An exponential fall bent to reach zero exactly at the end of the release.
    static const double kE4 = std::exp(-4.0);
    // At x = 0.5 this is held(gate) * (e^-2 - e^-4) / (1 - e^-4), about 0.12 of the level at
    // release.
    return held(gate) * (std::exp(-4.0 * x) - kE4) / (1.0 - kE4);
}

// Mixes one melodic note into the left and right buffers from its start sample for the gated
// length plus the release; samples past the buffer end are dropped.
void RenderTone(const Voice& v, const Note& n, double secondsPerTick, std::vector<float>* l,
                std::vector<float>* r) {
    // The key is held for q eighths of the note: a quarter note at q 6 and tempo 120 is held 0.375
    // s.
    const double gate = n.len * n.q / 8.0 * secondsPerTick;
    const size_t start = static_cast<size_t>(std::llround(n.start * secondsPerTick * kRate));
    const size_t count = static_cast<size_t>((gate + v.release) * kRate) + 1;
    // Equal temperament with pitch 69 at 440 Hz, so pitch 81 gives 880 Hz.
    const double f0 = 440.0 * std::exp2((n.pitch - 69) / 12.0);
    const double gl = Pan(v.pan, false) * v.vol * n.vel, gr = Pan(v.pan, true) * v.vol * n.vel;
    // Frequency ratio of the second oscillator: detune 10 cents gives 2^(10/1200), about 1.0058.
    const double spread = std::exp2(v.detune / 1200.0);
    // The second oscillator starts at phase 0.37, so the pair does not begin in step.
    double ph1 = 0, ph2 = 0.37, phm = 0;
    Svf lp;
    for (size_t i = 0; i < count && start + i < l->size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        double f = f0;
        if (v.vibDepth > 0 && t > v.vibDelay) {
            // The vibrato fades in over a quarter second after its delay.
            const double depth = v.vibDepth * std::min(1.0, (t - v.vibDelay) / 0.25);
            // depth is in semitones, so vib 0.2 swings the pitch up to 0.2 semitones either way.
            f *= std::exp2(depth / 12.0 * std::sin(2 * kPi * v.vibRate * (t - v.vibDelay)));
        }
        double s;
        if (v.fm) {
            // The modulation index starts at fmIndex + fmSustain and falls toward fmSustain with
            // time constant fmDecay, so the attack is brighter than the held part.
            const double index = v.fmIndex * std::exp(-t / v.fmDecay) + v.fmSustain;
            s = std::sin(2 * kPi * ph1 + index * std::sin(2 * kPi * phm));
            phm += f * v.fmRatio / kRate;
            phm -= std::floor(phm);
        } else {
            const double duty =
                std::clamp(v.duty + v.pwmDepth * std::sin(2 * kPi * v.pwmRate * t), 0.05, 0.95);
            const double dt = f / kRate;
            s = Osc(v.wave, ph1, dt, duty);
            if (v.detune != 0) {
                s = 0.5 * (s + Osc(v.wave, ph2, dt * spread, duty));
                ph2 += dt * spread;
                ph2 -= std::floor(ph2);
            }
        }
        // Phases are kept in [0, 1) by dropping the whole part, as Osc expects.
        ph1 += f / kRate;
        ph1 -= std::floor(ph1);
        // The lowpass runs with q 0, which gives a damping of 2 in Svf.
        if (v.lowpass > 0) s = lp.Low(s, v.lowpass, 0.0);
        s *= Adsr(v, t, gate);
        (*l)[start + i] += static_cast<float>(s * gl);
        (*r)[start + i] += static_cast<float>(s * gr);
    }
}

// A small kit made from noise and falling sines; each hit has its own seed
// so that repeated bars sound alike on every build.
void RenderDrum(const Voice& v, const Note& n, double secondsPerTick, uint32_t seed, std::vector<float>* l,
                std::vector<float>* r) {
    const size_t start = static_cast<size_t>(std::llround(n.start * secondsPerTick * kRate));
    // Length in seconds and a pan offset added to the voice pan, both indexed by the Drum value
    // held in the note's pitch.
    static const double kLength[DrumCount] = {0.32, 0.22, 0.07, 0.35, 1.6, 0.3, 0.25};
    static const double kPan[DrumCount] = {0, 0.05, 0.3, 0.3, -0.25, -0.2, 0.2};
    const int kind = n.pitch;
    // Each hit renders for its fixed length, whatever the note length in the score.
    const size_t count = static_cast<size_t>(kLength[kind] * kRate);
    const double gain = v.vol * n.vel;
    const double gl = Pan(v.pan + kPan[kind], false) * gain, gr = Pan(v.pan + kPan[kind], true) * gain;
    Noise noise(seed);
    OnePoleHigh hp;
    Svf bp;
    double phase = 0;
    for (size_t i = 0; i < count && start + i < l->size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The last 10 ms fade to zero so that no hit ends on a step.
        const double end = std::min(1.0, (kLength[kind] - t) / 0.01);
        double s = 0;
        switch (kind) {
            case Kick: {
                // The kick falls from 148 Hz toward 48 Hz within a few tens of milliseconds, with
                // a 4 ms noise click on top.
                const double f = 48 + 100 * std::exp(-t / 0.035);
                phase += f / kRate;
                s = std::sin(2 * kPi * phase) * std::exp(-t / 0.11) * 1.2 +
                    noise.Next() * 0.25 * std::exp(-t / 0.004);
                break;
            }
            case Snare: {
                const double f = 185 + 40 * std::exp(-t / 0.02);
                phase += f / kRate;
                const double body = std::sin(2 * kPi * phase) * std::exp(-t / 0.045) * 0.55;
                // Dulled above 6 kHz so the backbeat does not hiss over the leads.
                const double rattle = bp.Low(hp.Run(noise.Next(), 900), 6000, 0.1) * std::exp(-t / 0.065);
                s = body + rattle * 0.8;
                break;
            }
            case Hat:
            case OpenHat: {
                // Both hats are noise high-passed at 7 kHz; only the decay differs: 18 ms closed
                // and 110 ms open.
                const double x = hp.Run(noise.Next(), 7000);
                s = x * std::exp(-t / (kind == Hat ? 0.018 : 0.11)) * 0.7;
                break;
            }
            case Crash: {
                const double x = hp.Run(noise.Next(), 4500);
                // A 2 ms ramp softens the crash's first edge.
                s = x * std::exp(-t / 0.45) * 0.5 * std::min(1.0, t / 0.002);
                break;
            }
            case LowTom:
            case HighTom: {
                const double base = kind == LowTom ? 95 : 150;
                // The tom falls from 1.6 times base to base: 152 to 95 Hz for the low tom and 240
                // to 150 Hz for the high tom.
                const double f = base + base * 0.6 * std::exp(-t / 0.05);
                phase += f / kRate;
                s = std::sin(2 * kPi * phase) * std::exp(-t / 0.12) +
                    bp.Low(noise.Next(), 1200, 0.3) * 0.2 * std::exp(-t / 0.02);
                break;
            }
        }
        s *= std::max(0.0, end);
        (*l)[start + i] += static_cast<float>(s * gl);
        (*r)[start + i] += static_cast<float>(s * gr);
    }
}

// Ping-pong echo with a dulled feedback path, so the repeats sit behind the
// dry voices.
void Echo(const Song& song, std::vector<float>* l, std::vector<float>* r) {
    // Does nothing unless both the echo beats and the mix are positive.
    if (song.echoBeats <= 0 || song.echoMix <= 0) return;
    // Delay in samples: 0.75 beats at tempo 120 is 0.375 s, or 16537 samples.
    const size_t d = static_cast<size_t>(song.echoBeats * 60.0 / song.tempo * kRate);
    std::vector<double> bl(d, 0.0), br(d, 0.0);
    double dullL = 0, dullR = 0;
    // Coefficient of a one-pole lowpass at about 3.5 kHz, used on the feedback path.
    const double k = 1.0 - std::exp(-2 * kPi * 3500.0 / kRate);
    size_t idx = 0;
    for (size_t i = 0; i < l->size(); ++i) {
        const double outL = bl[idx], outR = br[idx];
        dullL += k * (outR - dullL);
        dullR += k * (outL - dullR);
        // The left line takes the mono input plus the dulled right output, and the right line
        // takes only the dulled left output, so each repeat alternates sides.
        bl[idx] = 0.5 * ((*l)[i] + (*r)[i]) + dullL * song.echoFeedback;
        br[idx] = dullR * song.echoFeedback;
        (*l)[i] += static_cast<float>(outL * song.echoMix);
        (*r)[i] += static_cast<float>(outR * song.echoMix);
        if (++idx == d) idx = 0;
    }
}

}  // namespace

// Parses the score and writes one line per note in parse order: track number from 1, voice name,
// start and length in quarter notes, then the pitch number or, for drums, the kit letter.
bool ListNotes(const std::string& text, std::string* out, std::string* error) {
    Song song;
    if (!ParseSong(text, &song, error)) return false;
    std::ostringstream o;
    const double quarter = kWhole / 4.0;
    for (const Note& n : song.notes) {
        const Voice& v = song.voices[n.voice];
        o << n.track + 1 << ' ' << v.name << ' ' << n.start / quarter << ' ' << n.len / quarter << ' '
          << (v.drums ? std::string(1, "kshoxtu"[n.pitch]) : std::to_string(n.pitch)) << '\n';
    }
    *out = o.str();
    return true;
}

// Renders the whole score to interleaved stereo floats at kRate and fills *stats; fails on a parse
// error or a silent result.
bool RenderMusic(const std::string& text, std::vector<float>* stereo, MusicStats* stats, std::string* error) {
    Song song;
    if (!ParseSong(text, &song, error)) return false;
    // A quarter note lasts 60 / tempo seconds over 384 ticks, so at tempo 120 one tick is about
    // 1.3 ms.
    const double secondsPerTick = 60.0 / song.tempo / (kWhole / 4);
    const size_t body = static_cast<size_t>(std::llround(song.length * secondsPerTick * kRate));
    const size_t tail = static_cast<size_t>(song.tail * kRate);
    // The buffers run tail seconds past the last tick so that releases, drum hits and echoes can
    // ring out.
    std::vector<float> l(body + tail, 0.0f), r(body + tail, 0.0f);
    // Each drum hit takes the next value of a fixed LCG sequence, so the same score renders the
    // same noise every time.
    uint32_t seed = 12345;
    for (const Note& n : song.notes) {
        const Voice& v = song.voices[n.voice];
        if (v.drums) {
            RenderDrum(v, n, secondsPerTick, seed, &l, &r);
            seed = seed * 1664525u + 1013904223u;
        } else {
            RenderTone(v, n, secondsPerTick, &l, &r);
        }
    }
    Echo(song, &l, &r);
    if (song.loop) {
        // What rings past the end of a loop belongs to its next start: fold
        // it over, so that a restart continues the releases and echoes
        // instead of cutting them.
        for (size_t i = 0; i < tail && i < body; ++i) {
            l[i] += l[body + i];
            r[i] += r[body + i];
        }
        l.resize(body);
        r.resize(body);
    } else if (song.fadeOut > 0) {
        // The fade covers the last fadeOut seconds with a squared ramp, so the level falls fastest
        // at the start of the fade and slowly reaches zero.
        const size_t fade = std::min(l.size(), static_cast<size_t>(song.fadeOut * kRate));
        for (size_t i = 0; i < fade; ++i) {
            const float g = static_cast<float>(i) / static_cast<float>(fade);
            l[l.size() - 1 - i] *= g * g;
            r[r.size() - 1 - i] *= g * g;
        }
    }
    double sum = 0;
    for (size_t i = 0; i < l.size(); ++i) sum += double(l[i]) * l[i] + double(r[i]) * r[i];
    // RMS over both channels of the whole piece, taken before any level change.
    const double rms = std::sqrt(sum / (2.0 * l.size()));
    if (rms <= 0) {
        *error = "the piece is silent";
        return false;
    }
    // Every piece is brought to the same loudness; the rare peak that would
    // pass the ceiling is bent down softly rather than clipped.
    const double gain = std::pow(10.0, song.level / 20.0) / rms;
    // After gain, samples above 0.6 are bent along a tanh that approaches the ceiling of -2.2
    // dBFS, about 0.776, without reaching it; limited counts how many are bent.
    const double knee = 0.6, ceiling = std::pow(10.0, -2.2 / 20.0);
    size_t limited = 0;
    auto shape = [&](float x) {
        double y = x * gain;
        const double a = std::fabs(y);
        if (a > knee) {
            ++limited;
            y = std::copysign(knee + (ceiling - knee) * std::tanh((a - knee) / (ceiling - knee)), y);
        }
        return static_cast<float>(y);
    };
    stereo->resize(l.size() * 2);
    for (size_t i = 0; i < l.size(); ++i) {
        (*stereo)[2 * i] = shape(l[i]);
        (*stereo)[2 * i + 1] = shape(r[i]);
    }
    // Both ends meet silence within a few milliseconds, so the restart of a
    // loop or the end of the ending has no step in it.
    const size_t frames = l.size(), fade = std::min<size_t>(frames / 4, kRate / 250);
    // fade is 176 samples (4 ms), or a quarter of the piece if that is shorter; both ends are
    // ramped linearly up from zero.
    for (size_t i = 0; i < fade; ++i) {
        const float g = static_cast<float>(i) / static_cast<float>(fade);
        for (int c = 0; c < 2; ++c) {
            (*stereo)[2 * i + c] *= g;
            (*stereo)[2 * (frames - 1 - i) + c] *= g;
        }
    }
    // Stats are measured on the final output. rmsDb is a power ratio, hence 10 log10, and peakDb
    // is floored at 1e-9, so silence reads as -180 dB.
    double peak = 0, sum2 = 0;
    for (float s : *stereo) {
        peak = std::max(peak, static_cast<double>(std::fabs(s)));
        sum2 += double(s) * s;
    }
    stats->seconds = static_cast<double>(frames) / kRate;
    stats->rmsDb = 10 * std::log10(sum2 / stereo->size());
    stats->peakDb = 20 * std::log10(std::max(peak, 1e-9));
    stats->limitedPercent = 100.0 * limited / stereo->size();
    return true;
}

}  // namespace zqa

/*
 * Plays the game's sound files through SDL_mixer, or, in headless runs, only keeps time for them.
 * Audio opens on first need and stays open until CloseAudio clears both flags, so the next call
 * tries again. TMediaPlayer loads its file as music when channel is 1, or as a chunk that plays on
 * mixer channel 0. Open, Play, Stop and Close each append a line to the platform's media log,
 * naming the file without its data, program or working folder. Headless, a file is decoded once
 * only to learn its length, and Mode compares virtual clock time against that length.
 */
#include <SDL.h>
#include <SDL_mixer.h>

#include <map>

#include "platform/backend.h"
#include "platform/form.h"
#include "platform/os/os.h"
#include "platform/platform_internal.h"

namespace zq_platform {
namespace {

// Makes AudioOpen try only once; a failure is remembered until CloseAudio resets it.
bool gAudioTried = false;
bool gAudioOpen = false;
// Volumes set before audio opens wait here and are applied once AudioOpen succeeds.
int gMusicVolume = MIX_MAX_VOLUME, gSoundVolume = MIX_MAX_VOLUME;
std::string gDataDir;

// Turns backslashes into '/' and ends the folder in '/', so "C:\zq" becomes "C:/zq/", matching the
// form MediaPath gives paths for the prefix test.
std::string WithSlash(std::string d) {
    for (char& c : d)
        if (c == '\\') c = '/';
    if (!d.empty() && d.back() != '/') d.push_back('/');
    return d;
}

// Before the platform exists, media calls behave as headless.
bool Headless() { return !PlatformReady() || Platform().Headless(); }

}  // namespace

void SetDataDir(const std::string& dir) { gDataDir = dir; }

bool AudioOpen() {
    if (gAudioTried) return gAudioOpen;
    gAudioTried = true;
    // Headless runs open the silent driver only to decode the files and learn
    // their lengths; nothing is ever played on it.
    if (Headless()) {
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, HeadlessAudioDriver(), SDL_HINT_OVERRIDE);
        // SDL would turn Ctrl+C and SIGTERM into quit events, which a headless
        // run never reads: the signals keep their usual meaning instead.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    Mix_Init(MIX_INIT_MP3);
    // A failed device open also undoes the subsystem start; gAudioTried stays set, so later calls
    // return false at once.
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // Chunks use channel 0 only; sound volume applies to all channels.
    Mix_AllocateChannels(2);
    Mix_Volume(-1, gSoundVolume);
    Mix_VolumeMusic(gMusicVolume);
    gAudioOpen = true;
    return true;
}

void SetAudioVolumes(int music, int sound) {
    gMusicVolume = music;
    gSoundVolume = sound;
    if (gAudioOpen) {
        Mix_Volume(-1, gSoundVolume);
        Mix_VolumeMusic(gMusicVolume);
    }
}

void CloseAudio() {
    if (gAudioOpen) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    // Cleared even when nothing was open, so a failed AudioOpen can be retried.
    gAudioOpen = false;
    gAudioTried = false;
}

std::string MediaPath(const std::string& gamePath) {
    std::string p = gamePath;
    for (char& c : p)
        if (c == '\\') c = '/';
    return p;
}

// The first root that is a strict prefix is cut off: data folder "/srv/zq" and path
// "/srv/zq/se/a.wav" give "se/a.wav". A path under no root is logged whole.
std::string MediaLogName(const std::string& path) {
    const std::string p = MediaPath(path);
    std::vector<std::string> roots;
    if (!gDataDir.empty()) roots.push_back(WithSlash(gDataDir));
    if (char* base = SDL_GetBasePath()) {
        roots.push_back(WithSlash(base));
        SDL_free(base);
    }
    std::error_code ec;
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    if (!ec) roots.push_back(WithSlash(zq_os::Utf8Path(cwd)));
    for (const std::string& r : roots) {
        if (p.size() > r.size() && p.compare(0, r.size(), r) == 0) return p.substr(r.size());
    }
    return p;
}

}  // namespace zq_platform

using namespace zq_platform;

struct TMediaPlayer::Impl {
    bool open = false;
    std::string name;  // as logged
    Mix_Chunk* chunk = nullptr;
    Mix_Music* music = nullptr;
    // Headless: the sound plays in virtual time from startMs for lengthMs.
    int64_t lengthMs = 0;
    int64_t startMs = 0;
    // Set by Stop and used by Play to resume headless time.
    int64_t posMs = 0;  // where a stopped sound stands
    bool playing = false;
    bool paused = false;  // real playback stopped midway

    // Channel 0 is halted only while it holds this chunk, so another player's sound there keeps
    // playing.
    void Release() {
        if (chunk) {
            if (Mix_GetChunk(0) == chunk) Mix_HaltChannel(0);
            Mix_FreeChunk(chunk);
        }
        if (music) Mix_FreeMusic(music);  // halts it if it is the one playing
        chunk = nullptr;
        music = nullptr;
        open = playing = paused = false;
        posMs = 0;
    }
};

namespace {

void Log(const char* what, const std::string& name) {
    PlatformLog().mediaLog.push_back(std::string(what) + " " + name);
}

// Length in ms of a file, learnt once per path by decoding it.
bool HeadlessLength(const std::string& path, bool music, int64_t* ms) {
    // Failures are cached as -1 too, so a missing file is not decoded again; the cache is keyed by
    // path and lives for the whole run.
    static std::map<std::string, int64_t> lengths;
    auto it = lengths.find(path);
    if (it != lengths.end()) {
        *ms = it->second;
        return it->second >= 0;
    }
    int64_t len = -1;
    if (AudioOpen()) {
        if (music) {
            if (Mix_Music* m = Mix_LoadMUS(path.c_str())) {
                double d = Mix_MusicDuration(m);
                // Seconds round to the nearest millisecond: 2.3456 s gives 2346. A duration the
                // decoder cannot tell (0 or less) counts as 0 ms.
                len = d > 0 ? static_cast<int64_t>(d * 1000.0 + 0.5) : 0;
                Mix_FreeMusic(m);
            }
        } else if (Mix_Chunk* c = Mix_LoadWAV(path.c_str())) {
            int freq = 0, channels = 0;
            Uint16 format = 0;
            Mix_QuerySpec(&freq, &format, &channels);
            // The loaded chunk is in the device's format: 44100 Hz, 2 channels, 16 bits give
            // 176400 bytes per second, so a 352800-byte chunk lasts 2000 ms.
            const int64_t bytesPerSecond =
                static_cast<int64_t>(freq) * channels * (SDL_AUDIO_BITSIZE(format) / 8);
            len = bytesPerSecond > 0 ? static_cast<int64_t>(c->alen) * 1000 / bytesPerSecond : 0;
            Mix_FreeChunk(c);
        }
    }
    lengths[path] = len;
    *ms = len;
    return len >= 0;
}

}  // namespace

TMediaPlayer::TMediaPlayer() : impl_(std::make_unique<Impl>()) {}

TMediaPlayer::~TMediaPlayer() { impl_->Release(); }

bool TMediaPlayer::Open() {
    impl_->Release();
    const std::string path = MediaPath(FileName);
    impl_->name = MediaLogName(FileName);
    // Channel 1 selects music; any other value loads a chunk.
    const bool music = channel == 1;
    FetchLateFile(path);
    bool ok = false;
    if (Headless()) {
        ok = HeadlessLength(path, music, &impl_->lengthMs);
    } else if (AudioOpen()) {
        if (music)
            impl_->music = Mix_LoadMUS(path.c_str());
        else
            impl_->chunk = Mix_LoadWAV(path.c_str());
        ok = impl_->music || impl_->chunk;
    }
    if (!ok) {
        Log("open-failed", impl_->name);
        return false;
    }
    impl_->open = true;
    Log("open", impl_->name);
    return true;
}

bool TMediaPlayer::Play() {
    Impl& m = *impl_;
    if (!m.open) {
        Log("play-failed", FileName.empty() ? std::string("(none)") : MediaLogName(FileName));
        return false;
    }
    // A sound already playing is logged but not restarted.
    if (Mode() == TMPMode::Playing) {
        Log("play", m.name);
        return true;
    }
    if (Headless()) {
        // A sound that ran out stands at its end, and so starts again from
        // the beginning; one that was stopped midway goes on where it was.
        if (m.playing) m.posMs = m.lengthMs;
        if (m.posMs >= m.lengthMs) m.posMs = 0;
        // The start is set back by the time already played: posMs 500 at clock 3000 gives startMs
        // 2500, so Mode counts the earlier part too.
        m.startMs = ClockMs() - m.posMs;
        m.playing = true;
    } else if (m.chunk) {
        // Resumes only if channel 0 still holds this chunk; otherwise the chunk plays again from
        // its start.
        if (m.paused && Mix_GetChunk(0) == m.chunk) {
            Mix_Resume(0);
        } else if (Mix_PlayChannel(0, m.chunk, 0) < 0) {
            Log("play-failed", m.name);
            return false;
        }
        m.playing = true;
    } else if (m.music) {
        if (m.paused && Mix_PausedMusic()) {
            Mix_ResumeMusic();
        } else if (Mix_PlayMusic(m.music, 0) != 0) {
            Log("play-failed", m.name);
            return false;
        }
        m.playing = true;
    }
    // Cleared on every path that succeeds, so a later Play starts afresh rather than resuming.
    m.paused = false;
    Log("play", m.name);
    return true;
}

bool TMediaPlayer::Stop() {
    Impl& m = *impl_;
    if (!m.open) {
        Log("stop-failed", FileName.empty() ? std::string("(none)") : MediaLogName(FileName));
        return false;
    }
    if (Headless()) {
        // The position is capped at the length: startMs 2500, clock 4000 and length 1000 give
        // posMs 1000, so the next Play starts from 0.
        if (m.playing) m.posMs = std::min(ClockMs() - m.startMs, m.lengthMs);
    } else if (Mode() == TMPMode::Playing) {
        if (m.chunk) Mix_Pause(0);
        if (m.music) Mix_PauseMusic();
        m.paused = true;
    }
    m.playing = false;
    Log("stop", m.name);
    return true;
}

bool TMediaPlayer::Close() {
    Impl& m = *impl_;
    if (!m.open) {
        Log("close-failed", FileName.empty() ? std::string("(none)") : MediaLogName(FileName));
        return false;
    }
    Log("close", m.name);
    m.Release();
    return true;
}

TMPMode TMediaPlayer::Mode() const {
    const Impl& m = *impl_;
    if (!m.open) return TMPMode::NotReady;
    if (!m.playing) return TMPMode::Stopped;
    // Reaching the length ends the sound without clearing playing, which Play reads as having run
    // to its end.
    if (Headless()) return ClockMs() - m.startMs < m.lengthMs ? TMPMode::Playing : TMPMode::Stopped;
    if (m.chunk)
        return Mix_Playing(0) && !Mix_Paused(0) && Mix_GetChunk(0) == m.chunk ? TMPMode::Playing
                                                                              : TMPMode::Stopped;
    return Mix_PlayingMusic() && !Mix_PausedMusic() ? TMPMode::Playing : TMPMode::Stopped;
}

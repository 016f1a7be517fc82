#pragma once
// Music made inside a test: a drum loop (a kick on every beat, a snare on two
// and four, hats on the off-beats; or a rock backbeat) at a tempo that may
// change, silence and noise, written as a real file through libsndfile or our
// own MP3 encoder.

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "importer/mp3.h"

namespace testsupport {

inline constexpr int kSynthRate = 44100;

struct SynthSong {
    std::vector<float> mono;
    std::vector<double> hits;  // every drum hit, seconds
    std::vector<double> beats;
};

enum class DrumPattern {
    FourOnTheFloor,  // kick on every beat, snare over it on two and four, off-beat hats
    Backbeat,        // kick on one and three, snare alone on two and four, hats on every eighth
};

// `bpmAt(t)` gives the tempo at second t; the first beat sounds at 0.5 s.
inline SynthSong DrumLoop(double seconds, const std::function<double(double)>& bpmAt,
                          DrumPattern pattern = DrumPattern::FourOnTheFloor) {
    SynthSong song;
    song.mono.assign(static_cast<size_t>(seconds * kSynthRate), 0.0f);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-1, 1);
    // A faint floor, as every recording has: digital silence between hits is not music.
    for (float& s : song.mono) s = 0.001f * noise(random);
    auto add = [&](double t, double freq, float amp, double decay, bool noisy) {
        const size_t at = static_cast<size_t>(t * kSynthRate);
        // Long enough to fade out: a hit cut short would click, an onset of its own.
        const size_t length = static_cast<size_t>(8 * decay * kSynthRate);
        for (size_t j = 0; j < length && at + j < song.mono.size(); ++j) {
            const double u = static_cast<double>(j) / kSynthRate;
            const float body =
                noisy ? noise(random) : static_cast<float>(std::sin(2 * M_PI * freq * u));
            song.mono[at + j] += amp * static_cast<float>(std::exp(-u / decay)) * body;
        }
        song.hits.push_back(t);
    };
    int beat = 0;
    for (double t = 0.5; t < seconds - 0.5; ++beat) {
        const double period = 60 / bpmAt(t);
        song.beats.push_back(t);
        if (pattern == DrumPattern::Backbeat) {
            if (beat % 2 == 0)
                add(t, 60, 0.8f, 0.05, false);  // kick
            else
                add(t, 200, 0.5f, 0.04, true);  // snare
            add(t, 0, 0.12f, 0.01, true);       // hats
            add(t + period / 2, 0, 0.12f, 0.01, true);
        } else {
            add(t, 60, 0.8f, 0.05, false);                             // kick
            if (beat % 2 == 1) add(t + 0.002, 200, 0.4f, 0.03, true);  // snare
            add(t + period / 2, 0, 0.15f, 0.01, true);                 // hat on the off-beat
        }
        t += period;
    }
    std::sort(song.hits.begin(), song.hits.end());
    for (float& s : song.mono) s = std::clamp(s, -0.95f, 0.95f);
    return song;
}

inline std::vector<float> Noise(double seconds, float amp) {
    std::mt19937 random(3);
    std::uniform_real_distribution<float> noise(-amp, amp);
    std::vector<float> out(static_cast<size_t>(seconds * kSynthRate));
    for (float& s : out) s = noise(random);
    return out;
}

// Writes mono samples as `path`, its extension choosing the format (.wav, .flac, .ogg, .mp3).
inline bool WriteSong(const std::filesystem::path& path, const std::vector<float>& mono,
                      const std::string& title = {}) {
    const std::string ext = path.extension().string();
    if (ext == ".mp3") {
        std::vector<int16_t> stereo;
        for (float s : mono) {
            const auto v = static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767));
            stereo.push_back(v);
            stereo.push_back(v);
        }
        const std::vector<uint8_t> bytes = tempolane::importer::EncodeMp3(stereo, kSynthRate, 192);
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return false;
        const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        return std::fclose(f) == 0 && ok && !bytes.empty();
    }
    SF_INFO info{};
    info.samplerate = kSynthRate;
    info.channels = 1;
    info.format = ext == ".flac"  ? SF_FORMAT_FLAC | SF_FORMAT_PCM_16
                  : ext == ".ogg" ? SF_FORMAT_OGG | SF_FORMAT_VORBIS
                                  : SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    if (!title.empty()) sf_set_string(f, SF_STR_TITLE, title.c_str());
    const sf_count_t n = static_cast<sf_count_t>(mono.size());
    const bool ok = sf_writef_float(f, mono.data(), n) == n;
    return sf_close(f) == 0 && ok;
}

}  // namespace testsupport

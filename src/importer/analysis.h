#pragma once
// What a song's audio says about its rhythm, measured with libaubio: the beats
// as a tracker follows them (a live recording drifts, so every beat is kept),
// the onsets with their strength, and a loudness curve for its sections.

#include <string>
#include <vector>

namespace tempolane::importer {

struct Onset {
    double time = 0;     // seconds of song time
    float strength = 0;  // the onset detector's descriptor at the onset
};

struct SongAnalysis {
    double bpm = 0;  // from the median beat interval
    // Seconds, rising, at the level the music is played at (a tracker may lock
    // on to twice or half of it), each on its onset where one is near.
    std::vector<double> beats;
    std::vector<Onset> onsets;    // rising
    double hopSeconds = 0;        // spacing of `loudness`
    std::vector<float> loudness;  // dBFS of each hop
    double meanDb = -200;         // over the whole song
    double seconds = 0;
    // How steady the beat is: the share of beat intervals within 8 % of the
    // intervals around them; and the share of tracked beats that fall on an onset.
    double steadiness = 0;
    double onsetBeats = 0;
    std::string error;  // why the audio could not be analysed at all
};

// Mono samples at `rate` Hz.
SongAnalysis Analyse(const std::vector<float>& mono, int rate);

// The onset nearest `t` within `reach` seconds, or null.
const Onset* NearestOnset(const std::vector<Onset>& onsets, double t, double reach);
// Tracked beats moved onto the onsets within 60 ms of them.
std::vector<double> OnOnsets(const std::vector<double>& tracked, const std::vector<Onset>& onsets);

// Why a song cannot be played to its beat, or empty when it can.
std::string RhythmProblem(const SongAnalysis& analysis);

}  // namespace tempolane::importer

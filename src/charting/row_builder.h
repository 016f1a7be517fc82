#pragma once
// Chart rows from a song's onsets: every row sits on an onset that lies on the
// beat grid, as many per bar as the section's energy asks, and the difficulty
// decides how dense the rows are and what they hold. The shipped songs feed it
// the notes they compose; an imported song feeds it the onsets its audio shows.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "charting/chart.h"

namespace tempolane::charting {

enum class SectionKind { Intro, Verse, Build, Drop, Break, Outro };

// What sounds at an onset; strong parts make a row on it more wanted.
enum OnsetPart : unsigned {
    kKick = 1,
    kSnare = 2,
    kHat = 4,
    kCrash = 8,
    kLead = 16,
    kTonal = 32,
    kArp = 64,
    // The pulse of a bar whose onsets the beat grid misses (a tracker that
    // slipped): a row is wanted there like one on a beat.
    kPulse = 128
};

struct RowSection {
    SectionKind kind = SectionKind::Intro;
    int index = 0;     // among the sections of its kind
    int firstBar = 0;  // bar of the grid it starts at
    int bars = 0;
    double start = 0;  // seconds, on a downbeat
    double end = 0;
    bool arpeggio = false;  // its rows zig-zag between near and far lanes
};

// Where the beats are. A steady song has one period from its first downbeat;
// a song whose tempo moves lists every beat (downbeats every fourth from the
// first), and onsets within `snapSeconds` of a sixteenth count as on it.
struct BeatGrid {
    double firstBeat = 0;  // seconds of the first downbeat
    double beat = 0.5;     // seconds per beat (mean, for a listed grid)
    std::vector<double> beats;
    double snapSeconds = 0;

    struct BarSpan {
        double from = 0, to = 0, seconds = 0;
    };
    // Beats since the first downbeat, fractional.
    double Position(double t) const;
    // Bar `bar` of section `s`, counted from its start.
    BarSpan Bar(const RowSection& s, int bar) const;
    // Bars since `s` started, fractional.
    double BarsInto(const RowSection& s, double t) const;
};

struct RowSource {
    BeatGrid grid;
    std::vector<RowSection> sections;      // in time order
    std::map<long long, unsigned> onsets;  // by millisecond of song time: OnsetPart bits
    double length = 0;                     // seconds of audio
};

// Rows per second a difficulty aims for in a drop; the other sections scale from it.
double DropRowsPerSecond(const std::string& difficulty);

// "easy": single notes with coins beside them and the first moving notes;
// "hard": chords of two and three, traps; "crazy": denser still, more chords
// and traps. Colour gates open the sections. Every row is checked against the
// car's reach under every road curve as it is placed, so the chart is
// clearable with a full combo.
Chart BuildRows(const RowSource& source, const std::string& difficulty, uint64_t seed);

}  // namespace tempolane::charting

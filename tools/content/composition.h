#pragma once
// A composed song: its sections and every note the arrangement plays, with
// times in seconds of song time (sample-exact at the render rate). The chart
// is derived from these notes, so chart entries sit on real onsets.

#include <vector>

#include "catalog.h"
#include "charting/row_builder.h"

namespace tempolane::content {

inline constexpr int kSampleRate = 44100;
// Silence before the first downbeat, so the first onset can be measured.
inline constexpr double kLeadIn = 0.5;

// Riser: a noise sweep rising through a build, as long as the build.
enum class Part { Kick, Snare, Hat, OpenHat, Crash, Bass, Pad, Lead, Arp, Riser };
using charting::SectionKind;

struct Note {
    double time = 0;    // onset, seconds
    double length = 0;  // seconds the note is held
    Part part = Part::Kick;
    int pitch = 0;  // MIDI note (tuned parts)
    float velocity = 1;
    int variant = 0;  // which of the drop's two takes it belongs to (0 elsewhere)
};

struct Section {
    SectionKind kind = SectionKind::Intro;
    int index = 0;  // among the sections of its kind
    int firstBar = 0;
    int bars = 0;
    double start = 0;  // seconds
    double end = 0;
};

struct Composition {
    SongPlan plan;
    double bpm = 120;
    double beat = 0.5;  // seconds per beat
    double length = 0;  // seconds of audio, tail included
    std::vector<Section> sections;
    std::vector<Note> notes;  // sorted by time

    double BarStart(int bar) const { return kLeadIn + bar * 4 * beat; }
    const Section& SectionAt(double time) const;
};

Composition Compose(const SongPlan& plan);

// Rounds a time to the render's sample grid.
double SnapToSample(double seconds);

}  // namespace tempolane::content

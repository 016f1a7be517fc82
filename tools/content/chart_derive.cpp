/*
 * Turns a composition into the input of the row builder: each note becomes an onset in whole
 * milliseconds with a mask of parts, and each section carries its bounds and whether an arpeggio
 * plays in it. BuildRows makes the chart from that.
 */
#include "chart_derive.h"

#include <algorithm>
#include <cmath>

#include "charting/row_builder.h"

namespace tempolane::content {

namespace {

unsigned PartsOf(Part p) {
    using namespace charting;
    switch (p) {
        case Part::Kick:
            return kKick;
        case Part::Snare:
            return kSnare;
        case Part::Hat:
        case Part::OpenHat:
            return kHat;
        case Part::Crash:
            return kCrash;
        case Part::Lead:
            return kLead;
        case Part::Arp:
            return kTonal | kArp;
        default:
            return kTonal;
    }
}

bool HasArpeggio(const Composition& song, const Section& s) {
    return std::any_of(song.notes.begin(), song.notes.end(), [&](const Note& n) {
        return n.part == Part::Arp && n.time >= s.start && n.time < s.end;
    });
}

}  // namespace

charting::Chart DeriveChart(const Composition& song, const std::string& difficulty, uint64_t seed) {
    charting::RowSource source;
    source.grid.firstBeat = kLeadIn;
    source.grid.beat = song.beat;
    source.length = song.length;
    // Notes that round to the same millisecond share one entry with their bits OR-ed, so a kick
    // and a snare at 1.5 s give kKick | kSnare at 1500.
    for (const Note& n : song.notes) source.onsets[std::llround(n.time * 1000)] |= PartsOf(n.part);
    for (const Section& s : song.sections)
        source.sections.push_back(
            {s.kind, s.index, s.firstBar, s.bars, s.start, s.end, HasArpeggio(song, s)});
    return charting::BuildRows(source, difficulty, seed);
}

}  // namespace tempolane::content

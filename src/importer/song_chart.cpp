#include "importer/song_chart.h"

#include <algorithm>
#include <cmath>

namespace tempolane::importer {

namespace {

using charting::RowSection;
using charting::SectionKind;

// Onsets this close to a sixteenth of the grid count as on it.
constexpr double kSnap = 0.03;
constexpr int kSectionBars = 8;
constexpr double kMinRowsPerSecond = 0.3;

// Of the four ways to count bars, the one whose first beats are the strongest.
size_t DownbeatPhase(const std::vector<double>& beats, const SongAnalysis& a) {
    double best = -1;
    size_t phase = 0;
    for (size_t p = 0; p < 4 && p < beats.size(); ++p) {
        double sum = 0;
        for (size_t i = p; i < beats.size(); i += 4)
            if (const Onset* o = NearestOnset(a.onsets, beats[i], kSnap)) sum += o->strength;
        if (sum > best) best = sum, phase = p;
    }
    return phase;
}

double BarDb(const SongAnalysis& a, double from, double to) {
    const size_t begin = static_cast<size_t>(std::max(0.0, from / a.hopSeconds));
    const size_t end = std::min(a.loudness.size(), static_cast<size_t>(to / a.hopSeconds));
    double power = 0;
    for (size_t i = begin; i < end; ++i) power += std::pow(10.0, a.loudness[i] / 10.0);
    return end > begin ? 10 * std::log10(std::max(power / (end - begin), 1e-20)) : -200;
}

SectionKind KindOf(double level, bool first, bool last, bool beforeLoud) {
    if (level >= -3) return SectionKind::Drop;
    if (beforeLoud) return SectionKind::Build;
    if (level < -10)
        return first ? SectionKind::Intro : last ? SectionKind::Outro : SectionKind::Break;
    return first ? SectionKind::Intro : SectionKind::Verse;
}

std::vector<RowSection> Sections(const charting::BeatGrid& grid, const SongAnalysis& a) {
    const int bars = static_cast<int>(grid.beats.size() / 4);
    std::vector<double> levels;
    for (int b = 0; b < bars; ++b)
        levels.push_back(BarDb(a, grid.beats[4 * b], grid.beats[4 * b + 3] + grid.beat));
    std::vector<double> sorted = levels;
    std::sort(sorted.begin(), sorted.end());
    const double loud = sorted.empty() ? 0 : sorted[sorted.size() * 85 / 100];
    const int groups = (bars + kSectionBars - 1) / kSectionBars;
    std::vector<double> groupLevel(groups, 0);
    for (int g = 0; g < groups; ++g) {
        int n = 0;
        for (int b = g * kSectionBars; b < std::min(bars, (g + 1) * kSectionBars); ++b)
            groupLevel[g] += levels[b], ++n;
        groupLevel[g] = groupLevel[g] / std::max(1, n) - loud;
    }
    std::vector<RowSection> out;
    int counts[6] = {};
    for (int g = 0; g < groups; ++g) {
        const bool beforeLoud = g + 1 < groups && groupLevel[g + 1] >= -3 && groupLevel[g] < -3;
        const SectionKind kind = KindOf(groupLevel[g], g == 0, g + 1 == groups, beforeLoud);
        const int firstBar = g * kSectionBars;
        const int length = std::min(bars, firstBar + kSectionBars) - firstBar;
        if (!out.empty() && out.back().kind == kind) {
            out.back().bars += length;
            continue;
        }
        RowSection s;
        s.kind = kind;
        s.index = counts[static_cast<int>(kind)]++;
        s.firstBar = firstBar;
        s.bars = length;
        s.start = std::llround(grid.beats[4 * firstBar] * 1000) / 1000.0;
        out.push_back(s);
    }
    for (size_t i = 0; i < out.size(); ++i)
        out[i].end = i + 1 < out.size() ? out[i + 1].start : a.seconds;
    return out;
}

// A bar where nothing falls on a beat (a held chord, a quiet break, a tracker
// that slipped half a beat) still has its pulse, so that no stretch is left
// empty at any difficulty: the strongest onset of each half bar, or without
// any, the bar's first and third beats.
void AddPulses(charting::RowSource& source, const SongAnalysis& a) {
    const std::vector<double>& beats = source.grid.beats;
    for (size_t b = 0; b + 3 < beats.size(); b += 4) {
        const double end = b + 4 < beats.size() ? beats[b + 4] : beats[b + 3] + source.grid.beat;
        bool onBeat = false;
        for (auto it = source.onsets.lower_bound(std::llround(beats[b] * 1000));
             it != source.onsets.end() && it->first < std::llround(end * 1000) && !onBeat; ++it) {
            const double position = source.grid.Position(it->first / 1000.0);
            onBeat = std::fabs(position - std::round(position)) < 1e-9;
        }
        if (onBeat) continue;
        for (const auto& [from, to] :
             {std::pair{beats[b], beats[b + 2]}, std::pair{beats[b + 2], end}}) {
            const Onset* strongest = nullptr;
            for (const Onset& o : a.onsets)
                if (o.time >= from && o.time < to &&
                    (!strongest || o.strength > strongest->strength))
                    strongest = &o;
            const double t = strongest ? strongest->time : from;
            source.onsets[std::llround(t * 1000)] |=
                strongest ? charting::kPulse : charting::kTonal;
        }
    }
}

// A colour from hue (degrees), saturation and value (0..1).
charting::Rgb Hsv(double hue, double saturation, double value) {
    const double h = std::fmod(std::fmod(hue, 360) + 360, 360) / 60;
    const double c = value * saturation, x = c * (1 - std::fabs(std::fmod(h, 2) - 1));
    // The hue's sixth of the circle decides which channel has the chroma and which the rest.
    const double sectors[6][3] = {{c, x, 0}, {x, c, 0}, {0, c, x}, {0, x, c}, {x, 0, c}, {c, 0, x}};
    const double* rgb = sectors[std::min(5, static_cast<int>(h))];
    auto byte = [m = value - c](double u) {
        return static_cast<uint8_t>(std::lround((u + m) * 255));
    };
    return {byte(rgb[0]), byte(rgb[1]), byte(rgb[2])};
}

}  // namespace

charting::RowSource RowSourceOf(const SongAnalysis& a) {
    charting::RowSource source;
    std::vector<double> beats = a.beats;
    beats.erase(beats.begin(), beats.begin() + static_cast<long>(DownbeatPhase(beats, a)));
    source.length = a.seconds;
    if (beats.size() < 8) return source;
    source.grid.beats = beats;
    source.grid.firstBeat = beats.front();
    source.grid.beat = 60 / a.bpm;
    source.grid.snapSeconds = kSnap;
    source.sections = Sections(source.grid, a);
    // Strong onsets count as the drums' hits, the rest as tonal ones.
    std::vector<float> strengths;
    for (const Onset& o : a.onsets) strengths.push_back(o.strength);
    std::sort(strengths.begin(), strengths.end());
    const float strong = strengths.empty() ? 0 : strengths[strengths.size() / 2];
    for (const Onset& o : a.onsets)
        source.onsets[std::llround(o.time * 1000)] |=
            o.strength >= strong ? charting::kKick : charting::kTonal;
    AddPulses(source, a);
    return source;
}

SongChart MakeChart(const SongAnalysis& analysis, const std::string& difficulty, uint64_t seed) {
    SongChart out;
    const charting::RowSource source = RowSourceOf(analysis);
    out.firstBeatMs = std::llround(source.grid.firstBeat * 1000);
    out.chart = charting::BuildRows(source, difficulty, seed);
    out.report = charting::CheckChart(out.chart);
    // A level of a few rows is no level: the onsets did not sit on the beat.
    if (out.chart.infoList.size() < analysis.seconds * kMinRowsPerSecond)
        out.report.errors.push_back({-1, "too few of its onsets sit on its beat for a level"});
    return out;
}

charting::CoverLook CoverFor(const SongAnalysis& a, uint64_t seed) {
    // Fast songs lean to red and orange, slow ones to blue and violet; the seed varies it.
    const double warmth = std::clamp((a.bpm - 70) / 110, 0.0, 1.0);
    const double hue = 250 - 230 * warmth + static_cast<double>(seed % 40) - 20;
    const double energy = std::clamp((a.meanDb + 30) / 20, 0.0, 1.0);
    charting::CoverLook look;
    look.top = Hsv(hue, 0.65, 0.35 + 0.3 * energy);
    look.bottom = Hsv(hue + 35, 0.8, 0.12);
    look.accent = Hsv(hue + 160, 0.45, 0.9 + 0.1 * energy);
    look.motif = static_cast<charting::Motif>((seed >> 8) % charting::kMotifCount);
    look.seed = seed;
    return look;
}

}  // namespace tempolane::importer

#pragma once
// Figures of a rendered or decoded song that the pipeline holds itself to:
// loudness, true peak, how much louder the drops are than the verses, how
// much a 300 Hz high-pass costs (a phone speaker plays little below it), and
// the one-bar onset pattern of a section, to tell grooves apart.

#include <vector>

#include "composition.h"
#include "loudness.h"

namespace tempolane::content {

inline constexpr double kMinDropOverVerseDb = 3;
inline constexpr double kMaxHighPassLossLu = 3;
inline constexpr int kPatternBins = 32;  // per bar

struct SongFigures {
    double lufs = 0;
    double truePeakDb = 0;
    double dropOverVerseDb = 0;
    double highPassLossLu = 0;  // loudness lost through a 300 Hz high-pass
};

SongFigures MeasureSong(const Composition& song, const StereoSamples& audio);
// Why the figures miss the mark, or empty when they do not.
std::string FiguresProblem(const SongFigures& figures);
std::string FormatFigures(const SongFigures& figures);

// Onset strength (rises of band energies) folded onto one bar, averaged over
// the bars of `section`.
std::vector<double> OnsetPattern(const Composition& song, const Section& section,
                                 const StereoSamples& audio);
double Correlation(const std::vector<double>& a, const std::vector<double>& b);

// The sections of one kind, in order.
std::vector<Section> SectionsOf(const Composition& song, SectionKind kind);

}  // namespace tempolane::content

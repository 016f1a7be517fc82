#pragma once
// A level from a song's analysis: the beat grid the tracker followed, sections
// from its loudness, rows by the shipped songs' rules (charting/row_builder.h),
// checked by the same checker, and a cover in the shipped songs' style.

#include <cstdint>
#include <string>

#include "charting/chart.h"
#include "charting/chart_check.h"
#include "charting/cover.h"
#include "charting/row_builder.h"
#include "importer/analysis.h"

namespace tempolane::importer {

// The rows' input: downbeats where the strongest onsets fall, sections from
// the loudness of each bar (quiet, building, loud).
charting::RowSource RowSourceOf(const SongAnalysis& analysis);

struct SongChart {
    charting::Chart chart;
    charting::ChartReport report;  // errors: the chart must not be saved
    double firstBeatMs = 0;
};
SongChart MakeChart(const SongAnalysis& analysis, const std::string& difficulty, uint64_t seed);

// A palette seeded by the audio, warmer for a faster song and brighter for a louder one.
charting::CoverLook CoverFor(const SongAnalysis& analysis, uint64_t seed);

}  // namespace tempolane::importer

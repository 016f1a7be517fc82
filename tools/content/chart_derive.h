#pragma once
// Charts derived from a composition: every row sits on an onset the
// arrangement really plays, the density follows the song's energy, and the
// difficulty decides how dense the rows are and what they hold.

#include <string>

#include "chart.h"
#include "composition.h"

namespace tempolane::content {

// Rows per second a difficulty aims for in a drop; the other sections scale from it.
double DropRowsPerSecond(const std::string& difficulty);

// "easy": single notes with coins beside them and the first moving notes;
// "hard": chords of two and three, traps; "crazy": denser still, more chords
// and traps. Colour gates open the sections. Every row is checked against the
// car's reach under every road curve as it is placed, so the chart is
// clearable with a full combo.
Chart DeriveChart(const Composition& song, const std::string& difficulty, uint64_t seed);

}  // namespace tempolane::content

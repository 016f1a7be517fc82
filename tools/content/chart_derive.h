#pragma once
// Charts derived from a composition: the rows sit on the onsets the
// arrangement really plays (charting/row_builder.h holds the rules).

#include <string>

#include "charting/chart.h"
#include "composition.h"

namespace tempolane::content {

// "easy", "hard" or "crazy".
charting::Chart DeriveChart(const Composition& song, const std::string& difficulty, uint64_t seed);

}  // namespace tempolane::content

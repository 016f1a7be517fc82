#pragma once
// Charts derived from a composition: every row sits on an onset the
// arrangement really plays, and the difficulty decides how many rows there
// are and what they hold.

#include <string>

#include "chart.h"
#include "composition.h"

namespace tempolane::content {

// "easy": mostly single notes on strong beats; "hard": every beat, rows of two
// or three, moving notes, coins and traps; "crazy": fast runs on the lead and
// more traps. Colour gates open the sections. The result passes the checker:
// rows it would find unplayable are simplified to one note.
Chart DeriveChart(const Composition& song, const std::string& difficulty, uint64_t seed);

}  // namespace tempolane::content

#pragma once
// What a chart entry's key text asks for, decoded in one place: the level's
// placement, its count of what a result weighs and the chart tools all read
// the kind from here instead of comparing texts.

#include <optional>
#include <string_view>

namespace tempolane {

enum class ChartKey {
    Key,    // "Key": a note
    Move,   // "Move": a note that slides sideways
    Coin,   // "Coin"
    Trap,   // "Trap": an obstacle, placed after the row's other objects
    None,   // "None": an empty slot, half a step of the row's width
    Gate,   // any text containing "Change": a colour gate at the row's centre
    Other,  // anything else: a step of the row, but nothing is placed
};

ChartKey ChartKeyOf(std::string_view pressKey);

// Half a row step for "None", nothing for "Trap", a whole step for the rest:
// what an entry adds to its row's width and moves the cursor by.
float ChartKeyWidth(ChartKey key, float step);

// The result weighs notes and gates; moving notes and coins are extras.
inline bool CountsForResult(ChartKey key) {
    return key == ChartKey::Key || key == ChartKey::Gate;
}

// The colour index a gate's text names: the digit after "Change", 1 to 4,
// picks colours 0 to 3.
struct GateColour {
    std::optional<int> index;  // none: a plain gate, the level picks another colour
    bool malformed = false;    // something other than one digit 1-4 follows "Change"
};
GateColour GateColourOf(std::string_view pressKey);

}  // namespace tempolane

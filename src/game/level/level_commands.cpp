/*
 * Turns one payload item into text, whether it was sent as a string, an int or a float.
 */
#include "game/level/level_commands.h"

#include <cstdio>

namespace tempolane::command {

std::string TextOf(const GameEventArgs& args, size_t index) {
    if (index >= args.size()) return {};
    const GameEventValue& value = args[index];
    if (auto* text = std::get_if<std::string>(&value)) return *text;
    if (auto* number = std::get_if<int>(&value)) return std::to_string(*number);
    char buffer[32];
    // Nine significant digits let a float be read back from the text unchanged.
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(std::get<float>(value)));
    return buffer;
}

}  // namespace tempolane::command

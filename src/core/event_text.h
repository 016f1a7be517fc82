#pragma once
// Names of the bus events, kept in one place.

#include <string>
#include <variant>
#include <vector>

namespace tempolane {

namespace events {
inline constexpr const char* kGameEvent = "GameEvent";
inline constexpr const char* kUpdateCoin = "updateCoin";
inline constexpr const char* kUpdateNote = "updateNote";
inline constexpr const char* kBuyFinished = "buyFinished";
// The player's data could not be written; the argument is the data folder.
inline constexpr const char* kSaveFailed = "saveFailed";
}  // namespace events

// The payload of "GameEvent": the command name first, then at most one value.
using GameEventValue = std::variant<std::string, int, float>;
using GameEventArgs = std::vector<GameEventValue>;

}  // namespace tempolane

#pragma once
// The level's "Game" analytics event, sent alike by the controller and the HUD.

#include <optional>
#include <string_view>

namespace tempolane::level {

// Sends "Game" for the chosen song and car, with `endTime` (whole seconds of
// running time) for the actions that carry it. Nothing is sent while either
// record is missing.
void SendGameEvent(std::string_view action, std::optional<int> endTime = std::nullopt);

}  // namespace tempolane::level

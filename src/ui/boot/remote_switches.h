#pragma once
// The remote configuration's switches, copied into the shared record at
// start-up. Every value is read as a decimal whole number from its text form;
// a key whose value cannot be read keeps its default and is logged, and the
// rest of the configuration still applies, so a bad value never holds the
// start-up on the loading screen.

#include <functional>
#include <optional>
#include <string>

#include "platform/kv_items.h"

namespace tempolane {

class Global;

struct RemoteSwitches {
    // The user properties to send; none when the text held no configuration
    // (missing, empty, "{}", or not a JSON object).
    std::optional<KVItems> userProperties;
};

// `playable` says whether a song id has a chart; a "song_sort" naming none of
// them keeps the default order.
RemoteSwitches ApplyRemoteConfig(const std::string& json, Global& global,
                                 const std::function<bool(int)>& playable);

}  // namespace tempolane

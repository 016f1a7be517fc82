#pragma once
// Builds the analytics message that the native library takes:
// {"eventName":…,"data":{…},"level":…}, compact, members in insertion order,
// texts outside ASCII written as \u escapes, so any text value stays valid JSON.

#include <string>
#include <vector>

#include "engine/json/json.h"
#include "platform/kv_items.h"
#include "platform/sdk_types.h"

namespace tempolane {

class ReportDataCreator {
  public:
    // The message; `Data` holds its parameters. Both are rebuilt for every message.
    engine::Json Result;
    engine::Json Data;

    // `values` is key, value, key, value…
    std::string Create(const std::string& eventName, const std::vector<SdkValue>& values,
                       EventLevel level);
};

}  // namespace tempolane

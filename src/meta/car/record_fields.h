#pragma once
// Reading the members of one record of a data file (the car list, the shop
// list): a member that is absent reads as 0, empty or false, and a member of
// the wrong kind is logged with the record it belongs to and read the same way,
// so one bad value never drops the rest of the file.

#include <string>
#include <string_view>

#include "engine/json/json.h"

namespace tempolane::record {

// `where` names the record in log lines, e.g. "CarList.json, car 3".
int ReadInt(const engine::Json& object, std::string_view key, int fallback, std::string_view where);
float ReadFloat(const engine::Json& object, std::string_view key, float fallback,
                std::string_view where);
std::string ReadString(const engine::Json& object, std::string_view key, std::string_view where);

}  // namespace tempolane::record

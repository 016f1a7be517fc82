#pragma once
// The time an HTTP "Date" header names. Servers write it in UTC (the zone is
// always GMT), so it is read as UTC whatever the machine's own zone is.

#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

// Whole seconds since 1970-01-01 00:00 UTC for "Sun, 06 Nov 1994 08:49:37 GMT"
// (and the older "Sunday, 06-Nov-94 08:49:37 GMT" and "Sun Nov  6 08:49:37 1994"
// forms); nothing for any other text.
std::optional<int64_t> ParseHttpDate(std::string_view text);

}  // namespace engine

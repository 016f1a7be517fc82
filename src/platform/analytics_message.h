#pragma once
// The analytics message and user-property object as the platform takes them,
// built from the flat key, value, key, value… arrays the facade hands over.
// The Android bridge and the opt-in analytics log write the same text.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/json.h"
#include "platform/kv_items.h"
#include "platform/sdk_types.h"

namespace tempolane {

// {"eventName":…,"data":{…},"level":…}, members in that order.
engine::Json AnalyticsMessage(std::string_view eventName, engine::Json data, EventLevel level);

// The parameters of an event: integers as JSON integers, a float as the double
// of its shortest text (0.1f stays 0.1), doubles, bools and texts as they are.
// A repeated key overwrites the earlier value in place; a trailing key without
// a value is ignored.
engine::Json EventData(const std::vector<SdkValue>& values);

// User properties: as EventData, except that a float is widened to a double
// as it stands (0.1f becomes 0.10000000149011612), which is what the native
// library receives for them.
engine::Json UserPropertyData(const std::vector<SdkValue>& values);

// The text of a value used as a key.
std::string SdkValueText(const SdkValue& value);

// Compact, members in insertion order, characters outside ASCII as \u escapes;
// bad UTF-8 is replaced rather than thrown on.
std::string MessageText(const engine::Json& message);

// Appends one message per line to a file, each line written at once.
class AnalyticsLog {
  public:
    AnalyticsLog() = default;
    ~AnalyticsLog() { Close(); }
    AnalyticsLog(const AnalyticsLog&) = delete;
    AnalyticsLog& operator=(const AnalyticsLog&) = delete;

    // Opens `file` for appending; an empty path closes the log. A file that
    // cannot be opened, or is not a regular file (a FIFO is refused without
    // waiting for a reader), gives one warning and leaves the log closed.
    bool Open(const std::filesystem::path& file);
    void Close();
    bool isOpen() const { return fd_ >= 0; }
    void Write(const engine::Json& message);

  private:
    std::filesystem::path file_;
    int fd_ = -1;
};

}  // namespace tempolane

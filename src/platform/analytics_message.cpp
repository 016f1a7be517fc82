/*
 * Builds the JSON for analytics events and user properties and appends finished messages to an
 * optional log file. EventData and UserPropertyData share Pairs and differ only in the flag that
 * picks the float conversion. AnalyticsMessage wraps such data with its name and level, and
 * MessageText turns the result into text. AnalyticsLog holds a descriptor that is -1 while closed;
 * a failed write closes it, so later messages are dropped until Open succeeds again.
 */
#include "platform/analytics_message.h"

#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <type_traits>

#include "engine/fs/regular_file.h"
#include "engine/log/log.h"
#include "engine/math/number_text.h"

namespace tempolane {
namespace {

// The double that a float's shortest text reads back as.
engine::Json FloatAsShortestDouble(float value) {
    // If the text does not parse back, the float is widened directly instead.
    std::optional<double> wide = engine::ParseDouble(engine::ShortestText(value));
    return wide ? *wide : static_cast<double>(value);
}

engine::Json ToJson(const SdkValue& value, bool widenFloats) {
    return std::visit(
        [widenFloats](const auto& v) -> engine::Json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, float>)
                return widenFloats ? engine::Json(static_cast<double>(v))
                                   : FloatAsShortestDouble(v);
            else if constexpr (std::is_same_v<T, int32_t>)
                return static_cast<int64_t>(v);
            else
                return v;
        },
        value);
}

engine::Json Pairs(const std::vector<SdkValue>& values, bool widenFloats) {
    engine::Json data = engine::Json::object();
    // Testing i + 1 skips a trailing key: with five values i takes 0 and 2. It also handles an
    // empty list, where size() - 1 would wrap round.
    for (size_t i = 0; i + 1 < values.size(); i += 2)
        data[SdkValueText(values[i])] = ToJson(values[i + 1], widenFloats);
    return data;
}

}  // namespace

engine::Json AnalyticsMessage(std::string_view eventName, engine::Json data, EventLevel level) {
    engine::Json message = engine::Json::object();
    // Insertion order is output order, so these assignments must keep their sequence.
    message["eventName"] = eventName;
    message["data"] = std::move(data);
    message["level"] = static_cast<int>(level);
    return message;
}

engine::Json EventData(const std::vector<SdkValue>& values) {
    return Pairs(values, false);
}

engine::Json UserPropertyData(const std::vector<SdkValue>& values) {
    return Pairs(values, true);
}

// Doubles go through the JSON writer because std::to_string would turn 0.5 into 0.500000.
std::string SdkValueText(const SdkValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>)
                return v;
            else if constexpr (std::is_same_v<T, bool>)
                return v ? "true" : "false";
            else if constexpr (std::is_same_v<T, float>)
                return engine::ShortestText(v);
            else if constexpr (std::is_same_v<T, double>)
                return engine::Json(v).dump();
            else
                return std::to_string(v);
        },
        value);
}

// Line breaks inside texts are escaped as well, which lets the log keep one message per line.
std::string MessageText(const engine::Json& message) {
    return message.dump(-1, ' ', true, engine::Json::error_handler_t::replace);
}

bool AnalyticsLog::Open(const std::filesystem::path& file) {
    Close();
    if (file.empty()) return false;
    std::error_code ec;
    // The error code only keeps this from throwing; a directory that could not be made shows up
    // when the open fails.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::string reason;
    fd_ = engine::OpenRegularForAppend(file, reason);
    if (fd_ < 0) {
        engine::Log::Warning("analytics log: cannot open " + file.string() + " (" + reason +
                             "); analytics events are dropped");
        return false;
    }
    file_ = file;
    return true;
}

void AnalyticsLog::Close() {
    if (fd_ >= 0) ::close(fd_);
    // Resetting the descriptor makes a second Close harmless, such as the destructor's after an
    // explicit one.
    fd_ = -1;
    file_.clear();
}

void AnalyticsLog::Write(const engine::Json& message) {
    if (fd_ < 0) return;
    if (!engine::WriteAll(fd_, MessageText(message) + '\n')) {
        // Warn before closing, since Close clears the path named here.
        engine::Log::Warning("analytics log: cannot write to " + file_.string() +
                             "; analytics events are dropped from now on");
        Close();
    }
}

}  // namespace tempolane

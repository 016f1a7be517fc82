#pragma once
// The platform's records as JSON, through the project's one JSON reader and
// writer: ToJson writes a record, FromJson reads one (a bad text is logged and
// gives nothing), and SdkJsonObject is a map from text to any JSON value.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/json.h"
#include "platform/sdk_interfaces.h"

namespace tempolane {

// Where the player is, as the platform reports it.
struct AreaData {
    std::string country;
    std::string short_name;
    std::string province;
    std::string city;
    std::string area;
    std::string isp;
    std::optional<std::string> net;  // absent is written as null
    std::string ip;
    int64_t code = 0;
    std::string desc;
};

class SdkJsonObject {
  public:
    engine::Json values = engine::Json::object();

    std::string ToJson() const { return engine::ToCompact(values); }
    // Nothing, with a log line, unless the text is one JSON object.
    static std::optional<SdkJsonObject> FromJson(std::string_view json);
    size_t size() const { return values.size(); }
    bool empty() const { return values.empty(); }
    const engine::Json* Find(std::string_view key) const;
};

engine::Json ToJsonValue(const AreaData& area);
engine::Json ToJsonValue(const ProductInfo& product);
engine::Json ToJsonValue(const SubscribeState& state);
// Each reads the members it knows; one of the wrong kind keeps its default, with a warning.
void FromJsonValue(const engine::Json& value, AreaData& area);
void FromJsonValue(const engine::Json& value, ProductInfo& product);
void FromJsonValue(const engine::Json& value, SubscribeState& state);

class SdkJson {
  public:
    template <class T>
    static std::string ToJson(const T& record) {
        return engine::ToCompact(ToJsonValue(record));
    }
    template <class T>
    static std::optional<T> FromJson(std::string_view json) {
        std::optional<engine::Json> value = engine::ParseJsonObject(json, "SdkJson");
        if (!value) return std::nullopt;
        T record;
        FromJsonValue(*value, record);
        return record;
    }
    // An element that is not an object is skipped with a warning.
    static std::vector<ProductInfo> ProductInfosFrom(const engine::Json& list);
    // The values of an object whose members are states, in order.
    static std::vector<SubscribeState> SubscribeStatesFrom(const engine::Json& object);
};

}  // namespace tempolane

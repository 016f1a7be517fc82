/*
 * Converts the platform records to JSON and back. One VisitFields per record pairs each key with
 * its member; Write walks that list to fill an object and Read walks the same list to fill a
 * record, so a field added there is handled in both directions. ToJsonValue and FromJsonValue are
 * the typed entrances. The two list readers at the end build on FromJsonValue and skip an unusable
 * element instead of giving up the whole list.
 */
#include "platform/sdk_json.h"

#include <type_traits>

#include "engine/json/fields.h"
#include "engine/log/log.h"

namespace tempolane {

// The division drops the milliseconds, so 1999 gives second 1. localtime_r writes into the
// caller's tm instead of a shared buffer, and the result depends on the device's time zone.
std::tm SubscribeState::GetExpireDateTime() const {
    const std::time_t seconds = static_cast<std::time_t>(expireTime / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

std::optional<SdkJsonObject> SdkJsonObject::FromJson(std::string_view json) {
    std::optional<engine::Json> value = engine::ParseJsonObject(json, "SdkJsonObject");
    if (!value) return std::nullopt;
    SdkJsonObject object;
    object.values = std::move(*value);
    return object;
}

// The pointer leads into values, so it must not be kept after that member changes or the object
// goes. Null means the key is absent; a stored JSON null still gives a pointer.
const engine::Json* SdkJsonObject::Find(std::string_view key) const {
    auto it = values.find(key);
    return it == values.end() ? nullptr : &*it;
}

namespace {

// Each record's members, named once for writing and reading, in the order they are written.
template <class R, class F>
requires std::is_same_v<std::remove_const_t<R>, AreaData>
void VisitFields(R& a, F&& field) {
    field("country", a.country);
    field("short_name", a.short_name);
    field("province", a.province);
    field("city", a.city);
    field("area", a.area);
    field("isp", a.isp);
    field("net", a.net);
    field("ip", a.ip);
    field("code", a.code);
    field("desc", a.desc);
}

template <class R, class F>
requires std::is_same_v<std::remove_const_t<R>, ProductInfo>
void VisitFields(R& p, F&& field) {
    field("id", p.id);
    field("name", p.name);
    field("desc", p.desc);
    field("price", p.price);
    field("priceCurrencyCode", p.priceCurrencyCode);
    field("type", p.type);
}

template <class R, class F>
requires std::is_same_v<std::remove_const_t<R>, SubscribeState>
void VisitFields(R& s, F&& field) {
    field("productId", s.productId);
    field("expireTime", s.expireTime);
    field("expireVaild", s.expireVaild);
}

template <class T>
engine::Json ValueOf(const T& value) {
    return value;
}
template <class T>
engine::Json ValueOf(const std::optional<T>& value) {
    return value ? engine::Json(*value) : engine::Json(nullptr);
}

// A member of the wrong kind keeps the record's default, with the reader's warning.
template <class T>
void ReadInto(const engine::Fields& f, const char* key, T& value) {
    value = f.Get<T>(key, value);
}
// No fallback is passed here, so the earlier value is replaced by what Get returns, not kept as in
// the overload above.
template <class T>
void ReadInto(const engine::Fields& f, const char* key, std::optional<T>& value) {
    value = f.Get<T>(key);
}

template <class R>
engine::Json Write(const R& record) {
    engine::Json out = engine::Json::object();
    VisitFields(record, [&out](const char* key, const auto& value) { out[key] = ValueOf(value); });
    return out;
}

template <class R>
void Read(const engine::Json& value, R& record, const char* where) {
    engine::Fields f(value, where);
    VisitFields(record, [&f](const char* key, auto& member) { ReadInto(f, key, member); });
}

}  // namespace

engine::Json ToJsonValue(const AreaData& area) {
    return Write(area);
}
engine::Json ToJsonValue(const ProductInfo& product) {
    return Write(product);
}
engine::Json ToJsonValue(const SubscribeState& state) {
    return Write(state);
}
void FromJsonValue(const engine::Json& value, AreaData& area) {
    Read(value, area, "AreaData");
}
void FromJsonValue(const engine::Json& value, ProductInfo& product) {
    Read(value, product, "ProductInfo");
}
void FromJsonValue(const engine::Json& value, SubscribeState& state) {
    Read(value, state, "SubscribeState");
}

std::vector<ProductInfo> SdkJson::ProductInfosFrom(const engine::Json& list) {
    std::vector<ProductInfo> products;
    for (const engine::Json& element : list) {
        if (!element.is_object()) {
            engine::Log::Warning("product details: an element is not an object; skipped");
            continue;
        }
        // The record is made in place and then filled. A list of object, number, object gives two
        // products, so positions in the list and the result can differ.
        FromJsonValue(element, products.emplace_back());
    }
    return products;
}

std::vector<SubscribeState> SdkJson::SubscribeStatesFrom(const engine::Json& object) {
    std::vector<SubscribeState> states;
    // The key serves only the warning; the product id is read from the element's own productId
    // member.
    for (const auto& [key, element] : object.items()) {
        if (!element.is_object()) {
            engine::Log::Warning("subscription states: \"" + key + "\" is not an object; skipped");
            continue;
        }
        FromJsonValue(element, states.emplace_back());
    }
    return states;
}

}  // namespace tempolane

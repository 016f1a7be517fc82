#include "platform/sdk_json.h"

#include "engine/json/fields.h"
#include "engine/log/log.h"

namespace tempolane {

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

const engine::Json* SdkJsonObject::Find(std::string_view key) const {
    auto it = values.find(key);
    return it == values.end() ? nullptr : &*it;
}

engine::Json ToJsonValue(const AreaData& area) {
    engine::Json out = engine::Json::object();
    out["country"] = area.country;
    out["short_name"] = area.short_name;
    out["province"] = area.province;
    out["city"] = area.city;
    out["area"] = area.area;
    out["isp"] = area.isp;
    out["net"] = area.net ? engine::Json(*area.net) : engine::Json(nullptr);
    out["ip"] = area.ip;
    out["code"] = area.code;
    out["desc"] = area.desc;
    return out;
}

engine::Json ToJsonValue(const ProductInfo& product) {
    engine::Json out = engine::Json::object();
    out["id"] = product.id;
    out["name"] = product.name;
    out["desc"] = product.desc;
    out["price"] = product.price;
    out["priceCurrencyCode"] = product.priceCurrencyCode;
    out["type"] = product.type;
    return out;
}

engine::Json ToJsonValue(const SubscribeState& state) {
    engine::Json out = engine::Json::object();
    out["productId"] = state.productId;
    out["expireTime"] = state.expireTime;
    out["expireVaild"] = state.expireVaild;
    return out;
}

void FromJsonValue(const engine::Json& value, AreaData& area) {
    engine::Fields f(value, "AreaData");
    area.country = f.Text("country");
    area.short_name = f.Text("short_name");
    area.province = f.Text("province");
    area.city = f.Text("city");
    area.area = f.Text("area");
    area.isp = f.Text("isp");
    area.net = f.Get<std::string>("net");
    area.ip = f.Text("ip");
    area.code = f.Get<int64_t>("code", 0);
    area.desc = f.Text("desc");
}

void FromJsonValue(const engine::Json& value, ProductInfo& product) {
    engine::Fields f(value, "ProductInfo");
    product.id = f.Text("id");
    product.name = f.Text("name");
    product.desc = f.Text("desc");
    product.price = f.Text("price");
    product.priceCurrencyCode = f.Text("priceCurrencyCode");
    product.type = f.Int("type", static_cast<int>(ProductInfoType::InApp));
}

void FromJsonValue(const engine::Json& value, SubscribeState& state) {
    engine::Fields f(value, "SubscribeState");
    state.productId = f.Text("productId");
    state.expireTime = f.Get<int64_t>("expireTime", 0);
    state.expireVaild = f.Bool("expireVaild", false);
}

std::vector<ProductInfo> SdkJson::ProductInfosFrom(const engine::Json& list) {
    std::vector<ProductInfo> products;
    for (const engine::Json& element : list) {
        if (!element.is_object()) {
            engine::Log::Warning("product details: an element is not an object; skipped");
            continue;
        }
        FromJsonValue(element, products.emplace_back());
    }
    return products;
}

std::vector<SubscribeState> SdkJson::SubscribeStatesFrom(const engine::Json& object) {
    std::vector<SubscribeState> states;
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

#include "meta/shop/product_data.h"

#include "engine/log/log.h"
#include "meta/car/record_fields.h"

namespace tempolane {

ProductData ProductData::FromJson(const engine::Json& object, std::string_view where) {
    using namespace record;
    ProductData product;
    product.id = ReadInt(object, "id", 0, where);
    product.buyType = ReadInt(object, "buyType", 0, where);
    product.price = ReadFloat(object, "price", 0.0f, where);
    product.productId = ReadString(object, "productId", where);
    product.name = ReadString(object, "name", where);
    product.desc = ReadString(object, "desc", where);
    auto items = object.find("items");
    if (items == object.end() || items->is_null()) return product;
    if (!items->is_array()) {
        engine::Log::Warning(std::string(where) + ": \"items\" should be a list of reward rows");
        return product;
    }
    for (size_t i = 0; i < items->size(); ++i) {
        std::string rowWhere = std::string(where) + ", row " + std::to_string(i);
        if (!(*items)[i].is_object()) {
            engine::Log::Warning(rowWhere + " is not an object; it is skipped");
            continue;
        }
        product.items.push_back(RewardData::FromJson((*items)[i], rowWhere));
    }
    return product;
}

std::vector<ProductData> ParseShopList(std::string_view text) {
    std::optional<engine::Json> parsed = engine::ParseJson(text, "ShopList.json");
    if (!parsed) return {};
    if (!parsed->is_array()) {
        engine::Log::Error("ShopList.json must hold a JSON array of products; it holds " +
                           std::string(parsed->type_name()));
        return {};
    }
    std::vector<ProductData> products;
    for (size_t i = 0; i < parsed->size(); ++i) {
        const engine::Json& element = (*parsed)[i];
        std::string where = "ShopList.json, element " + std::to_string(i);
        if (!element.is_object()) {
            engine::Log::Error(where + " is not an object; it is skipped");
            continue;
        }
        products.push_back(ProductData::FromJson(element, where));
    }
    return products;
}

}  // namespace tempolane

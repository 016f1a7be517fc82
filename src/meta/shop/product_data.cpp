/*
 * Reads one product of the shop list and keeps what is usable: without a proper items list the
 * product has no rows, and a malformed row is dropped alone.
 */
#include "meta/shop/product_data.h"

#include "engine/log/log.h"

namespace tempolane {

ProductData ProductData::From(const engine::Fields& fields) {
    ProductData product;
    product.id = fields.Int("id", 0);
    product.buyType = fields.Int("buyType", 0);
    // Read once: a price that is there but unreadable must not turn into a free product.
    std::optional<float> price = fields.Get<float>("price");
    product.price = price.value_or(0.0f);
    // An absent price counts as readable and means 0, while one that is present but unreadable
    // also gives 0 but is marked, so PayWithBalance can refuse it.
    product.priceReadable = price.has_value() || !fields.Has("price");
    product.productId = fields.Text("productId");
    product.name = fields.Text("name");
    product.desc = fields.Text("desc");
    const engine::Json* items = fields.Find("items");
    if (!items) return product;
    if (!items->is_array()) {
        fields.WarnKind("items", "a list of reward rows");
        return product;
    }
    for (size_t i = 0; i < items->size(); ++i) {
        // The index counts skipped rows too, so messages name the position in the data file.
        std::string where = fields.where() + ", row " + std::to_string(i);
        if (!(*items)[i].is_object()) {
            engine::Log::Warning(where + " is not an object; it is skipped");
            continue;
        }
        product.items.push_back(RewardData::From(engine::Fields((*items)[i], where)));
    }
    return product;
}

}  // namespace tempolane

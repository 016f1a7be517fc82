/*
 * Holds the pairs in a vector searched from the front, which preserves insertion order. Add, in
 * the header, narrows a value and ends in Put or Refuse; both return the object so calls can be
 * chained.
 */
#include "platform/kv_items.h"

#include <algorithm>

#include "engine/log/log.h"

namespace tempolane {

KVItems& KVItems::Put(std::string_view key, KVValue value) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [key](const Entry& e) { return e.first == key; });
    if (it != entries_.end())
        it->second = std::move(value);
    else
        entries_.emplace_back(std::string(key), std::move(value));
    return *this;
}

// Leaves the entries untouched, so a key that held 5 still holds 5 after 3000000000 is refused for
// it.
KVItems& KVItems::Refuse(std::string_view key) {
    engine::Log::Warning("KVItems: the value of \"" + std::string(key) +
                         "\" does not fit a 32-bit number; it is left out");
    return *this;
}

// The pointer may dangle once a later Put adds a key.
const KVValue* KVItems::Get(std::string_view key) const {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [key](const Entry& e) { return e.first == key; });
    return it == entries_.end() ? nullptr : &it->second;
}

std::vector<SdkValue> KVItems::Flatten() const {
    std::vector<SdkValue> flat;
    flat.reserve(entries_.size() * 2);
    for (const auto& [key, value] : entries_) {
        flat.emplace_back(key);
        std::visit(
            [&flat](const auto& v) {
                // Naming the alternative carries the stored type over exactly: an int32_t stays an
                // int32_t, not an int64_t or a float.
                flat.emplace_back(std::in_place_type<std::decay_t<decltype(v)>>, v);
            },
            value);
    }
    return flat;
}

}  // namespace tempolane

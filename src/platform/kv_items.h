#pragma once
// The parameters of one analytics event or one set of user properties: text
// keys in insertion order, each with a 32-bit integer, float, bool or text
// value. Callers build a fresh one for each call.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/json/fields.h"

namespace tempolane {

using KVValue = std::variant<int32_t, float, bool, std::string>;

// One element of the flat key, value, key, value… array that the platform
// takes. Callers that build such an array by hand may also pass 64-bit
// integers and doubles.
using SdkValue = std::variant<std::string, int32_t, int64_t, float, double, bool>;

class KVItems {
  public:
    using Entry = std::pair<std::string, KVValue>;

    // Adds `key`; a key already present keeps its place and takes the new value.
    // Integers are kept as 32 bits and floating values as floats, as the
    // platform takes them; one that does not fit (3000000000, 1e40, NaN) is
    // left out with a warning rather than sent as another number.
    template <class T>
    KVItems& Add(std::string_view key, const T& value) {
        if constexpr (std::is_same_v<T, bool>) {
            return Put(key, KVValue(value));
        } else if constexpr (std::is_integral_v<T>) {
            if constexpr (std::is_unsigned_v<T>) {
                if (value > static_cast<unsigned long long>(INT32_MAX)) return Refuse(key);
            }
            std::optional<int> narrow = engine::NarrowToInt(static_cast<long long>(value));
            return narrow ? Put(key, KVValue(int32_t{*narrow})) : Refuse(key);
        } else if constexpr (std::is_floating_point_v<T>) {
            std::optional<float> narrow = engine::NarrowToFloat(static_cast<double>(value));
            return narrow ? Put(key, KVValue(*narrow)) : Refuse(key);
        } else {
            static_assert(std::is_convertible_v<const T&, std::string_view>,
                          "a KVItems value is an integer, a float, a bool or a text");
            return Put(key, KVValue(std::string(std::string_view(value))));
        }
    }

    // The value under `key`, or null.
    const KVValue* Get(std::string_view key) const;

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

    // key, value, key, value… in insertion order.
    std::vector<SdkValue> Flatten() const;

  private:
    KVItems& Put(std::string_view key, KVValue value);
    KVItems& Refuse(std::string_view key);

    std::vector<Entry> entries_;
};

}  // namespace tempolane

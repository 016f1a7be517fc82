#pragma once
// The one reader for typed values written in JSON: templates, render and audio
// components, data files, the player's store and saved maps all go through it,
// so every one of them takes the same values. Absent or null gives the default;
// a value of the wrong kind gives the default and one warning naming the file
// or object and the key. Nothing here throws.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/json/json.h"
#include "engine/log/log.h"
#include "engine/math/math.h"

namespace engine {

// --- Single values: nothing when the value cannot stand for the wanted kind. ---

// A whole number within int32: 3 and 3.0, not 3.5, not 3000000000.
std::optional<int> ReadInt(const Json& value);
// Any 64-bit whole number (time stamps, sizes); 3.0 counts, 3.5 does not.
std::optional<int64_t> ReadInt64(const Json& value);
// A finite number within the range of float.
std::optional<float> ReadFloat(const Json& value);
std::optional<bool> ReadBool(const Json& value);
std::optional<std::string> ReadText(const Json& value);
// [x, y] and [x, y, z]: exactly that many finite numbers.
std::optional<Vec2> ReadVec2(const Json& value);
std::optional<Vec3> ReadVec3(const Json& value);
// A colour written as "#RRGGBB[AA]" text or an [r, g, b(, a)] array of finite
// numbers (alpha 1 when left out).
std::optional<Color> ColorFromJson(const Json& value);
// Every element text.
std::optional<std::vector<std::string>> ReadTextList(const Json& value);

// The same rules for numbers that did not come from JSON: the int32 that
// `value` is, or the finite float within range.
std::optional<int> NarrowToInt(long long value);
std::optional<float> NarrowToFloat(double value);

// Read<T> picks the reader by type; `Describe<T>` says what it wants, for warnings.
template <class T>
std::optional<T> Read(const Json& value);
template <class T>
const char* Describe();

// A short, bounded text of a value for log lines.
std::string Preview(const Json& value);

// --- Maps keyed by ids: {"1": v, "4": v} ---

// The entries of an id map, read one by one: an entry whose name is not an id
// or whose value cannot be read is left out with a warning naming it, and every
// other entry is kept. `damaged` counts what was left out (a value that is not
// an object at all counts as one).
template <class V>
struct IdMapRead {
    std::map<int, V> entries;
    int damaged = 0;
};
template <class V>
IdMapRead<V> ReadIdMap(const Json& value, std::string_view where);

// --- Enum fields written as names ---

// A table such as `constexpr std::pair<std::string_view, Mode> kModes[] = {{"Fast", Mode::Fast}}`.
template <class E>
using EnumNames = std::span<const std::pair<std::string_view, E>>;

// The value `name` stands for, or nothing.
template <class E>
std::optional<E> EnumFromName(std::string_view name, std::type_identity_t<EnumNames<E>> names);
// "a, b or c", for warnings.
template <class E>
std::string ListNames(std::type_identity_t<EnumNames<E>> names);

// --- The members of one object ---

class Fields {
  public:
    // `where` names the object in warnings, e.g. "CarList.json, element 3".
    Fields(const Json& object, std::string where) : object_(object), where_(std::move(where)) {}
    // Fields only look at the object, so it must outlive them.
    Fields(Json&&, std::string) = delete;

    // The member, or null when it is absent or null (null reads as "no value").
    const Json* Find(std::string_view key) const;
    bool Has(std::string_view key) const { return Find(key) != nullptr; }
    const Json& raw() const { return object_; }
    const std::string& where() const { return where_; }

    // The member as T; nothing, quietly, when absent, and nothing with one
    // warning when it is of another kind.
    template <class T>
    std::optional<T> Get(std::string_view key) const {
        const Json* value = Find(key);
        if (!value) return std::nullopt;
        std::optional<T> read = Read<T>(*value);
        if (!read) WarnKind(key, Describe<T>());
        return read;
    }
    template <class T>
    T Get(std::string_view key, T fallback) const {
        return Get<T>(key).value_or(std::move(fallback));
    }

    int Int(std::string_view key, int fallback) const { return Get<int>(key, fallback); }
    float Float(std::string_view key, float fallback) const { return Get<float>(key, fallback); }
    bool Bool(std::string_view key, bool fallback) const { return Get<bool>(key, fallback); }
    std::string Text(std::string_view key, std::string_view fallback = {}) const {
        return Get<std::string>(key, std::string(fallback));
    }
    Vec2 Vector2(std::string_view key, Vec2 fallback) const { return Get<Vec2>(key, fallback); }
    Vec3 Vector3(std::string_view key, Vec3 fallback) const { return Get<Vec3>(key, fallback); }
    Color ColorValue(std::string_view key, Color fallback) const {
        return Get<Color>(key, fallback);
    }
    std::vector<std::string> TextList(std::string_view key) const {
        return Get<std::vector<std::string>>(key, {});
    }
    // A count or size with an upper bound: a larger value gives `cap`, with a
    // warning, so content cannot ask for unbounded work or memory.
    template <class T>
    T Capped(std::string_view key, T fallback, T cap) const {
        T value = Get<T>(key, fallback);
        if (!(value > cap)) return value;
        WarnCapped(key, Preview(Json(cap)));
        return cap;
    }
    // A bad entry costs only itself.
    template <class V>
    std::map<int, V> IdMap(std::string_view key) const {
        const Json* value = Find(key);
        if (!value) return {};
        return ReadIdMap<V>(*value, where_ + ", \"" + std::string(key) + "\"").entries;
    }
    // An enum written as one of `names`; an unknown name warns, listing the known ones.
    template <class E>
    E Enum(std::string_view key, E fallback, std::type_identity_t<EnumNames<E>> names) const {
        std::optional<std::string> name = Get<std::string>(key);
        if (!name) return fallback;
        if (auto value = EnumFromName<E>(*name, names)) return *value;
        Warn(key, "is \"" + *name + "\", expected one of " + ListNames<E>(names));
        return fallback;
    }
    // The same, where older files may also write the value's place in `names`
    // (which then lists the values in order).
    template <class E>
    E EnumOrNumber(std::string_view key, E fallback,
                   std::type_identity_t<EnumNames<E>> names) const {
        const Json* value = Find(key);
        if (!value || !value->is_number()) return Enum(key, fallback, names);
        const std::optional<int> number = Get<int>(key);  // warns when not whole
        if (!number) return fallback;
        if (*number >= 0 && static_cast<size_t>(*number) < names.size())
            return names[static_cast<size_t>(*number)].second;
        Warn(key, "is " + std::to_string(*number) + ", not a number from 0 to " +
                      std::to_string(names.size() - 1));
        return fallback;
    }

    // "<where>: "<key>" should be <expected>, got <value>; the default is used".
    void WarnKind(std::string_view key, std::string_view expected) const;
    // "<where>: "<key>" <why>; the default is used".
    void Warn(std::string_view key, std::string_view why) const;
    // "<where>: "<key>" is <value>, more than <cap>; <cap> is used".
    void WarnCapped(std::string_view key, std::string_view cap) const;

  private:
    const Json& object_;
    std::string where_;
};

// --- Definitions of the templates above ---

template <class T>
std::optional<T> Read(const Json& value) {
    if constexpr (std::is_same_v<T, bool>)
        return ReadBool(value);
    else if constexpr (std::is_same_v<T, int>)
        return ReadInt(value);
    else if constexpr (std::is_same_v<T, int64_t>)
        return ReadInt64(value);
    else if constexpr (std::is_same_v<T, float>)
        return ReadFloat(value);
    else if constexpr (std::is_same_v<T, std::string>)
        return ReadText(value);
    else if constexpr (std::is_same_v<T, Vec2>)
        return ReadVec2(value);
    else if constexpr (std::is_same_v<T, Vec3>)
        return ReadVec3(value);
    else if constexpr (std::is_same_v<T, Color>)
        return ColorFromJson(value);
    else if constexpr (std::is_same_v<T, std::vector<std::string>>)
        return ReadTextList(value);
    else
        static_assert(sizeof(T) == 0, "no reader for this type");
}

template <class T>
const char* Describe() {
    if constexpr (std::is_same_v<T, bool>)
        return "true or false";
    else if constexpr (std::is_same_v<T, int>)
        return "a whole number that fits 32 bits";
    else if constexpr (std::is_same_v<T, int64_t>)
        return "a whole number";
    else if constexpr (std::is_same_v<T, float>)
        return "a finite number";
    else if constexpr (std::is_same_v<T, std::string>)
        return "text";
    else if constexpr (std::is_same_v<T, Vec2>)
        return "[x, y]";
    else if constexpr (std::is_same_v<T, Vec3>)
        return "[x, y, z]";
    else if constexpr (std::is_same_v<T, Color>)
        return "a colour (\"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b(, a)])";
    else
        return "a list of texts";
}

template <class V>
IdMapRead<V> ReadIdMap(const Json& value, std::string_view where) {
    IdMapRead<V> out;
    if (!value.is_object()) {
        Log::Warning(std::string(where) + " is not a map of ids (" + Preview(value) +
                     "); it is left out");
        out.damaged = 1;
        return out;
    }
    for (const auto& [name, member] : value.items()) {
        std::optional<int> id = ParseIntKey(name);
        std::optional<V> read = id ? Read<V>(member) : std::nullopt;
        if (!read) {
            Log::Warning(std::string(where) + " entry \"" + name + "\" = " + Preview(member) +
                         " is not " + (id ? Describe<V>() : "keyed by an id") + "; it is dropped");
            ++out.damaged;
            continue;
        }
        out.entries[*id] = std::move(*read);
    }
    return out;
}

template <class E>
std::optional<E> EnumFromName(std::string_view name, std::type_identity_t<EnumNames<E>> names) {
    for (const auto& [text, value] : names)
        if (text == name) return value;
    return std::nullopt;
}

template <class E>
std::string ListNames(std::type_identity_t<EnumNames<E>> names) {
    std::string out;
    size_t i = 0;
    for (const auto& entry : names) {
        if (i > 0) out += i + 1 == names.size() ? " or " : ", ";
        out += entry.first;
        ++i;
    }
    return out;
}

}  // namespace engine

#pragma once
// The player's progress: one insertion-ordered map from text keys to values,
// kept in the device preferences as one compact JSON object under "data".
// Nothing reaches the device except through SaveData.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/json/json.h"
#include "engine/log/log.h"

namespace engine {
class Preferences;
}

namespace tempolane {

class DataManager {
  public:
    static DataManager& Instance();

    // Reads the saved map from the context's preferences.
    DataManager();
    explicit DataManager(engine::Preferences& prefs);

    template <class T>
    void SetData(std::string_view key, const T& value) {
        Put(key, ToJson(value));
    }

    // The value under `key` converted to T; when absent, `defaultValue` is
    // stored and returned. A value of another type (a real read as an int, say)
    // is left alone: a warning is logged and the default returned.
    template <class T>
    T GetData(std::string_view key, const T& defaultValue) {
        const engine::Json* stored = Find(key);
        if (!stored) {
            SetData(key, defaultValue);
            return defaultValue;
        }
        if (auto value = FromJson<T>(*stored)) return *value;
        engine::Log::Warning("DataManager: the value of \"" + std::string(key) +
                             "\" has another type (" + std::string(stored->type_name()) +
                             "); using the default");
        return defaultValue;
    }

    bool HasData(std::string_view key) const { return Find(key) != nullptr; }
    // The stored JSON form of a value, for readers that check it entry by entry; null when absent.
    const engine::Json* GetRawData(std::string_view key) const { return Find(key); }
    void SaveData();
    void LoadData();
    void DeleteData();

    // The compact JSON text of the whole map, as SaveData writes it.
    std::string ToText() const { return engine::ToCompact(data_); }

  private:
    template <class T>
    static engine::Json ToJson(const T& value) {
        if constexpr (IsIntMap<T>::value)
            return engine::IntMapToJson(value);
        else
            return engine::Json(value);
    }
    template <class T>
    static std::optional<T> FromJson(const engine::Json& json);

    template <class T>
    struct IsIntMap : std::false_type {};
    template <class V>
    struct IsIntMap<std::map<int, V>> : std::true_type {};

    void Put(std::string_view key, engine::Json value);
    const engine::Json* Find(std::string_view key) const;
    void KeepDamagedText(const std::string& text);

    engine::Preferences& prefs_;
    engine::Json data_ = engine::Json::object();
};

template <class T>
std::optional<T> DataManager::FromJson(const engine::Json& json) {
    if constexpr (std::is_same_v<T, bool>) {
        if (json.is_boolean()) return json.get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
        if (json.is_number_integer()) return json.get<T>();
    } else if constexpr (std::is_floating_point_v<T>) {
        if (json.is_number()) return json.get<T>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (json.is_string()) return json.get<std::string>();
    } else if constexpr (IsIntMap<T>::value) {
        using V = typename T::mapped_type;
        if (!json.is_object()) return std::nullopt;
        T out;
        for (const auto& [name, member] : json.items()) {
            auto value = FromJson<V>(member);
            auto id = engine::ParseIntKey(name);
            if (!value || !id) return std::nullopt;
            out[*id] = *value;
        }
        return out;
    }
    return std::nullopt;
}

}  // namespace tempolane

#pragma once
// The player's progress: one insertion-ordered map from text keys to values,
// kept in the device preferences as one compact JSON object under "data".
// Nothing reaches the device except through SaveData.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/json/fields.h"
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

    // The value under `key` read as T; when absent, `defaultValue` is stored and
    // returned. A value that cannot be read as T (text read as an int, a number
    // beyond 32 bits) is left alone: a warning is logged and the default returned.
    // A map of ids is read entry by entry (see ReadData).
    template <class T>
    T GetData(std::string_view key, const T& defaultValue) {
        return ReadData<T>(key, defaultValue).value_or(defaultValue);
    }

    // Like GetData, but nothing when the stored value cannot be read, so that a
    // caller that writes the value back never overwrites what it could not read.
    // A map of ids always reads: an unreadable entry is dropped with a warning,
    // the readable ones are kept, and the original value is first kept aside in
    // the preferences (see KeepAside) and then replaced by the readable entries.
    template <class T>
    std::optional<T> ReadData(std::string_view key, const T& defaultValue) {
        const engine::Json* stored = Find(key);
        if (!stored) {
            SetData(key, defaultValue);
            return defaultValue;
        }
        if constexpr (IsIntMap<T>::value) {
            return ReadMap<typename T::mapped_type>(key, *stored);
        } else {
            if (auto value = engine::Read<T>(*stored)) return value;
            engine::Log::Warning("DataManager: \"" + std::string(key) + "\" holds " +
                                 engine::Preview(*stored) + ", which is not " +
                                 engine::Describe<T>() + "; it is left as it is");
            return std::nullopt;
        }
    }

    bool HasData(std::string_view key) const { return Find(key) != nullptr; }
    // The stored JSON form of a value, for readers that check it entry by entry; null when absent.
    const engine::Json* GetRawData(std::string_view key) const { return Find(key); }
    // A save that does not reach the device posts "saveFailed" with the data folder.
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
    struct IsIntMap : std::false_type {};
    template <class V>
    struct IsIntMap<std::map<int, V>> : std::true_type {};

    void Put(std::string_view key, engine::Json value);
    const engine::Json* Find(std::string_view key) const;
    template <class V>
    std::map<int, V> ReadMap(std::string_view key, const engine::Json& stored);
    // Puts `text` under a fresh preference `base` ("<base>", then "<base>-1", ...),
    // so that a later damage never replaces an earlier copy, and puts `repaired`
    // in place of the damaged value in the saved progress (of its whole when
    // `key` is empty); both are saved at once, so the next start finds nothing
    // to keep aside again. Returns the preference's key.
    void KeepAsideRounded(const std::string& text, engine::Json& progress, int rounded);
    std::string KeepAside(const std::string& base, const std::string& text, std::string_view key,
                          const engine::Json& repaired);

    engine::Preferences& prefs_;
    engine::Json data_ = engine::Json::object();
};

template <class V>
std::map<int, V> DataManager::ReadMap(std::string_view key, const engine::Json& stored) {
    engine::IdMapRead<V> read =
        engine::ReadIdMap<V>(stored, "DataManager: \"" + std::string(key) + "\"");
    if (read.damaged > 0) {
        const engine::Json repaired = engine::IntMapToJson(read.entries);
        std::string aside = KeepAside("data." + std::string(key) + ".damaged",
                                      engine::ToCompact(stored), key, repaired);
        engine::Log::Warning(
            "DataManager: \"" + std::string(key) + "\" lost " + std::to_string(read.damaged) +
            " unreadable entr(ies); the original is kept under the preference \"" + aside + "\"");
        SetData(key, read.entries);
    }
    return read.entries;
}

}  // namespace tempolane

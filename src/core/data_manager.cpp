#include "core/data_manager.h"

#include "core/game_context.h"
#include "core/save_keys.h"
#include "engine/prefs/preferences.h"

namespace tempolane {

DataManager& DataManager::Instance() {
    return GameContext::Current().Get<DataManager>();
}

DataManager::DataManager() : DataManager(GameContext::Current().engine().prefs()) {}

DataManager::DataManager(engine::Preferences& prefs) : prefs_(prefs) {
    LoadData();
}

void DataManager::Put(std::string_view key, engine::Json value) {
    data_[std::string(key)] = std::move(value);
}

const engine::Json* DataManager::Find(std::string_view key) const {
    auto it = data_.find(std::string(key));
    return it == data_.end() ? nullptr : &*it;
}

void DataManager::SaveData() {
    std::string text = ToText();
    prefs_.Set(keys::kPrefsEntry, text);
    engine::Log::Info("Save data: " + text);
    prefs_.Save();
}

void DataManager::LoadData() {
    std::optional<std::string> text = prefs_.Get(keys::kPrefsEntry);
    if (!text) return;
    engine::Json parsed = engine::Json::parse(*text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        KeepDamagedText(*text);
        data_ = engine::Json::object();
        return;
    }
    data_ = std::move(parsed);
    engine::Log::Info("Load data: " + ToText());
}

void DataManager::KeepDamagedText(const std::string& text) {
    // A fresh key per damage, so that a second damaged save never replaces the first copy.
    std::string aside = std::string(keys::kPrefsEntry) + ".damaged";
    for (int n = 1; prefs_.Has(aside); ++n)
        aside = std::string(keys::kPrefsEntry) + ".damaged-" + std::to_string(n);
    prefs_.Set(aside, text);
    prefs_.Save();
    engine::Log::Warning("Saved progress is not a JSON object; it is kept under the preference \"" +
                         aside + "\" and the game starts with an empty store");
}

void DataManager::DeleteData() {
    prefs_.Delete(keys::kPrefsEntry);
}

}  // namespace tempolane

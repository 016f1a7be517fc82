#include "core/data_manager.h"

#include "core/event_manager.h"
#include "core/event_text.h"

#include "core/game_context.h"
#include "core/save_keys.h"
#include "engine/prefs/preferences.h"

namespace tempolane {

DataManager& DataManager::Instance() {
    return GameContext::Current().Get<DataManager>();
}

DataManager::DataManager() : DataManager(GameContext::Current().Service<engine::Preferences>()) {}

DataManager::DataManager(engine::Preferences& prefs) : prefs_(prefs) {
    LoadData();
}

void DataManager::Put(std::string_view key, engine::Json value) {
    data_[std::string(key)] = std::move(value);
}

// The pointer leads into data_ itself, so don't hold it across a Put or a LoadData.
const engine::Json* DataManager::Find(std::string_view key) const {
    auto it = data_.find(std::string(key));
    return it == data_.end() ? nullptr : &*it;
}

namespace {

constexpr size_t kLoggedPrefix = 120;

// The size and the start of a save for log lines: the whole text can be large.
std::string Summary(const std::string& text) {
    std::string out = std::to_string(text.size()) + " bytes, " + text.substr(0, kLoggedPrefix);
    if (text.size() > kLoggedPrefix) out += "…";
    return out;
}

}  // namespace

void DataManager::SaveData() {
    std::string text = ToText();
    prefs_.Set(keys::kPrefsEntry, text);
    engine::Log::Info("Save data: " + Summary(text));
    if (!prefs_.Save())
        EventManager::Dispatch(events::kSaveFailed, prefs_.file().parent_path().string());
}

void DataManager::LoadData() {
    std::optional<std::string> text = prefs_.Get(keys::kPrefsEntry);
    if (!text) return;
    int rounded = 0;
    std::optional<engine::Json> parsed =
        engine::ParseJsonObjectExact(*text, "Saved progress", rounded);
    if (!parsed) {
        std::string aside = KeepAside(std::string(keys::kPrefsEntry) + ".damaged", *text, {},
                                      engine::Json::object());
        engine::Log::Warning(
            "Saved progress is not a JSON object; it is kept under the preference \"" + aside +
            "\" and the game starts with an empty store");
        data_ = engine::Json::object();
        return;
    }
    if (rounded > 0) KeepAsideRounded(*text, *parsed, rounded);
    data_ = std::move(*parsed);
    engine::Log::Info("Load data: " + Summary(*text));
}

// Whole numbers beyond 64 bits cannot be held exactly, and saving them again
// would write them in another form: they read as absent (so their readers take
// their defaults), and the save as it was is kept aside, digits and all.
void DataManager::KeepAsideRounded(const std::string& text, engine::Json& progress, int rounded) {
    for (auto it = progress.begin(); it != progress.end();)
        it = it->is_null() ? progress.erase(it) : std::next(it);
    std::string aside = KeepAside(std::string(keys::kPrefsEntry) + ".damaged", text, {}, progress);
    engine::Log::Warning("Saved progress holds " + std::to_string(rounded) +
                         " whole number(s) beyond 64 bits, which read as absent; the original is "
                         "kept under the preference \"" + aside + "\"");
}

std::string DataManager::KeepAside(const std::string& base, const std::string& text,
                                   std::string_view key, const engine::Json& repaired) {
    std::string aside = base;
    for (int n = 1; prefs_.Has(aside); ++n) aside = base + "-" + std::to_string(n);
    prefs_.Set(aside, text);
    if (key.empty()) {
        prefs_.Set(keys::kPrefsEntry, engine::ToCompact(repaired));
    } else if (std::optional<std::string> saved = prefs_.Get(keys::kPrefsEntry)) {
        // Only the damaged value changes: what was not saved yet stays unsaved.
        std::optional<engine::Json> progress = engine::ParseJsonObject(*saved, "Saved progress");
        if (progress && progress->contains(std::string(key))) {
            (*progress)[std::string(key)] = repaired;
            prefs_.Set(keys::kPrefsEntry, engine::ToCompact(*progress));
        }
    }
    prefs_.Save();
    return aside;
}

// Only the preference entry goes; data_ keeps its values, and a later SaveData writes them again.
void DataManager::DeleteData() {
    prefs_.Delete(keys::kPrefsEntry);
}

}  // namespace tempolane

#include "core/language_manager.h"

#include "core/asset_manager.h"
#include "core/game_context.h"
#include "engine/json/fields.h"
#include "engine/log/log.h"

namespace tempolane {

LanguageManager& LanguageManager::Instance() {
    return GameContext::Current().Get<LanguageManager>();
}

void LanguageManager::LoadLanguage(std::function<void()> finished) {
    languageDic_.clear();
    if (finished) waiting_.push_back(std::move(finished));
    int generation = ++generation_;
    std::string path = address::Language(language_);
    AssetManager* assets = AssetManager::Instance();
    if (!assets) {
        engine::Log::Error("LanguageManager: no asset service to load " + path);
        ReportFinished();
        return;
    }
    assets->LoadAssetAsync<TextAsset>(path, [this, generation,
                                             path](std::shared_ptr<TextAsset> file) {
        // A later reload has taken over; it reports for this one too, once
        // the table holds the language now asked for.
        if (generation != generation_) return;
        // A missing or broken file leaves the table empty (keys show as
        // themselves) but never holds up the start of the game.
        if (file)
            Fill(file->text);
        else
            engine::Log::Error("LanguageManager: cannot read " + path + "; texts show their keys");
        ReportFinished();
    });
}

void LanguageManager::ReportFinished() {
    // Taken out first: a callback may start another load.
    std::vector<std::function<void()>> waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& finished : waiting) finished();
}

void LanguageManager::Fill(const std::string& text) {
    auto list = engine::ParseJson(text, "language file " + language_);
    if (!list) return;
    if (!list->is_array()) {
        engine::Log::Warning("language file " + language_ + ": expected a list of {key, text}");
        return;
    }
    for (size_t i = 0; i < list->size(); ++i) {
        const engine::Fields entry((*list)[i],
                                   "language file " + language_ + ", entry " + std::to_string(i));
        std::optional<std::string> key = entry.Get<std::string>("key");
        std::optional<std::string> value = entry.Get<std::string>("text");
        if (!key || !value) {
            engine::Log::Warning(entry.where() + ": skipped an entry without key and text");
            continue;
        }
        if (!languageDic_.emplace(*key, *value).second)
            engine::Log::Warning("language file " + language_ + ": key \"" + *key +
                                 "\" is repeated; the first text is kept");
    }
}

void LanguageManager::SetLanguage(const std::string& language) {
    language_ = language;
    LoadLanguage();
}

std::string LanguageManager::GetText(const std::string& key) const {
    auto it = languageDic_.find(key);
    return it == languageDic_.end() ? key : it->second;
}

}  // namespace tempolane

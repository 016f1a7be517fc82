#pragma once
// The texts that the code itself shows (all toasts), by short key, for one
// language at a time, read from "Assets/Config/Language/<language>.json".

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tempolane {

// Keys of the texts the game shows.
namespace text {
inline constexpr const char* kNotEnoughCoins = "01";
inline constexpr const char* kNotEnoughNotes = "02";
inline constexpr const char* kNotEnoughCards = "03";
inline constexpr const char* kNoVideo = "04";
inline constexpr const char* kPurchaseFailed = "05";
inline constexpr const char* kNoFuel = "06";
inline constexpr const char* kSongNotLoaded = "07";
}  // namespace text

// One entry of a language file.
struct LanguageData {
    std::string key;
    std::string text;
};

class LanguageManager {
  public:
    static LanguageManager& Instance();

    // Loads the current language's file; `finished` runs once the table is
    // filled. A load overtaken by a later one (SetLanguage) reports when the
    // later one has filled the table.
    void LoadLanguage(std::function<void()> finished = nullptr);
    void Init(std::function<void()> finished = nullptr) { LoadLanguage(std::move(finished)); }
    void SetLanguage(const std::string& language);
    // The text for `key`, or the key itself when the table has none.
    std::string GetText(const std::string& key) const;

    const std::string& language() const { return language_; }
    size_t size() const { return languageDic_.size(); }

  private:
    void Fill(const std::string& text);
    void ReportFinished();

    std::map<std::string, std::string> languageDic_;
    std::string language_ = "English";
    int generation_ = 0;                          // a reload outdates the answer of an earlier one
    std::vector<std::function<void()>> waiting_;  // each load's `finished`, until reported
};

}  // namespace tempolane

#pragma once
// Device preferences: one text value per key, kept in a JSON file under the
// user's data folder. Saves are atomic, so a crash never leaves a torn file;
// a damaged file is kept aside under another name and the preferences start empty.
// Used from the main thread only.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Preferences {
  public:
    // Loads `file` if it exists. An empty path keeps the preferences in memory only.
    explicit Preferences(std::filesystem::path file);

    std::optional<std::string> Get(std::string_view key) const;
    std::string GetString(std::string_view key, std::string_view fallback = {}) const;
    bool Has(std::string_view key) const;
    // Keys and values must be valid UTF-8 (the file is JSON); anything else is refused.
    void Set(std::string_view key, std::string_view value);
    void Delete(std::string_view key);

    // Writes every value to the file; false (with an error line) when it could not.
    // Memory-only preferences have nothing to write and report true.
    bool Save();

    const std::filesystem::path& file() const { return file_; }
    size_t size() const { return values_.size(); }

  private:
    void Load();
    void KeepAside(std::string_view reason);

    std::filesystem::path file_;
    std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace engine

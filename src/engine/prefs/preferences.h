#pragma once
// Device preferences: one text value per key, kept in a JSON file under the
// user's data folder. Saves are atomic, so a crash never leaves a torn file;
// a damaged file (or anything but a regular file in its place) is kept aside
// under another name and the preferences start empty. Members that are not
// text are kept aside alone and the others load. What cannot be kept aside
// (a nearly full disk) is never lost to a save: the save tries again first, and
// is refused when it would still replace it. Used from the main thread only.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/fs/regular_file.h"
#include "engine/json/json.h"

namespace engine {

class Preferences {
  public:
    // The largest file read, and so the largest written.
    static constexpr size_t kMaxPrefsFileBytes = kMaxTextFileBytes;

    // Loads `file` if it exists. An empty path keeps the preferences in memory only.
    explicit Preferences(std::filesystem::path file);

    std::optional<std::string> Get(std::string_view key) const;
    std::string GetString(std::string_view key, std::string_view fallback = {}) const;
    bool Has(std::string_view key) const;
    // Keys and values must be valid UTF-8 (the file is JSON); anything else is refused.
    void Set(std::string_view key, std::string_view value);
    void Delete(std::string_view key);

    // Writes every value to the file; false when it could not. The first
    // failure after a start or a good save is logged as an error naming the
    // folder; repeats are not. Memory-only preferences report true.
    bool Save();

    const std::filesystem::path& file() const { return file_; }
    size_t size() const { return values_.size(); }

  private:
    void Load();
    // Both log what they did; `report` false keeps a repeated failure quiet.
    void KeepAside(const std::string& reason, bool report);
    void KeepMembersAside(bool report);
    // The file's content for a save, or nothing (with `error`) when it would
    // replace something that could not be kept aside.
    std::optional<Json> Document(std::string& error);
    std::filesystem::path Folder() const;
    bool WriteFile(std::string_view text, std::string& error) const;

    std::filesystem::path file_;
    std::map<std::string, std::string, std::less<>> values_;
    bool saveFailureReported_ = false;
    // Why the file was damaged, while it could not be kept aside.
    std::optional<std::string> damagedFile_;
    // Members that are not text and could not be kept aside yet.
    Json unkept_ = Json::object();
};

}  // namespace engine

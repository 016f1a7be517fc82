#pragma once
// The device-kept archive: versioned entries by key, stored as one JSON object
// whose members are the keys and whose values are {"Key","Version","Content"}.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tempolane {

struct DataItem {
    std::string Key;
    int64_t Version = 0;
    std::string Content;
    friend bool operator==(const DataItem&, const DataItem&) = default;
};

// Results handed to the archive's callers.
struct CloudArchiveGetDateResult {
    std::string Key;
    int64_t Version = 0;
    std::string Content;
};

struct ArchiveKeyInfo {
    std::string key;
    int64_t version = 0;
};

struct CloudArchiveGetKeysResult {
    std::vector<ArchiveKeyInfo> KeyVersion;
};

class LocalHostCloudArchive {
  public:
    // The entries in the order they were first stored (the map's order).
    std::vector<DataItem> Data;

    // Replaces Data with what `text` holds; empty or white-space text is an
    // empty archive. Text that is not a JSON object gives a warning, an empty
    // archive and false; members that are not entries are skipped with a warning.
    bool FromJson(std::string_view text);
    std::string ToJson() const;

    const DataItem* Find(std::string_view key) const;
    // Stores `item` under its key, replacing an entry with that key in place.
    void Set(DataItem item);
};

// The largest entry, in UTF-16 bytes.
inline constexpr size_t kMaxArchiveContentBytes = 64512;

// The size of UTF-8 `text` as UTF-16, two bytes per code unit (a character
// outside the BMP takes two units); none when `text` is not valid UTF-8.
std::optional<size_t> Utf16Bytes(std::string_view text);

// Why an entry may not be stored, or none when it may: the version must be
// above 0, key and content valid UTF-8, and the content at most 64512 bytes.
std::optional<std::string> CheckArchiveEntry(std::string_view key, int64_t version,
                                             std::string_view content);

}  // namespace tempolane

/*
 * Converts the archive between JSON text and its entry list, and judges whether an entry may be
 * stored. FromJson passes each member through ReadItem and on to Set, so loaded entries and later
 * ones meet the same replace-or-append step, and ToJson writes the list back. CheckArchiveEntry
 * works apart from the list: Set does not call it, so a caller must run it first for its limits to
 * hold. Its sizes come from Utf16Bytes, which walks the text one UTF-8 sequence at a time.
 */
#include "platform/cloud_archive.h"

#include <algorithm>

#include "engine/json/fields.h"
#include "engine/log/log.h"

namespace tempolane {
namespace {

constexpr const char* kWhat = "local cloud archive";

bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    });
}

// The member name becomes the key; a "Key" field inside the value is not read. An absent Version
// counts as 0 and an absent Content as empty text, but a field that is found and cannot be read
// rejects the whole entry.
std::optional<DataItem> ReadItem(const std::string& key, const engine::Json& value) {
    if (!value.is_object()) return std::nullopt;
    const engine::Fields fields(value, std::string(kWhat) + ", entry \"" + key + "\"");
    const engine::Json* version = fields.Find("Version");
    const engine::Json* content = fields.Find("Content");
    std::optional<int64_t> versionRead = version ? engine::ReadInt64(*version) : int64_t{0};
    std::optional<std::string> contentRead = content ? engine::ReadText(*content) : "";
    if (!versionRead || !contentRead) return std::nullopt;
    return DataItem{key, *versionRead, std::move(*contentRead)};
}

// Length of the UTF-8 sequence that starts with `lead`, or 0 for a byte that cannot start one.
size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    // 0x80 to 0xBF are continuation bytes, and 0xC0 and 0xC1 could only begin overlong ASCII, so
    // both groups fall through to 0.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Whether the bytes after the lead make a shortest-form scalar value.
bool ValidTail(std::string_view seq) {
    // Needs a non-empty `seq` with a lead that SequenceLength accepted.
    auto lead = static_cast<unsigned char>(seq[0]);
    for (size_t i = 1; i < seq.size(); ++i)
        if ((static_cast<unsigned char>(seq[i]) & 0xC0) != 0x80) return false;
    // Two-byte forms need no range check, since SequenceLength already turned away their overlong
    // leads.
    if (seq.size() < 3) return true;
    auto second = static_cast<unsigned char>(seq[1]);
    if (lead == 0xE0 && second < 0xA0) return false;  // overlong
    if (lead == 0xED && second > 0x9F) return false;  // a UTF-16 surrogate
    if (lead == 0xF0 && second < 0x90) return false;  // overlong
    if (lead == 0xF4 && second > 0x8F) return false;  // above U+10FFFF
    return true;
}

}  // namespace

bool LocalHostCloudArchive::FromJson(std::string_view text) {
    Data.clear();
    if (IsBlank(text)) return true;
    auto parsed = engine::ParseJsonObject(text, kWhat);
    if (!parsed) return false;
    for (const auto& [key, value] : parsed->items()) {
        // Loaded entries skip CheckArchiveEntry, so one with version 0 is kept here although it
        // could not pass that check.
        if (auto item = ReadItem(key, value))
            Set(std::move(*item));
        else
            engine::Log::Warning(std::string(kWhat) + ": skipped the entry \"" + key +
                                 "\", which is not {\"Key\",\"Version\",\"Content\"}");
    }
    return true;
}

std::string LocalHostCloudArchive::ToJson() const {
    engine::Json out = engine::Json::object();
    for (const auto& item : Data)
        out[item.Key] = {{"Key", item.Key}, {"Version", item.Version}, {"Content", item.Content}};
    // The replace handler puts U+FFFD where a string is not valid UTF-8; the default handler would
    // throw instead.
    return out.dump(-1, ' ', false, engine::Json::error_handler_t::replace);
}

// The result points into Data, so a Set that appends or a new FromJson can invalidate it.
const DataItem* LocalHostCloudArchive::Find(std::string_view key) const {
    auto it =
        std::find_if(Data.begin(), Data.end(), [key](const DataItem& d) { return d.Key == key; });
    return it == Data.end() ? nullptr : &*it;
}

// Keys stay unique as long as entries are added through here, because Data itself is public and
// enforces nothing.
void LocalHostCloudArchive::Set(DataItem item) {
    auto it = std::find_if(Data.begin(), Data.end(),
                           [&item](const DataItem& d) { return d.Key == item.Key; });
    if (it != Data.end())
        *it = std::move(item);
    else
        Data.push_back(std::move(item));
}

// For "a", U+00E9 and U+1F600 the input is 1 + 2 + 4 bytes; the units are 1 + 1 + 2, so the result
// is 8.
std::optional<size_t> Utf16Bytes(std::string_view text) {
    size_t units = 0;
    for (size_t i = 0; i < text.size();) {
        size_t length = SequenceLength(static_cast<unsigned char>(text[i]));
        // The bounds test must precede ValidTail: substr would shorten a cut-off E2 82 to two
        // bytes, which ValidTail would accept.
        if (length == 0 || i + length > text.size() || !ValidTail(text.substr(i, length)))
            return std::nullopt;
        units += length == 4 ? 2 : 1;
        i += length;
    }
    return units * 2;
}

std::optional<std::string> CheckArchiveEntry(std::string_view key, int64_t version,
                                             std::string_view content) {
    if (version <= 0) return "version 需要大于0，当前为：" + std::to_string(version);
    auto size = Utf16Bytes(content);
    bool keyValid = Utf16Bytes(key).has_value();
    if (!size || !keyValid) {
        return "cloud archive: the key and the content must be valid UTF-8, key:" +
               std::string(keyValid ? key : "(not UTF-8)");
    }
    // The limit itself passes: 32256 BMP characters make exactly 64512 bytes, and one more makes
    // 64514.
    if (*size > kMaxArchiveContentBytes) {
        return "超出存储大小64k（size:" + std::to_string(*size) +
               ">64512），请拆分成多个key，key:" + std::string(key) +
               " version:" + std::to_string(version) + "   content:" + std::string(content);
    }
    return std::nullopt;
}

}  // namespace tempolane

#include "engine/prefs/preferences.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "engine/fs/durable.h"
#include "engine/fs/regular_file.h"
#include "engine/json/json.h"
#include "engine/log/log.h"

namespace engine {
namespace {

using Values = std::map<std::string, std::string, std::less<>>;

std::string ErrnoText(int error) {
    return std::strerror(error);
}

using Fd = FileDescriptor;

// The members of the file: text values load, anything else is set aside.
struct ParsedValues {
    Values values;
    Json bad = Json::object();
};

std::optional<ParsedValues> ParseValues(std::string_view text, const std::string& what) {
    std::optional<Json> document = ParseJsonObject(text, what);
    if (!document) return std::nullopt;
    ParsedValues parsed;
    for (auto member = document->begin(); member != document->end(); ++member) {
        if (member->is_string())
            parsed.values[member.key()] = member->get<std::string>();
        else
            parsed.bad[member.key()] = std::move(*member);
    }
    return parsed;
}

// Tries `base`, then `base-1`, `base-2`…, while `attempt` answers EEXIST, so
// an earlier file is never replaced. The errno value of the last attempt
// (0 on success), with `used` set to the name it was given.
template <class Attempt>
int FirstFreeName(const std::string& base, Attempt attempt, std::filesystem::path& used) {
    int error = EEXIST;
    for (int n = 0; n < 1000 && error == EEXIST; ++n) {
        used = n == 0 ? base : base + "-" + std::to_string(n);
        error = attempt(used);
    }
    return error;
}

std::string AsideBase(const std::filesystem::path& file) {
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    return file.string() + ".damaged-" + std::to_string(stamp);
}

// Never through a link, never over something already there.
int CreateExclusive(const std::filesystem::path& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

// Writes `text` into the new file `fd` and waits until it is on disk; false sets `error`.
bool WriteDurably(Fd& fd, const std::filesystem::path& path, std::string_view text,
                  std::string& error) {
    if (!WriteAll(fd.get(), text) || ::fsync(fd.get()) != 0 || fd.Close() != 0) {
        error = "cannot write " + path.string() + ": " + ErrnoText(errno);
        return false;
    }
    return true;
}

// Clears whatever an interrupted save or anyone else left under the temp name:
// a file, a link (not what it points to) or an empty folder.
void RemoveStale(const std::filesystem::path& path) {
    if (::unlink(path.c_str()) != 0 && errno == EISDIR) ::rmdir(path.c_str());
}

// A fresh temp file beside `file`. When something that cannot be cleared (a
// folder with files in it) holds the usual name, a numbered one is used.
int CreateTemp(const std::filesystem::path& file, std::filesystem::path& temp, std::string& error) {
    int fd = -1;
    int failure = FirstFreeName(
        file.string() + ".tmp",
        [&fd](const std::filesystem::path& name) {
            RemoveStale(name);
            fd = CreateExclusive(name);
            return fd < 0 ? errno : 0;
        },
        temp);
    if (fd < 0) error = "cannot create " + temp.string() + ": " + ErrnoText(failure);
    return fd;
}

// The rename itself lives in the folder's entry list, which needs its own flush.
bool SyncFolder(const std::filesystem::path& folder, std::string& error) {
    Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0 || ::fsync(fd.get()) != 0) {
        error = "cannot flush folder " + folder.string() + ": " + ErrnoText(errno);
        return false;
    }
    return true;
}

// Renames without replacing an existing `to`; returns 0 or the errno value.
int RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef __EMSCRIPTEN__
    errno = ENOSYS;  // the browser's C library has no renameat2
#else
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
#endif
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // Some file systems lack the no-replace flag; a check first is the best they allow.
    std::error_code ec;
    if (std::filesystem::exists(to, ec)) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

bool IsUtf8(std::string_view text) {
    try {
        (void)Json(std::string(text)).dump();
        return true;
    } catch (const Json::type_error&) {
        return false;
    }
}

}  // namespace

Preferences::Preferences(std::filesystem::path file) : file_(std::move(file)) {
    Load();
}

std::optional<std::string> Preferences::Get(std::string_view key) const {
    auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

std::string Preferences::GetString(std::string_view key, std::string_view fallback) const {
    auto found = values_.find(key);
    return found == values_.end() ? std::string(fallback) : found->second;
}

bool Preferences::Has(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void Preferences::Set(std::string_view key, std::string_view value) {
    if (!IsUtf8(key) || !IsUtf8(value)) {
        Log::Warning("Preferences: refused a key or value that is not valid UTF-8 (key of " +
                     std::to_string(key.size()) + " bytes); pass text, or encode bytes first");
        return;
    }
    auto found = values_.find(key);
    if (found != values_.end()) {
        found->second = value;
    } else {
        values_.emplace(std::string(key), std::string(value));
    }
}

void Preferences::Delete(std::string_view key) {
    auto found = values_.find(key);
    if (found != values_.end()) values_.erase(found);
}

bool Preferences::Save() {
    if (file_.empty()) return true;
    std::string error;
    std::optional<Json> document = Document(error);
    if (document && WriteFile(ToCompact(*document), error)) {
        saveFailureReported_ = false;
        PersistWrites();
        return true;
    }
    // A folder that stays unwritable would otherwise fill the log at every save.
    if (!saveFailureReported_) {
        Log::Error("Preferences: cannot save " + file_.string() + " in the folder " +
                   Folder().string() + ": " + error +
                   "; the game goes on, and later saves that fail are not reported again");
    }
    saveFailureReported_ = true;
    return false;
}

std::optional<Json> Preferences::Document(std::string& error) {
    // What could not be kept aside is never saved over: first try again.
    if (damagedFile_) KeepAside(*damagedFile_, false);
    if (damagedFile_) {
        error = "the damaged file could not be kept aside, and a save would replace it";
        return std::nullopt;
    }
    if (!unkept_.empty()) KeepMembersAside(false);
    Json document = Json::object();
    for (const auto& [key, value] : values_) document[key] = value;
    // Still not kept aside: they stay in the file, unless a new value took their key.
    for (const auto& [key, value] : unkept_.items()) {
        if (document.contains(key)) {
            error = "the member \"" + key +
                    "\" that is not text could not be kept aside, and this save would replace it";
            return std::nullopt;
        }
        document[key] = value;
    }
    return document;
}

std::filesystem::path Preferences::Folder() const {
    std::filesystem::path folder = file_.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

bool Preferences::WriteFile(std::string_view text, std::string& error) const {
    // A file the next start would refuse to read must not replace a good one.
    if (text.size() > kMaxPrefsFileBytes) {
        error = "the preferences hold " + std::to_string(text.size()) + " bytes, more than the " +
                std::to_string(kMaxPrefsFileBytes) + " that are read back";
        return false;
    }
    const std::filesystem::path folder = Folder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = "cannot create the folder: " + ec.message();
        return false;
    }
    // The old file stays whole until the rename swaps the finished new one in.
    std::filesystem::path temporary;
    Fd fd(CreateTemp(file_, temporary, error));
    if (fd.get() < 0) return false;
    if (!WriteDurably(fd, temporary, text, error)) {
        ::unlink(temporary.c_str());
        return false;
    }
    if (::rename(temporary.c_str(), file_.c_str()) != 0) {
        error = "cannot replace it: " + ErrnoText(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    if (!SyncFolder(folder, error)) {
        error = "it was written but may not survive a crash: " + error;
        return false;
    }
    return true;
}

void Preferences::Load() {
    if (file_.empty()) return;
    FileRead read = ReadRegularFile(file_, kMaxPrefsFileBytes);
    if (read.error == FileReadError::Missing) return;
    if (!read.ok()) {
        KeepAside("could not be read (" + read.reason + ")", true);
        return;
    }
    auto parsed = ParseValues(read.bytes, "Preferences: " + file_.string());
    if (!parsed) {
        KeepAside("is not a JSON object of text values", true);
        return;
    }
    values_ = std::move(parsed->values);
    unkept_ = std::move(parsed->bad);
    if (!unkept_.empty()) KeepMembersAside(true);
}

void Preferences::KeepAside(const std::string& reason, bool report) {
    std::filesystem::path aside;
    int error = FirstFreeName(
        AsideBase(file_),
        [this](const std::filesystem::path& name) { return RenameNoReplace(file_, name); }, aside);
    if (error == 0 || error == ENOENT) {
        damagedFile_.reset();
        if (error == 0)
            Log::Warning("Preferences: " + file_.string() + " " + reason + "; kept it as " +
                         aside.string() + (report ? " and started empty" : ""));
        return;
    }
    damagedFile_ = reason;
    if (report)
        Log::Error("Preferences: " + file_.string() + " " + reason +
                   " and could not be kept aside as " + aside.string() + ": " + ErrnoText(error) +
                   "; started empty, and no save replaces it until it can be kept aside");
}

void Preferences::KeepMembersAside(bool report) {
    std::string names;
    for (const auto& [key, value] : unkept_.items())
        names += (names.empty() ? "\"" : ", \"") + key + "\"";
    const std::string text = ToCompact(unkept_);
    std::filesystem::path aside;
    std::string error;
    int failure = FirstFreeName(
        AsideBase(file_),
        [&](const std::filesystem::path& name) {
            Fd fd(CreateExclusive(name));
            if (fd.get() < 0) return errno;
            if (WriteDurably(fd, name, text, error)) return 0;
            ::unlink(name.c_str());
            return EIO;
        },
        aside);
    std::string loaded =
        report ? "; loaded the other " + std::to_string(values_.size()) + " values" : std::string();
    if (failure == 0) {
        Log::Warning("Preferences: " + file_.string() + ": the members " + names +
                     " are not text; kept them in " + aside.string() + loaded);
        unkept_ = Json::object();
    } else if (report) {
        Log::Error("Preferences: " + file_.string() + ": the members " + names +
                   " are not text and could not be kept aside (" +
                   (error.empty() ? ErrnoText(failure) : error) +
                   "); saves keep them in the file until they can be" + loaded);
    }
}

}  // namespace engine

#include "engine/prefs/preferences.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "engine/json/json.h"
#include "engine/log/log.h"

namespace engine {
namespace {

using Values = std::map<std::string, std::string, std::less<>>;

enum class ReadResult { Ok, Missing, Failed };

std::string ErrnoText(int error) {
    return std::strerror(error);
}

// Closes a descriptor on every path out of a function.
class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closing can report a late write error, so the save path checks it.
    int Close() {
        int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

  private:
    int fd_;
};

ReadResult ReadWhole(const std::filesystem::path& path, std::string& text, std::string& error) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        // A missing folder on the way means there is no file yet either.
        if (errno == ENOENT || errno == ENOTDIR) return ReadResult::Missing;
        error = ErrnoText(errno);
        return ReadResult::Failed;
    }
    char buffer[16384];
    for (;;) {
        ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got == 0) return ReadResult::Ok;
        if (got < 0) {
            if (errno == EINTR) continue;
            error = ErrnoText(errno);
            return ReadResult::Failed;
        }
        text.append(buffer, static_cast<size_t>(got));
    }
}

std::optional<Values> ParseValues(const std::string& text) {
    Json document = Json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) return std::nullopt;
    Values values;
    for (const auto& [key, value] : document.items()) {
        if (!value.is_string()) return std::nullopt;
        values[key] = value.get<std::string>();
    }
    return values;
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t wrote = ::write(fd, data.data(), data.size());
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(wrote));
    }
    return true;
}

// Writes `text` to `path` and waits until it is on disk; false sets `error`.
bool WriteDurably(const std::filesystem::path& path, std::string_view text, std::string& error) {
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (fd.get() < 0) {
        error = "cannot create " + path.string() + ": " + ErrnoText(errno);
        return false;
    }
    if (!WriteAll(fd.get(), text) || ::fsync(fd.get()) != 0 || fd.Close() != 0) {
        error = "cannot write " + path.string() + ": " + ErrnoText(errno);
        return false;
    }
    return true;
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
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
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
    std::filesystem::path folder = file_.parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        Log::Error("Preferences: cannot save " + file_.string() + ": cannot create folder " +
                   folder.string() + ": " + ec.message());
        return false;
    }

    Json document = Json::object();
    for (const auto& [key, value] : values_) document[key] = value;

    // The old file stays whole until the rename swaps the finished new one in.
    std::filesystem::path temporary = file_;
    temporary += ".tmp";
    std::string error;
    if (!WriteDurably(temporary, ToCompact(document), error)) {
        ::unlink(temporary.c_str());
        Log::Error("Preferences: cannot save " + file_.string() + ": " + error);
        return false;
    }
    if (::rename(temporary.c_str(), file_.c_str()) != 0) {
        error = ErrnoText(errno);
        ::unlink(temporary.c_str());
        Log::Error("Preferences: cannot save " + file_.string() + ": cannot replace it: " + error);
        return false;
    }
    if (!SyncFolder(folder, error)) {
        Log::Error("Preferences: saved " + file_.string() +
                   " but it may not survive a crash: " + error);
        return false;
    }
    return true;
}

void Preferences::Load() {
    if (file_.empty()) return;
    std::string text;
    std::string error;
    switch (ReadWhole(file_, text, error)) {
        case ReadResult::Missing:
            return;
        case ReadResult::Failed:
            KeepAside("could not be read (" + error + ")");
            return;
        case ReadResult::Ok:
            break;
    }
    auto values = ParseValues(text);
    if (!values) {
        KeepAside("is not a JSON object of text values");
        return;
    }
    values_ = std::move(*values);
}

void Preferences::KeepAside(std::string_view reason) {
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    std::string base = file_.string() + ".damaged-" + std::to_string(stamp);
    int error = EEXIST;
    // An earlier copy kept in the same second gets a numbered neighbour, never overwritten.
    for (int n = 0; n < 1000 && error == EEXIST; ++n) {
        std::filesystem::path aside = n == 0 ? base : base + "-" + std::to_string(n);
        error = RenameNoReplace(file_, aside);
        if (error == 0) {
            Log::Warning("Preferences: " + file_.string() + " " + std::string(reason) +
                         "; kept it as " + aside.string() + " and started empty");
            return;
        }
    }
    Log::Error("Preferences: " + file_.string() + " " + std::string(reason) +
               " and could not be kept aside as " + base + "*: " + ErrnoText(error) +
               "; started empty");
}

}  // namespace engine

#pragma once
// Reading and appending to files that come from outside the program (the asset
// folder, the data folder, a path on the command line). Only regular files are
// used: a FIFO, a device or a folder put in a file's place is refused at once
// instead of waited on or read forever, and a file larger than its kind's cap
// is refused before it is read.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// Caps by kind of file, far above anything the game ships.
inline constexpr size_t kMaxTextFileBytes = size_t{8} << 20;    // JSON, text, templates
inline constexpr size_t kMaxAudioFileBytes = size_t{64} << 20;  // MP3
inline constexpr size_t kMaxImageFileBytes = size_t{32} << 20;  // PNG, JPEG

// Owns a file descriptor and closes it on every path out of a scope.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Hands the descriptor over; this one then owns nothing.
    int Release();
    // Closing can report a late write error, so a writer checks it.
    int Close();

  private:
    int fd_;
};

enum class FileReadError { None, Missing, NotRegular, TooLarge, Unreadable };

struct FileRead {
    FileReadError error = FileReadError::None;
    std::string bytes;
    // Why it failed, for the caller's log line ("it is a FIFO, not a regular file").
    std::string reason;

    bool ok() const { return error == FileReadError::None; }
};

// Reads the whole regular file, at most `maxBytes`. Missing means the file or
// a folder on the way does not exist.
FileRead ReadRegularFile(const std::filesystem::path& file, size_t maxBytes);

// Opens a regular file for appending, creating it when absent. A descriptor
// the caller closes, or -1 with `reason` set; never blocks on a FIFO.
int OpenRegularForAppend(const std::filesystem::path& file, std::string& reason);

// Opens a regular file for writing from its start (emptied), creating it when
// absent; the same refusals as OpenRegularForAppend.
int OpenRegularForWrite(const std::filesystem::path& file, std::string& reason);

// Replaces the content of `file` (a regular file or a new one) with `data`;
// every write and the close are checked, so a full disk is an error, with `reason` set.
bool WriteRegularFile(const std::filesystem::path& file, std::string_view data,
                      std::string& reason);

// Writes all of `data` to `fd`, going on after interruptions; false (errno set) on an error.
bool WriteAll(int fd, std::string_view data);

}  // namespace engine

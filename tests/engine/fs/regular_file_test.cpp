/*
 * The tests check that ReadRegularFile and OpenRegularForAppend accept regular files and refuse
 * folders, FIFOs and devices without waiting on them. The fixture gives each test its own
 * temporary folder, where Path names an entry and Fifo creates a named pipe. Refusals are checked
 * by error code or return value and by the reason text.
 */
#include "engine/fs/regular_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "support/temp_dir.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class RegularFileTest : public ::testing::Test {
  protected:
    fs::path Path(const std::string& name) const { return dir_.path() / name; }
    fs::path Fifo(const std::string& name) const {
        fs::path path = Path(name);
        // A failure is recorded with EXPECT because ASSERT returns without a value and cannot be
        // used in a function that returns a path.
        EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0);
        return path;
    }

    testsupport::TempDir dir_;
};

}  // namespace

// Each case would otherwise block on open (a FIFO), never end (/dev/zero) or
// read a folder; all are refused at once.
TEST_F(RegularFileTest, ReadsOnlyRegularFilesUpToTheCap) {
    // The cap is inclusive: a file of 1000 bytes is read and one of 1001 is refused.
    constexpr size_t kCap = 1000;
    dir_.Write("small.json", "{\"a\":1}");
    dir_.Write("exact", std::string(kCap, 'x'));
    dir_.Write("over", std::string(kCap + 1, 'x'));
    fs::create_directory(Path("folder"));
    // Links are judged by what they point to, so this one counts as a character device while the
    // link to small.json reads as a file.
    fs::create_symlink("/dev/zero", Path("zero-link"));
    fs::create_symlink(Path("small.json"), Path("file-link"));
    struct Case {
        fs::path path;
        FileReadError error;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {Path("small.json"), FileReadError::None, ""},
        {Path("file-link"), FileReadError::None, ""},
        {Path("exact"), FileReadError::None, ""},
        {Path("over"), FileReadError::TooLarge, "larger than 1000 bytes"},
        {Path("missing"), FileReadError::Missing, ""},
        {Path("no-folder") / "file", FileReadError::Missing, ""},
        {Path("folder"), FileReadError::NotRegular, "a folder"},
        {Fifo("fifo"), FileReadError::NotRegular, "a FIFO"},
        {"/dev/zero", FileReadError::NotRegular, "a character device"},
        {Path("zero-link"), FileReadError::NotRegular, "a character device"},
    };
    for (const auto& [path, error, reason] : cases) {
        SCOPED_TRACE(path.string());
        auto start = std::chrono::steady_clock::now();
        FileRead read = ReadRegularFile(path, kCap);
        // The limit catches a read that stalls and then returns. One that blocks for good would
        // hang the test here instead.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        EXPECT_EQ(read.error, error);
        // An empty expected reason is found in any string, so those rows do not check the text.
        EXPECT_NE(read.reason.find(reason), std::string::npos) << read.reason;
        if (error != FileReadError::None) {
            EXPECT_TRUE(read.bytes.empty());
        }
    }
    EXPECT_EQ(ReadRegularFile(Path("small.json"), kCap).bytes, "{\"a\":1}");
    EXPECT_EQ(ReadRegularFile(Path("exact"), kCap).bytes.size(), kCap);
}

TEST_F(RegularFileTest, AppendsOnlyToRegularFilesAndNeverWaitsOnAFifo) {
    const fs::path log = Path("log.txt");
    dir_.Write("log.txt", "first\n");
    std::string reason;
    int fd = OpenRegularForAppend(log, reason);
    ASSERT_GE(fd, 0) << reason;
    // The caller owns the descriptor and closes it before the file is read back. The expected text
    // has both lines, which shows that opening kept the old content.
    EXPECT_TRUE(WriteAll(fd, "second\n"));
    ::close(fd);
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "first\nsecond\n");

    // A FIFO with a reader opens without blocking, so it is refused by its kind too.
    const fs::path withReader = Fifo("fifo-with-reader");
    // With O_NONBLOCK a FIFO opens for reading at once even though it has no writer. The
    // descriptor has to stay open until the loop is done, or this case would become the same as
    // the FIFO without a reader.
    int reader = ::open(withReader.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    fs::create_directory(Path("folder"));
    // The folder row has no expected kind, so for it the test asks just for some reason.
    const std::vector<std::pair<fs::path, const char*>> refused = {
        {Fifo("fifo"), "a FIFO"},
        {withReader, "a FIFO"},
        {"/dev/null", "a character device"},
        {Path("folder"), ""},
    };
    for (const auto& [path, kind] : refused) {
        SCOPED_TRACE(path.string());
        // Clearing the text keeps the reason from the previous path from satisfying the checks for
        // this one.
        reason.clear();
        EXPECT_EQ(OpenRegularForAppend(path, reason), -1);
        EXPECT_FALSE(reason.empty());
        EXPECT_NE(reason.find(kind), std::string::npos) << reason;
    }
    ::close(reader);
}

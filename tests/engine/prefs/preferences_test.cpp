/*
 * Exercises a preferences store that loads string pairs from a JSON file on construction and
 * writes them back when Save() is called. Tests usually put a file or an obstacle in a temp
 * folder, construct Preferences on that path, then check the values, the captured log and the
 * folder's contents. Copies set aside on load are found by the word "damaged" in their names,
 * which ties the tests to that naming. The later tests force harder conditions: a child process
 * killed during saves, and a file size limit that makes writes fail.
 */
#include "engine/prefs/preferences.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "engine/json/json.h"
#include "engine/log/log.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces what the file held before and does not create parent folders; a failed open or write
// goes unreported, so callers make the folder first.
void WriteText(const fs::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Every entry of `folder` whose name holds "damaged".
std::vector<fs::path> KeptCopies(const fs::path& folder) {
    std::vector<fs::path> copies;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().find("damaged") != std::string::npos) {
            copies.push_back(entry.path());
        }
    }
    // Directory iteration has no defined order, so sorting lets two listings of the same folder be
    // compared with EXPECT_EQ.
    std::sort(copies.begin(), copies.end());
    return copies;
}

// GoogleTest builds a new fixture object for each test, so each test works in a folder of its own
// that is removed afterwards.
class PreferencesTest : public ::testing::Test {
  protected:
    PreferencesTest() {
        std::string pattern = (fs::temp_directory_path() / "tempolane-prefs-XXXXXX").string();
        // mkdtemp fills in the X characters inside the string's own buffer, so the pattern must be
        // a writable string. If it fails, dir_ stays empty, which SetUp and the destructor both
        // check.
        if (::mkdtemp(pattern.data())) dir_ = pattern;
    }
    ~PreferencesTest() override {
        // The error_code overload keeps a failed removal from throwing out of a destructor.
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    // Fatal assertions cannot be used in a constructor, so the check waits until here; when it
    // fails, the test body is not run.
    void SetUp() override { ASSERT_FALSE(dir_.empty()) << "no temp folder"; }

    fs::path dir_;
};

}  // namespace

TEST_F(PreferencesTest, ValuesSurviveARoundTripThroughACompactFileInANewFolder) {
    const fs::path file = dir_ / "data" / "user" / "prefs.json";
    const std::vector<std::pair<std::string, std::string>> values = {
        {"name", "Grace"},
        {"empty", ""},
        {"unicode", "h\xC3\xA9llo \xE2\x99\xAA"},
        {"escapes", "a \"b\"\n\\c\t"},
        {"", "empty key"},
    };
    {
        Preferences prefs(file);
        EXPECT_EQ(prefs.size(), 0u);
        // "name" is set again by the loop below, so the saved file must hold "Grace" and the count
        // must stay at five.
        prefs.Set("name", "Ada");
        for (const auto& [key, value] : values) prefs.Set(key, value);
        ASSERT_TRUE(prefs.Save());
    }

    std::string text = ReadFile(file);
    auto document = ParseJsonObject(text, "prefs file");
    ASSERT_TRUE(document);
    // The file must equal its own parsed form written compactly, so extra whitespace anywhere
    // between members would fail this.
    EXPECT_EQ(text, ToCompact(*document)) << "written compact";

    Preferences loaded(file);
    EXPECT_EQ(loaded.size(), values.size());
    for (const auto& [key, value] : values) {
        EXPECT_TRUE(loaded.Has(key)) << key;
        EXPECT_EQ(loaded.Get(key), value) << key;
    }
    EXPECT_EQ(loaded.Get("missing"), std::nullopt);
    EXPECT_EQ(loaded.GetString("missing", "fallback"), "fallback");
    EXPECT_EQ(loaded.GetString("name", "fallback"), "Grace");
}

TEST_F(PreferencesTest, DeletedKeysAreGoneFromTheSavedFile) {
    const fs::path file = dir_ / "prefs.json";
    {
        Preferences prefs(file);
        prefs.Set("a", "1");
        prefs.Set("b", "2");
        ASSERT_TRUE(prefs.Save());
    }
    {
        Preferences prefs(file);
        prefs.Delete("a");
        // Deleting a key that does not exist must change nothing; the final size of 1 confirms
        // that only "a" went.
        prefs.Delete("never set");
        EXPECT_FALSE(prefs.Has("a"));
        ASSERT_TRUE(prefs.Save());
    }
    Preferences loaded(file);
    EXPECT_FALSE(loaded.Has("a"));
    EXPECT_EQ(loaded.GetString("a", "gone"), "gone");
    EXPECT_EQ(loaded.Get("b"), "2");
    EXPECT_EQ(loaded.size(), 1u);
}

TEST_F(PreferencesTest, DamagedFileIsKeptAsideAndTheNextSaveLeavesItWhole) {
    // The cases range from text that does not parse, through valid JSON of the wrong shape, to
    // bytes that are not UTF-8. In the number and nested cases the only member is unusable, so the
    // kept copy matches the whole input even if just the bad members are set aside.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not JSON", "hello"},
        {"empty file", ""},
        {"cut short", "{\"music\":\"on"},
        {"array", "[\"a\",\"b\"]"},
        {"plain string", "\"text\""},
        {"number value", "{\"volume\":1}"},
        {"nested object", "{\"music\":{\"on\":\"yes\"}}"},
        {"bad UTF-8", "{\"name\":\"\xFF\xFE\"}"},
    };
    for (const auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        const fs::path folder = dir_ / name;
        fs::create_directories(folder);
        const fs::path file = folder / "prefs.json";
        WriteText(file, content);

        // Loading happens in the constructor, so the capture has to exist before Preferences does
        // or the warnings would be missed.
        LogCapture log;
        Preferences prefs(file);
        EXPECT_EQ(prefs.size(), 0u) << "starts empty";
        auto kept = KeptCopies(folder);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(ReadFile(kept[0]), content);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, file.string()));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, kept[0].string()));

        prefs.Set("music", "off");
        ASSERT_TRUE(prefs.Save());
        // Comparing the full list catches a new copy as well as a renamed or removed one.
        EXPECT_EQ(KeptCopies(folder), kept);
        EXPECT_EQ(ReadFile(kept[0]), content) << "the save left the kept copy alone";
        EXPECT_EQ(Preferences(file).Get("music"), "off");
    }
}

TEST_F(PreferencesTest, EarlierKeptCopiesAreNeverOverwritten) {
    const fs::path file = dir_ / "prefs.json";
    const std::vector<std::string> damaged = {"first", "second", "third"};
    // Each load must move the bad file away under a name not yet taken. Three rounds give three
    // copies, and a reused name would lose an earlier text.
    for (const auto& content : damaged) {
        WriteText(file, content);
        Preferences prefs(file);
    }
    std::vector<std::string> contents;
    for (const auto& copy : KeptCopies(dir_)) contents.push_back(ReadFile(copy));
    // The copies are listed by name, which need not follow the order they were made in, so the
    // contents are sorted before comparing.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first", "second", "third"}));

    // Something that cannot be read as a file at all goes aside as well.
    fs::create_directories(file / "inner");
    // The folder could be created at this path only because the third load had moved the damaged
    // file out of the way.
    LogCapture log;
    Preferences prefs(file);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "could not be read"));
    // Three files from the loop plus the folder make four; KeptCopies matches names and does not
    // care what kind of entry it finds.
    EXPECT_EQ(KeptCopies(dir_).size(), 4u);
    prefs.Set("k", "v");
    EXPECT_TRUE(prefs.Save());
    EXPECT_EQ(Preferences(file).Get("k"), "v");
}

TEST_F(PreferencesTest, FailedSaveIsReportedAndValuesStayInMemory) {
    // A regular file in place of the parent folder makes the save fail for every user, including
    // root, whom permission bits would not stop.
    WriteText(dir_ / "blocker", "a file where a folder should be");
    const fs::path file = dir_ / "blocker" / "prefs.json";
    Preferences prefs(file);
    prefs.Set("coins", "12");
    LogCapture log;
    EXPECT_FALSE(prefs.Save());
    EXPECT_TRUE(log.Contains(LogLevel::Error, file.string()));
    EXPECT_EQ(prefs.Get("coins"), "12");

    // An empty path means there is no backing file, so Save() succeeds without writing.
    Preferences memory{fs::path{}};
    memory.Set("coins", "3");
    EXPECT_TRUE(memory.Save()) << "memory only: nothing to write";
    EXPECT_EQ(memory.Get("coins"), "3");
    // Still the one error from the failed save above; the memory-only save must add none.
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

TEST_F(PreferencesTest, TextThatIsNotUtf8IsRefusedSoTheFileStaysWritable) {
    const fs::path file = dir_ / "prefs.json";
    Preferences prefs(file);
    prefs.Set("name", "Ada");
    LogCapture log;
    // 0xC3 opens a two-byte UTF-8 sequence that never continues, and 0xFF is not valid anywhere in
    // UTF-8. The first call has a bad value, the second a bad key, so both arguments are covered.
    prefs.Set("name", "\xC3");
    prefs.Set("\xFF", "value");
    EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
    // A refused Set leaves the earlier value in place instead of clearing the key.
    EXPECT_EQ(prefs.Get("name"), "Ada");
    EXPECT_EQ(prefs.size(), 1u);
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(Preferences(file).Get("name"), "Ada");
}

TEST_F(PreferencesTest, MembersThatAreNotTextAreKeptAsideAloneAndTheRestLoads) {
    const fs::path file = dir_ / "prefs.json";
    // "data" is a string whose text happens to look like JSON and must load as text; "nested" is a
    // real object and must not.
    WriteText(file,
              R"({"data":"{\"coin\":5}","engine.deviceId":7,"name":"Ada","nested":{"a":"b"}})");
    LogCapture log;
    Preferences prefs(file);
    EXPECT_EQ(prefs.Get("data"), R"({"coin":5})") << "the player's progress survives";
    EXPECT_EQ(prefs.Get("name"), "Ada");
    EXPECT_FALSE(prefs.Has("engine.deviceId"));
    EXPECT_FALSE(prefs.Has("nested"));

    auto kept = KeptCopies(dir_);
    ASSERT_EQ(kept.size(), 1u);
    // The kept copy is a compact object of just the two rejected members, in file order, so the
    // usable values are not duplicated there.
    EXPECT_EQ(ReadFile(kept[0]), R"({"engine.deviceId":7,"nested":{"a":"b"}})");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"engine.deviceId\", \"nested\""));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, kept[0].string()));

    ASSERT_TRUE(prefs.Save());
    Preferences reloaded(file);
    EXPECT_EQ(reloaded.size(), 2u);
    EXPECT_EQ(reloaded.Get("data"), R"({"coin":5})");
    // The saved file now holds text members only, so loading it again sets nothing more aside.
    EXPECT_EQ(KeptCopies(dir_), kept);
}

// Each of these would block the start (a FIFO), read forever (/dev/zero) or
// fail every save (a folder); it is kept aside and the game starts empty.
TEST_F(PreferencesTest, SomethingOtherThanAFileInPlaceOfThePreferencesIsKeptAside) {
    // An ASSERT inside one of these lambdas returns from the lambda only; the loop below still
    // carries on with the case.
    const std::vector<std::pair<const char*, std::function<void(const fs::path&)>>> cases = {
        {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
        {"folder", [](const fs::path& p) { fs::create_directories(p / "inner"); }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        const fs::path folder = dir_ / name;
        fs::create_directories(folder);
        const fs::path file = folder / "prefs.json";
        make(file);
        LogCapture log;
        Preferences prefs(file);
        EXPECT_EQ(prefs.size(), 0u);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "not a regular file"));
        // Only names are listed here. Opening the kept FIFO or the link to /dev/zero could hang
        // the test.
        EXPECT_EQ(KeptCopies(folder).size(), 1u);
        prefs.Set("coins", "4");
        ASSERT_TRUE(prefs.Save());
        // symlink_status does not follow links, so a link left at this path would fail even if it
        // led to a regular file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
        EXPECT_EQ(Preferences(file).Get("coins"), "4");
    }
}

// Whatever sits under the temp name, the save goes through, never writes
// through a link and leaves prefs.json a plain file.
TEST_F(PreferencesTest, SaveGoesThroughWhateverHoldsTheTempName) {
    const fs::path outside = dir_ / "outside.txt";
    const std::vector<std::pair<const char*, std::function<void(const fs::path&)>>> cases = {
        {"stale temp file", [](const fs::path& p) { WriteText(p, "{\"half"); }},
        {"link to a file outside", [&](const fs::path& p) { fs::create_symlink(outside, p); }},
        {"link to nowhere", [&](const fs::path& p) { fs::create_symlink(dir_ / "none", p); }},
        {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"empty folder", [](const fs::path& p) { fs::create_directory(p); }},
        {"folder with a file",
         [](const fs::path& p) {
             fs::create_directory(p);
             WriteText(p / "x", "x");
         }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        // Written afresh for each case, so a save that wrote through a link shows up under that
        // case's own trace.
        WriteText(outside, "keep me");
        const fs::path folder = dir_ / name;
        fs::create_directories(folder);
        const fs::path file = folder / "prefs.json";
        // This must be the same temp name that Save() uses; under another name the obstacle would
        // sit unused and the case would prove nothing.
        make(fs::path(file.string() + ".tmp"));
        Preferences prefs(file);
        prefs.Set("coins", "9");
        ASSERT_TRUE(prefs.Save());
        // The second save shows that the first left nothing behind under the temp name that would
        // block the next.
        ASSERT_TRUE(prefs.Save()) << "and again";
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
        EXPECT_EQ(Preferences(file).Get("coins"), "9");
        EXPECT_EQ(ReadFile(outside), "keep me");
    }
}

TEST_F(PreferencesTest, AFolderThatCannotBeWrittenIsReportedOncePerStart) {
    WriteText(dir_ / "blocker", "a file where a folder should be");
    const fs::path folder = dir_ / "blocker" / "data";
    Preferences prefs(folder / "prefs.json");
    prefs.Set("coins", "12");
    LogCapture log;
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(prefs.Save());
    // Three failed saves through one Preferences object give a single error, so a game that saves
    // often does not flood the log.
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "folder " + folder.string()));
}

// Blocks until something in `folder` is created, opened or written (or a bound passes).
class FolderWatch {
  public:
    // IN_NONBLOCK is what lets the read loop in Forget() end once the queue is empty; a blocking
    // descriptor would hang there.
    explicit FolderWatch(const fs::path& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_OPEN | IN_MODIFY | IN_MOVED_TO);
    }
    ~FolderWatch() { ::close(fd_); }
    // Discards events already queued, so the next wait answers to new activity and not to saves
    // that are over.
    void Forget() {
        char events[4096];
        while (::read(fd_, events, sizeof events) > 0) {
        }
    }
    // Waits at most 10,000 ms and returns false on a timeout or a poll error, so a stalled child
    // cannot hang the test.
    bool WaitForActivity() {
        pollfd watch{fd_, POLLIN, 0};
        return ::poll(&watch, 1, 10000) == 1;
    }

  private:
    int fd_;
};

// A child process saves large values in a loop and is killed while it touches
// the folder; whatever it left behind must load as one whole state.
TEST_F(PreferencesTest, SaveKilledMidwayLeavesAWholeFile) {
    // Four values of 64 KiB make a file of over 256 KiB, which gives the kill a wider window to
    // land in the middle of a write.
    constexpr int kKeys = 4;
    constexpr size_t kValueSize = 64 * 1024;
    constexpr int kMaxGenerations = 10000;
    const fs::path file = dir_ / "prefs.json";
    // Neighbouring generations always get different letters: 1 gives 'b', 25 gives 'z', 26 gives
    // 'a'. A file mixing two successive saves would therefore show.
    auto valueFor = [](int generation) {
        return std::string(kValueSize, static_cast<char>('a' + generation % 26));
    };
    // Appended rather than "k" + ..., which GCC 12 misreads as an overlapping copy.
    auto keyFor = [](int k) {
        std::string key = "k";
        key += std::to_string(k);
        return key;
    };

    // The repeated zeros and growing delays spread the kill over different moments of a save. The
    // folder carries over between rounds, so each new child starts from what the previous kill
    // left.
    for (int delayMicros : {0, 0, 0, 20, 100, 400, 2000, 10000}) {
        SCOPED_TRACE("kill " + std::to_string(delayMicros) + " us after file activity");
        FolderWatch watch(dir_);
        // The child sends one byte after its first complete save, so the parent does not kill it
        // before a whole file exists.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child leaves through _exit on each path, so it does not run the fixture's
        // destructor, which would delete the folder the parent is about to check. The death signal
        // ends the child if the test process dies first.
        if (child == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::close(ready[0]);
            Preferences prefs(file);
            for (int generation = 1; generation <= kMaxGenerations; ++generation) {
                for (int k = 0; k < kKeys; ++k) {
                    prefs.Set(keyFor(k), valueFor(generation));
                }
                prefs.Set("generation", std::to_string(generation));
                // Exit codes 2 and 3 mark a failed save and a failed pipe write; the parent's
                // status check accepts neither.
                if (!prefs.Save()) ::_exit(2);
                if (generation == 1 && ::write(ready[1], "x", 1) != 1) ::_exit(3);
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        char signal = 0;
        // The parent has closed its own write end, so if the child dies before reporting, this
        // read returns 0 instead of blocking forever.
        ssize_t got = ::read(ready[0], &signal, 1);
        ::close(ready[0]);
        if (got == 1) {
            // The kill follows the next save into the folder, so it lands while files change.
            watch.Forget();
            watch.WaitForActivity();
            std::this_thread::sleep_for(std::chrono::microseconds(delayMicros));
        }
        ::kill(child, SIGKILL);
        int status = 0;
        // Reaping the child before loading guarantees that nothing is still writing, and doing so
        // before the check of `got` leaves no child behind when that check fails.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_EQ(got, 1) << "the child never finished its first save";
        // A child that finished all its generations before the kill exits with 0, which is also
        // accepted.
        ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0));

        LogCapture log;
        Preferences loaded(file);
        // A half-written temp file left by the kill must not count as damage: the load has to be
        // silent.
        EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0u);
        EXPECT_TRUE(KeptCopies(dir_).empty()) << "nothing was damaged";
        // The "0" fallback turns a missing key into a failure of the next check instead of an
        // exception from stoi.
        int generation = std::stoi(loaded.GetString("generation", "0"));
        ASSERT_GE(generation, 1);
        for (int k = 0; k < kKeys; ++k) {
            // Comparing inside EXPECT_TRUE keeps two 64 KiB strings out of the failure message.
            EXPECT_TRUE(loaded.GetString(keyFor(k)) == valueFor(generation))
                << "key " << k << " belongs to generation " << generation;
        }
    }
}

namespace {

// Files of this process cannot grow past `bytes` while it lives, as on a nearly full disk.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = ::signal(SIGXFSZ, SIG_IGN);  // a write past it fails instead of killing
        rlimit limit = saved_;
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can
        // raise the soft one again without privileges.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Both settings apply to the whole process, so they must be put back before later code writes
    // larger files.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, previous_);
    }

  private:
    rlimit saved_{};
    sighandler_t previous_;
};

}  // namespace

// A member that could not be kept aside is never dropped by a save: the save
// keeps it in the file, or is refused when a new value took its key, and the
// member goes aside as soon as there is room.
TEST_F(PreferencesTest, MembersThatCouldNotBeKeptAsideSurviveEverySave) {
    const fs::path file = dir_ / "prefs.json";
    // The member is 3008 bytes long, so neither a copy of it nor a save that still contains it
    // fits under the 1024-byte limit used below.
    const std::string big = R"({"x":")" + std::string(3000, 'b') + R"("})";
    for (bool takeTheKey : {false, true}) {
        SCOPED_TRACE(takeTheKey ? "a new value under its key" : "other values change");
        // Starts each round without copies, so the emptiness check at its end speaks for that
        // round alone.
        for (const fs::path& copy : KeptCopies(dir_)) fs::remove(copy);
        WriteText(file, R"({"data":"{\"coin\":5}","big":)" + big + "}");
        {
            // Declared first and so destroyed last, the limit covers the load and the save, and it
            // ends before the next round writes its large file.
            FileSizeLimit nearlyFull(1024);
            LogCapture log;
            Preferences prefs(file);
            EXPECT_TRUE(log.Contains(LogLevel::Error, "could not be kept aside"));
            prefs.Set("data", R"({"coin":6})");
            if (takeTheKey) prefs.Set("big", "text");
            // Both rounds must fail: with "big" still in it the file is too large to write, and
            // once a new value has its key the save would lose the member.
            EXPECT_FALSE(prefs.Save());
        }
        EXPECT_NE(ReadFile(file).find(big), std::string::npos) << "still in the file";
        EXPECT_TRUE(KeptCopies(dir_).empty());
    }
    Preferences later(file);  // room again: it goes aside, and a save no longer needs it
    ASSERT_EQ(KeptCopies(dir_).size(), 1u);
    EXPECT_EQ(ReadFile(KeptCopies(dir_)[0]), R"({"big":)" + big + "}");
    ASSERT_TRUE(later.Save());
    // The coin count is still 5, since the saves that tried to store 6 failed and left the file
    // untouched.
    EXPECT_EQ(ReadFile(file), R"({"data":"{\"coin\":5}"})");
}

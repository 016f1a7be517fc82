/*
 * Checks how the music manager plays, preloads, pauses and stops songs on the scene's music
 * player, and what it answers when it cannot. PlayMusic and PreloadMusic answer through a
 * callback, so PlayerTestBase wraps them in Await, which settles the game until the answer
 * arrives. Songs are written and loaded first, because the manager refuses a song that the catalog
 * does not offer. Web songs come from LoopbackServer, which serves a real MP3 over HTTP from a
 * thread of its own.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/log/log.h"
#include "song_fixture.h"

namespace {

using songtest::SongSpec;
using tempolane::MusicState;

// Serves one file over HTTP on 127.0.0.1: "/song.mp3" answers 200 with the
// bytes, any other path 404, until the server goes.
class LoopbackServer {
  public:
    explicit LoopbackServer(std::string body) : body_(std::move(body)) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        // The port is left at 0, so the system picks a free one and getsockname reads it back for
        // Url. Listening starts before the thread does, so an early connection waits in the queue
        // instead of being refused.
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            listen(listener_, 4) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw std::runtime_error("loopback server failed to start");
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackServer() {
        stopping_ = true;
        // The thread may be blocked in accept. Shutting the listener down makes accept fail, and
        // Serve then returns; without it the join below could wait forever.
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        thread_.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    void Serve() {
        while (!stopping_) {
            int client = accept(listener_, nullptr, nullptr);
            if (client < 0) return;
            std::string request;
            char buffer[1024];
            // A request can arrive in pieces, so reading goes on until the blank line that ends
            // the headers, or until the client closes or fails.
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t got = recv(client, buffer, sizeof(buffer), 0);
                if (got <= 0) break;
                request.append(buffer, static_cast<size_t>(got));
            }
            // Matching at position 0 with the space after the path accepts only that exact path;
            // /gone.mp3 gets the 404.
            bool found = request.rfind("GET /song.mp3 ", 0) == 0;
            std::string body = found ? body_ : "missing";
            std::string reply = std::string(found ? "HTTP/1.1 200 OK" : "HTTP/1.1 404 Not Found") +
                                "\r\nContent-Length: " + std::to_string(body.size()) +
                                "\r\nConnection: close\r\n\r\n" + body;
            // send may take only part of a large reply, so the rest is sent from where it stopped.
            // MSG_NOSIGNAL turns a client that hung up into an error return; the default signal
            // would end the whole test program.
            for (size_t sent = 0; sent < reply.size();) {
                ssize_t n = send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<size_t>(n);
            }
            close(client);
        }
    }

    std::string body_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

class PlayerTestBase : public songtest::SongTest {
  protected:
    // The answer of a preload or play, once it came.
    std::optional<bool> Await(const std::function<void(std::function<void(bool)>)>& start) {
        // Three outcomes are kept apart: true, false, and empty when no answer came. A request
        // that never answers therefore fails a comparison with false as well.
        std::optional<bool> answer;
        start([&answer](bool ok) { answer = ok; });
        SettleUntil([&answer] { return answer.has_value(); });
        return answer;
    }
    // Web downloads answer from a worker; the bound only stops a hung test.
    void SettleUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 1000 && !done(); ++i) {
            Settle(1);
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    std::optional<bool> Play(int id, bool loop = false) {
        return Await([&](auto done) { music().PlayMusic(id, done, loop); });
    }
    std::optional<bool> Preload(int id) {
        return Await([&](auto done) { music().PreloadMusic(id, done); });
    }
};

class MusicPlayerTest : public PlayerTestBase {
  protected:
    static constexpr float kSeconds = 0.5f;

    void SetUp() override {
        // A named SongSpec: copying the temporary that NoChart() returns a reference
        // to makes GCC's optimiser warn of an uninitialised read.
        SongSpec noChart;
        noChart.NoChart();
        WriteSongs({{}, {}, noChart});
        WriteAsset("Music/Test/Audio/song1.mp3", songtest::ToneMp3(kSeconds));
        ASSERT_EQ(LoadSongs(), 1);
    }
};

// Has no SetUp, since the song URLs need the server's port and the server is started in the test.
class MusicWebAudioTest : public PlayerTestBase {};

// The game's own asset workers, so clips arrive in whatever order they decode.
class MusicRequestOrderTest : public PlayerTestBase {
  protected:
    static constexpr float kShort = 0.2f;

    void Configure(engine::EngineConfig& config) override {
        SongTest::Configure(config);
        config.assetWorkers = engine::AssetCatalog::kDefaultWorkers;
    }
    void SetUp() override {
        WriteSongs(std::vector<SongSpec>(8));
        // Songs 3 to 5 take far longer to decode than song 8.
        const std::string longTone = songtest::ToneMp3(20.0f);
        // Songs 3, 5 and 4 are each the overtaken request of one race below. Using a new one each
        // time means that its clip has not been loaded by an earlier race.
        for (const char* id : {"3", "4", "5"})
            WriteAsset(std::string("Music/Test/Audio/song") + id + ".mp3", longTone);
        WriteAsset("Music/Test/Audio/song8.mp3", songtest::ToneMp3(kShort));
        ASSERT_EQ(LoadSongs(), 1);
    }
};

TEST_F(MusicPlayerTest, PlayPauseResumeAndStopDriveTheScenesMusicPlayer) {
    EXPECT_EQ(music().GetNowIndex(), -1);
    engine::LogCapture log;
    ASSERT_EQ(Play(1, true), true);
    EXPECT_EQ(music().GetNowIndex(), 1);
    EXPECT_EQ(music().GetNowState(), MusicState::Playing);
    EXPECT_TRUE(player()->loop());
    EXPECT_NEAR(music().GetMusicLength(), kSeconds, 1e-3);
    EXPECT_TRUE(log.Contains("Play music: 1"));

    // Some play time must pass before the pause, or a held time of 0 would look the same as a
    // stopped one.
    Settle(6);
    music().PauseMusic();
    EXPECT_EQ(music().GetNowState(), MusicState::Pause);
    const double heldAt = player()->time();
    EXPECT_GT(heldAt, 0.0);
    Settle(6);
    EXPECT_EQ(player()->time(), heldAt);
    music().ResumeMusic();
    EXPECT_EQ(music().GetNowState(), MusicState::Playing);
    // Stopped and paused both report Pause; the difference is that stopping sets the time back to
    // 0.
    music().StopMusic();
    EXPECT_EQ(music().GetNowState(), MusicState::Pause);
    EXPECT_EQ(player()->time(), 0.0);
    for (const char* line : {"Pause music", "Resume music", "Stop music"})
        EXPECT_TRUE(log.Contains(line));
}

TEST_F(MusicPlayerTest, PreloadPutsTheClipInThePlayerWithoutPlayingIt) {
    player()->SetLoop(true);
    ASSERT_EQ(Preload(1), true);
    ASSERT_NE(player()->clip(), nullptr);
    EXPECT_NEAR(music().GetMusicLength(), kSeconds, 1e-3);
    EXPECT_EQ(music().GetNowState(), MusicState::Pause);
    EXPECT_TRUE(player()->loop());
    EXPECT_EQ(music().GetNowIndex(), -1);
}

// A level preloads its song and starts it a second later from the player;
// a player whose clip was taken meanwhile must get the song again.
TEST_F(MusicPlayerTest, APreloadedSongPlaysFromThePlayerAndATakenClipIsLoadedAgain) {
    ASSERT_EQ(Preload(1), true);
    // Holding the clip keeps it alive, so an equal pointer later really means the same clip and
    // not a new one at a reused address.
    const std::shared_ptr<engine::AudioClip> preloaded = player()->clip();
    ASSERT_EQ(Play(1), true);
    EXPECT_EQ(player()->clip(), preloaded);
    EXPECT_EQ(music().GetNowState(), MusicState::Playing);

    music().StopMusic();
    player()->SetClip(nullptr);
    engine::LogCapture log;
    ASSERT_EQ(Play(1), true);
    EXPECT_EQ(player()->clip(), preloaded);
    EXPECT_EQ(music().GetNowState(), MusicState::Playing);
    EXPECT_FALSE(log.Contains("has no clip"));
}

TEST_F(MusicPlayerTest, ASongThatCannotBePlayedReportsFalseAndSaysWhy) {
    struct Case {
        int id;
        const char* line;
    };
    // 2 has no audio file, 3 no chart, 9 no song at all.
    for (const Case& c :
         {Case{2, "Music clip is not loaded: 2"}, Case{3, "Music data is not find: 3"},
          Case{9, "Music data is not find: 9"}}) {
        SCOPED_TRACE(c.id);
        engine::LogCapture log;
        EXPECT_EQ(Play(c.id), false);
        EXPECT_EQ(Preload(c.id), false);
        EXPECT_TRUE(log.Contains(c.line));
    }
    EXPECT_EQ(music().GetNowIndex(), -1);

    // Song 1 can be played, so what fails from here on is the missing player. The Settle that
    // follows gives the removal time to take effect before Play looks for the object.
    engine::Destroy(engine().scene().Find(tempolane::MusicManager::kMusicPlayerName));
    Settle(1);
    engine::LogCapture log;
    EXPECT_EQ(Play(1), false);
    EXPECT_EQ(music().GetNowState(), MusicState::Pause);
    EXPECT_EQ(music().GetMusicLength(), 0.0f);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "the scene has no music player"));
}

TEST_F(MusicWebAudioTest, AWebSongIsDownloadedAndAFailedDownloadStillAnswers) {
    LoopbackServer server(songtest::ToneMp3(0.25f));
    WriteSongs({SongSpec().Url(server.Url("/song.mp3")), SongSpec().Url(server.Url("/gone.mp3"))});
    ASSERT_EQ(LoadSongs(), 1);

    ASSERT_EQ(Preload(1), true);
    EXPECT_NEAR(music().GetMusicLength(), 0.25f, 1e-3);
    ASSERT_EQ(Play(1), true);
    EXPECT_EQ(music().GetNowState(), MusicState::Playing);
    engine::LogCapture log;
    // The 404 carries the body "missing", which must not be taken for audio; the request has to
    // answer false instead of staying open.
    EXPECT_EQ(Preload(2), false);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "the web audio of song 2 could not be"));
    EXPECT_TRUE(log.Contains("Music clip is not loaded: 2"));
}

TEST_F(MusicRequestOrderTest, TheLatestRequestOwnsThePlayerAndAnOvertakenOneReportsFalse) {
    struct Case {
        int first, second;
        const char* why;
    };
    // The second request of the second case answers from the cache inside its call.
    for (const Case& c : {Case{3, 8, "both decoding"}, Case{5, 8, "the later one cached"}}) {
        SCOPED_TRACE(c.why);
        engine::LogCapture log;
        std::optional<bool> first, second;
        // No frame runs between the two calls, so the second request is made while the first is
        // still open. The later one wins whichever clip is ready first.
        music().PlayMusic(
            c.first, [&first](bool ok) { first = ok; }, false);
        music().PlayMusic(
            c.second, [&second](bool ok) { second = ok; }, false);
        SettleUntil([&] { return first && second; });
        EXPECT_EQ(first, false);
        EXPECT_EQ(second, true);
        EXPECT_EQ(music().GetNowIndex(), c.second);
        EXPECT_EQ(music().GetNowState(), MusicState::Playing);
        // The length tells which clip the player holds: 0.2 seconds for song 8, against 20 for the
        // overtaken song.
        EXPECT_NEAR(music().GetMusicLength(), kShort, 1e-3);
        EXPECT_TRUE(log.Contains("PlayMusic: song " + std::to_string(c.first) +
                                 " was overtaken by a later request"));
        music().StopMusic();
    }
    // A preload overtaken by a play leaves the playing song alone too.
    std::optional<bool> preload, play;
    music().PreloadMusic(4, [&preload](bool ok) { preload = ok; });
    music().PlayMusic(
        8, [&play](bool ok) { play = ok; }, true);
    SettleUntil([&] { return preload && play; });
    EXPECT_EQ(preload, false);
    EXPECT_EQ(play, true);
    // If the late preload had replaced the clip, the length would be 20 seconds.
    EXPECT_NEAR(music().GetMusicLength(), kShort, 1e-3);
}

}  // namespace

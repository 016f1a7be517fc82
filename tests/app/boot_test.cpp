// Start-up through the shipped main scene: the gate, the first screen a new
// and a returning player get, and the network watch against loopback servers
// (one that answers as told, one that refuses, one that never answers).

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "app/main_session.h"
#include "core/data_manager.h"
#include "core/global.h"
#include "engine/log/log.h"
#include "game/level/game_manager.h"
#include "game/level/level_commands.h"
#include "platform/brisol_sdk.h"
#include "support/temp_dir.h"
#include "ui/boot/main.h"
#include "ui/framework/level_launcher.h"
#include "ui/framework/ui_manager.h"
#include "ui/views/game_view.h"
#include "ui/views/loading_view.h"

namespace {

using tempolane::Main;
using tempolane::MainSession;
using Stage = Main::Stage;

// Simulated seconds per frame. RunUntil divides its time limits by this, so a limit of 5 seconds
// is about 300 frames, however long they take in real time.
constexpr float kStep = 1.0f / 60.0f;

// A socket on 127.0.0.1 that listens and never accepts: connections wait, unanswered.
class SilentPort {
  public:
    // The zeroed address leaves the port at 0, which lets the system pick a free one. getsockname
    // then reads back which port that was.
    SilentPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd_, 8);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        // The socket address holds the port in network byte order, and the URLs need it as a plain
        // number.
        port_ = ntohs(address.sin_port);
    }
    ~SilentPort() { ::close(fd_); }
    int port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

// The number is copied out before the destructor closes the socket, so the caller gets a port that
// was free a moment ago and on which a connection is refused.
int ClosedPort() {
    SilentPort bound;  // closed again at once
    return bound.port();
}

// Answers HEAD /probe with the status it is told.
class ProbeServer {
  public:
    ProbeServer() {
        // The library sends HEAD requests to the GET handlers as well, so this one route answers
        // the probe.
        server_.Get("/probe", [this](const httplib::Request&, httplib::Response& response) {
            response.status = status.load();
        });
        // Bound before the thread starts, so url() has its port as soon as the constructor
        // returns.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~ProbeServer() {
        // stop() makes listen_after_bind return. Without it the join would wait for ever, and
        // without the join the thread's destructor would end the program.
        server_.stop();
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/probe"; }
    // Atomic because the test changes it while the server thread reads it.
    std::atomic<int> status{200};

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// Owns one data folder and at most one open session. A test may close the session and boot again
// on the same folder, which is how a returning player is played out.
class BootTest : public ::testing::Test {
  protected:
    ~BootTest() override { session_.reset(); }

    engine::EngineConfig Config() {
        engine::EngineConfig config;
        config.assetsDir = TEMPOLANE_BUILT_ASSETS;
        // The same folder on each call, so a later session reads what an earlier one saved.
        config.dataDir = data_.path();
        config.fixedStep = kStep;
        return config;
    }

    // The guide step a previous run saved.
    void SaveGuide(int guideId) {
        // A short-lived game instance that writes the save and is gone when the function returns.
        // Callers reset session_ first, so it does not overlap with an open session.
        tempolane::GameInstance earlier(Config());
        tempolane::DataManager::Instance().SetData("guideId", guideId);
        tempolane::DataManager::Instance().SaveData();
    }

    MainSession& Boot(std::string probe = "") {
        auto opened = MainSession::Open(Config(), {probe, true});
        EXPECT_TRUE(opened.session) << opened.error;
        session_ = std::move(opened.session);
        // Has to be set before the first Step, or the FirstFrame event would not reach this file.
        tempolane::BrisolSdk::SetAnalyticsLog(data_.path() / "analytics.jsonl");
        return *session_;
    }

    // Runs until `done`, with a little wall time per frame for loopback answers.
    bool RunUntil(const std::function<bool()>& done, float seconds) {
        const int frames = static_cast<int>(seconds / kStep);
        // The condition is tested before each frame and once more after the last, so one that
        // already holds costs no frame and one met by the last frame still counts. A condition
        // that is never true simply lets the given time pass.
        for (int i = 0; i < frames && !done(); ++i) {
            session_->Step();
            // The sleep gives real sockets time to answer while simulated time runs much faster. A
            // limit of 600 simulated seconds is about 36000 frames and so at least 18 real
            // seconds, enough for a 5-second time-out.
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return done();
    }

    // Stage::Stopped does not count as booted, so a start-up that stops there runs to the limit
    // and gives false.
    bool Booted() {
        return RunUntil([this] {
            Stage s = session_->main()->stage();
            return s == Stage::Home || s == Stage::FirstLevel;
        }, 10.0f);
    }

    std::string Analytics() const {
        // A file that does not exist reads as an empty string, so the searches in it fail instead
        // of the read.
        std::ifstream in(data_.path() / "analytics.jsonl");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // A tap on the road, away from the HUD's buttons.
    void StartTheLevel() {
        auto& input = session_->engine().input();
        input.Press(0, {360.0f, 400.0f});
        // A frame has to run between press and release, so that the game sees the finger down
        // before it goes up.
        session_->Step();
        input.Release(0, {360.0f, 400.0f});
        ASSERT_TRUE(RunUntil([] { return tempolane::Global::Instance().isGaming; }, 5.0f));
    }

    // Declared before session_, so the folder is still there while the session is being destroyed.
    testsupport::TempDir data_;
    std::unique_ptr<MainSession> session_;
};

TEST_F(BootTest, TheFourthCompletionOpensTheGateAndAFifthDoesNothing) {
    MainSession& session = Boot();
    Main* main = session.main();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->stage(), Stage::Loading);
    // Waits for the gate itself, so the extra CheckInit below is certain to come after it has
    // opened.
    ASSERT_TRUE(RunUntil([main] { return main->isInit; }, 5.0f));
    EXPECT_EQ(main->initCount, 4);
    // Starts only now, so the lines of the real opening are not in it and a match could come only
    // from the extra call.
    engine::LogCapture log;
    main->CheckInit();
    EXPECT_EQ(main->initCount, 4);
    EXPECT_FALSE(log.Contains("GuideId: ")) << "the gate opens once";
    EXPECT_FALSE(log.Contains("初始化SDK"));
}

TEST_F(BootTest, ANewPlayerGoesStraightIntoTheFirstSongAndAReturningOneHome) {
    struct Case {
        int saved;  // -2: nothing saved, a first start
        Stage stage;
        const char* shown;
    };
    // The order matters: the cases share one data folder, so the one with nothing saved has to run
    // before any guide step is written. The values -1 and 0 sit on either side of the border
    // between the first level and home.
    for (const Case& c : {Case{-2, Stage::FirstLevel, "GameView"}, Case{-1, Stage::FirstLevel, "GameView"},
                          Case{0, Stage::Home, "BottomView"}, Case{6, Stage::Home, "BottomView"}}) {
        SCOPED_TRACE(c.saved);
        // The session is closed before its log is removed. Events left from the previous case
        // would otherwise satisfy the searches below.
        session_.reset();
        std::filesystem::remove(data_.path() / "analytics.jsonl");
        if (c.saved != -2) SaveGuide(c.saved);
        MainSession& session = Boot();
        ASSERT_TRUE(Booted());
        EXPECT_EQ(session.main()->stage(), c.stage);
        // Reaching the stage is not the end of the change of screens, so one more second passes
        // before the views are checked.
        RunUntil([] { return false; }, 1.0f);
        EXPECT_TRUE(session.Shows(c.shown));
        EXPECT_FALSE(session.Shows("LoadingView"));
        const std::string events = Analytics();
        EXPECT_NE(events.find(R"("eventName":"FirstFrame","data":{"frame":1},"level":6)"),
                  std::string::npos)
            << events;
        EXPECT_NE(events.find(R"("eventName":"Load","data":{"time":)"), std::string::npos);
        // What follows is the state of the first song, which a returning player on the home screen
        // has not started.
        if (c.stage != Stage::FirstLevel) continue;
        const tempolane::Global& global = tempolane::Global::Instance();
        EXPECT_EQ(global.musicId, global.songSort.front());
        EXPECT_EQ(global.selectCarId, 1);
        ASSERT_NE(tempolane::GameManager::instance(), nullptr);
        EXPECT_TRUE(tempolane::GameManager::instance()->gameObject()->activeSelf());
    }
}

// A catalog that gives nothing to play stops the start-up with words on the
// loading screen, never with a screen that waits for ever.
TEST_F(BootTest, ACatalogWithNothingToPlaySaysSoOnTheLoadingScreen) {
    namespace fs = std::filesystem;
    struct Case {
        const char* file;
        const char* text;  // null: the file is missing
        const char* says;
    };
    // A missing list and an unreadable one must give the same words. The car case leaves the song
    // list intact, so its own message is the one that shows.
    const Case cases[] = {
        {"Config/MusicList.json", nullptr, "the song list has no song with a chart"},
        {"Config/MusicList.json", "{ not json", "the song list has no song with a chart"},
        {"Config/CarList.json", "[]", "the car list is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + (c.text ? c.text : "missing"));
        session_.reset();
        testsupport::TempDir assets;
        // Everything but the songs' audio, which no start-up reads.
        const fs::path built(TEMPOLANE_BUILT_ASSETS);
        // Works on a copy, because each case damages a file and the built assets are shared with
        // other tests.
        for (const auto& entry : fs::directory_iterator(built))
            if (entry.path().filename() != "Music")
                fs::copy(entry.path(), assets.path() / entry.path().filename(),
                         fs::copy_options::recursive);
        fs::create_directories(assets.path() / "Music/Original");
        // The Config folder is brought back without the audio, so the songs keep their charts and
        // only the damaged file can stop the start-up.
        fs::copy(built / "Music/Original/Config", assets.path() / "Music/Original/Config");
        // Removed in each case, and written again only when the case has a text, which leaves null
        // as the missing file.
        fs::remove(assets.path() / c.file);
        if (c.text) assets.Write(c.file, c.text);
        engine::EngineConfig config = Config();
        config.assetsDir = assets.path();
        auto opened = MainSession::Open(std::move(config), {std::string(), true});
        ASSERT_TRUE(opened.session) << opened.error;
        session_ = std::move(opened.session);
        Main& main = *session_->main();
        ASSERT_TRUE(RunUntil([&] { return main.stage() == Stage::Stopped; }, 10.0f));
        // Two more seconds show that the stop is final and that no later step moves on from it.
        RunUntil([] { return false; }, 2.0f);
        EXPECT_EQ(main.stage(), Stage::Stopped);
        auto* loading = tempolane::UIManager::instance()->GetUI<tempolane::LoadingView>();
        ASSERT_NE(loading, nullptr);
        EXPECT_TRUE(session_->Shows("LoadingView"));
        EXPECT_NE(loading->hint->text().find(c.says), std::string::npos) << loading->hint->text();
        EXPECT_TRUE(loading->stopped());
    }
}

// Back from a level, running or paused, ends it: nothing of it runs on under the home screen.
TEST_F(BootTest, BackFromALevelEndsItAndTheHomeTabReturns) {
    for (bool paused : {false, true}) {
        SCOPED_TRACE(paused);
        session_.reset();
        // Any saved step from 0 up leads home, so the level below is started by the launcher and
        // not by the first-song path.
        SaveGuide(1);
        MainSession& session = Boot();
        ASSERT_TRUE(Booted());
        ASSERT_EQ(tempolane::LevelLauncher::Instance().Start(tempolane::LevelStart(1)),
                  tempolane::LaunchResult::Started);
        ASSERT_TRUE(RunUntil([&] { return session.Shows("GameView"); }, 5.0f));
        // Lets the level settle after its HUD appears, before the tap that starts it.
        RunUntil([] { return false; }, 0.5f);
        StartTheLevel();
        if (paused) tempolane::command::Send(tempolane::Command::Pause);
        auto* hud = tempolane::UIManager::instance()->GetUI<tempolane::GameView>();
        ASSERT_NE(hud, nullptr);
        // Called on the HUD directly, so both rounds take the same way out and differ only in
        // whether the level was paused.
        hud->OnBack();
        RunUntil([] { return false; }, 1.0f);
        const tempolane::Global& global = tempolane::Global::Instance();
        EXPECT_FALSE(global.isGaming);
        EXPECT_FALSE(global.isPause);
        EXPECT_TRUE(session.Shows("HomeView"));
        EXPECT_FALSE(session.Shows("GameView"));
        // The manager outlives the level, so its phase shows that the level really ended and was
        // not just hidden.
        EXPECT_EQ(tempolane::GameManager::instance()->phase(), tempolane::LevelPhase::Over);
    }
}

TEST_F(BootTest, AnUnwritableDataFolderIsToldOncePerStartNamingIt) {
    // A folder that cannot be made: a file stands where its parent should be.
    const std::filesystem::path blocked = data_.Write("blocker", "") / "data";
    engine::EngineConfig config = Config();
    config.dataDir = blocked;
    auto opened = MainSession::Open(std::move(config), {std::string(), true});
    ASSERT_TRUE(opened.session) << opened.error;
    session_ = std::move(opened.session);
    ASSERT_TRUE(Booted());
    // Opened after the boot, so the single line expected below has to come from the three saves
    // that follow.
    engine::LogCapture log;
    for (int save = 0; save < 3; ++save) {
        tempolane::DataManager::Instance().SaveData();
        // A frame after each save gives a repeated message the chance to appear if it were not
        // held back.
        session_->Step();
    }
    size_t told = 0;
    for (const engine::LogLine& line : log.Lines())
        if (line.text.find("Progress cannot be saved: " + blocked.string()) != std::string::npos)
            ++told;
    EXPECT_EQ(told, 1u);
}

TEST_F(BootTest, AProbeOfEachKindReportsOnceAndOnlyAnAnswerOf200IsOnline) {
    ProbeServer answers;
    answers.status = 503;
    SilentPort silent;
    struct Case {
        std::string url;
        bool online;
    };
    // Three ways to be offline: an answer with the wrong status, a refused connection and a
    // connection that nobody answers.
    const Case cases[] = {
        {answers.url(), false},
        {"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/", false},
        {"http://127.0.0.1:" + std::to_string(silent.port()) + "/", false},
    };
    MainSession& session = Boot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        tempolane::NetworkWatch watch;
        watch.Start(*session.main(), c.url);
        int reports = 0;
        // Starts as the opposite of what each case expects, so the result has to come from the
        // callback.
        bool online = true;
        watch.CheckInternetConnection([&](bool result) {
            ++reports;
            online = result;
        });
        // The silent server holds the probe for its 5-second time-out.
        RunUntil([&] { return reports > 0; }, 600.0f);
        // Goes on for a moment after the first report, so that a second one would be counted.
        RunUntil([] { return false; }, 0.2f);
        EXPECT_EQ(reports, 1);
        EXPECT_EQ(online, c.online);
    }
    answers.status = 200;
    tempolane::NetworkWatch watch;
    watch.Start(*session.main(), answers.url());
    // Starts false this time, because only a true result from the callback should pass.
    bool online = false;
    watch.CheckInternetConnection([&](bool result) { online = result; });
    RunUntil([&] { return online; }, 5.0f);
    EXPECT_TRUE(online);
}

TEST_F(BootTest, TwoFailedProbesAndThenAGoodOneShowNothing) {
    ProbeServer server;
    server.status = 500;
    MainSession& session = Boot(server.url());
    Main& main = *session.main();
    ASSERT_TRUE(Booted());
    ASSERT_TRUE(RunUntil([&] { return main.watch().netErrorCount() == 2; }, 10.0f));
    // RunUntil returns as soon as the count is 2, with no frame in between, so the server recovers
    // before a third failure is counted.
    server.status = 200;
    ASSERT_TRUE(RunUntil([&] { return main.watch().netErrorCount() == 0; }, 5.0f));
    // Leaves time for a late NoNetworkView to appear before its absence is checked.
    RunUntil([] { return false; }, 3.0f);
    EXPECT_EQ(main.watch().netErrorCount(), 0);
    EXPECT_FALSE(session.Shows("NoNetworkView"));
}

TEST_F(BootTest, ThreeFailuresPauseARunningLevelAndTheNetworkLiftsOnlyItsOwnPause) {
    ProbeServer server;
    MainSession& session = Boot(server.url());
    Main& main = *session.main();
    ASSERT_TRUE(Booted());
    // Nothing was saved, so the boot leads straight into a level, which the test needs in order to
    // have something to pause.
    ASSERT_EQ(main.stage(), Stage::FirstLevel);
    RunUntil([] { return false; }, 1.0f);
    StartTheLevel();
    const tempolane::Global& global = tempolane::Global::Instance();
    // The first round adds the player's own pause to the one from the network. The second has only
    // the network's, which must then lift by itself.
    for (bool playerPausesToo : {true, false}) {
        SCOPED_TRACE(playerPausesToo);
        server.status = 500;
        // At least 3 rather than exactly 3, since another failure may be counted before the check.
        ASSERT_TRUE(RunUntil([&] { return main.watch().netErrorCount() >= 3; }, 10.0f));
        EXPECT_TRUE(global.isPause);
        EXPECT_TRUE(RunUntil([&] { return session.Shows("NoNetworkView"); }, 0.5f));
        // Sent while the level is already paused by the network, so both reasons hold at once.
        if (playerPausesToo) tempolane::command::Send(tempolane::Command::Pause);
        server.status = 200;
        ASSERT_TRUE(RunUntil([&] { return main.watch().netErrorCount() == 0; }, 5.0f));
        RunUntil([] { return false; }, 0.5f);
        EXPECT_FALSE(session.Shows("NoNetworkView"));
        EXPECT_EQ(global.isPause, playerPausesToo) << "the player's pause is the player's to end";
        // Ends the player's pause, so the next round starts from a running level.
        if (playerPausesToo) tempolane::command::Send(tempolane::Command::Continue);
        session.Step();
        EXPECT_FALSE(global.isPause);
    }
}

}  // namespace

// The home screen, its song rows, the settings and pause screen and the level
// launcher, from their shipped templates over the shipped catalogs.

#include "ui/views/home_view.h"

#include "core/data_manager.h"
#include "core/global.h"
#include "core/save_keys.h"
#include "core/utils.h"
#include "engine/device/device.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text_input.h"
#include "engine/audio/audio_backend.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "screens_fixture.h"
#include "meta/car/car_manager.h"
#include "meta/music/music_manager.h"
#include "game/level/level_commands.h"
#include "ui/framework/level_launcher.h"
#include "ui/views/game_view.h"
#include "ui/views/loading_view.h"
#include "ui/views/oil_tips_view.h"
#include "ui/views/set_up_view.h"

namespace screentest {
namespace {

using tempolane::CarManager;
using tempolane::HomeView;
using tempolane::LaunchResult;
using tempolane::LevelLauncher;
using tempolane::MusicItem;
using tempolane::MusicManager;
using tempolane::MusicState;
using tempolane::SetUpView;
namespace keys = tempolane::keys;

class HomeTest : public ScreensTest {
  protected:
    HomeView& Home() {
        HomeView& home = Open<HomeView>();
        Run(1.0f);  // the slide-in, the scroll to the remembered song and its preview
        return home;
    }

    // The shown row of `songId`, or null.
    static MusicItem* Row(HomeView& home, int songId) {
        for (engine::GameObject* node : home.scroll->GetItemList())
            if (auto* item = node->GetComponent<MusicItem>();
                item && node->activeSelf() && item->data.id == songId)
                return item;
        return nullptr;
    }

    int Fuel(int car) { return CarManager::Instance().GetCarData(car)->curOil; }

    // A tap at the middle of `target`, through the touch list and the event system.
    void Tap(engine::GameObject* target) {
        const auto corners = target->GetComponent<engine::RectTransform>()->WorldCorners();
        const engine::Vec2 centre = (corners[0] + corners[2]) * 0.5f;
        auto* canvas = target->GetComponentInParent<engine::Canvas>();
        const engine::Vec2 at = canvas ? canvas->CanvasToScreen(centre) : centre;
        engine().input().Press(0, at);
        Run(0.02f);
        engine().input().Release(0, at);
        Run(0.03f);
    }
};

TEST_F(HomeTest, ShippedTemplatesBuildWithoutWarnings) {
    engine::LogCapture log;
    HomeView& home = Home();
    SetUpView& setUp = Open<SetUpView>();
    EXPECT_EQ(home.tags.size(), 3u);
    EXPECT_FALSE(home.scroll->GetItemList().empty()) << "the row template arrived and made the pool";
    EXPECT_NE(Row(home, home.nowList.front()->id), nullptr);
    EXPECT_EQ(setUp.stars.size(), 5u);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u) << Complaints(log);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u) << Complaints(log);
}

// A tap on the cover of the playing preview (through the row, which hands it
// to what lies beneath) pauses it; tapping again plays it from the start.
TEST_F(HomeTest, TheCoverPausesThePreviewAndThenRestartsIt) {
    HomeView& home = Home();
    MusicItem* row = Row(home, 1);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(home.nowPlayId, 1) << "the remembered song (default 1) previews on show";
    ASSERT_EQ(row->nowState, MusicState::Playing);
    MusicManager& music = MusicManager::Instance();
    Run(1.0f);
    ASSERT_GT(*music.PlayingMusicTime(), 0.5);
    engine::GameObject* cover = row->cover->gameObject();
    engine::LogCapture log;
    Tap(cover);
    EXPECT_EQ(row->nowState, MusicState::Pause);
    EXPECT_EQ(music.GetNowState(), MusicState::Pause);
    EXPECT_TRUE(log.Contains("StopMusic:1"));
    Tap(cover);
    Run(0.1f);
    EXPECT_EQ(row->nowState, MusicState::Playing);
    ASSERT_TRUE(music.PlayingMusicTime().has_value());
    EXPECT_LT(*music.PlayingMusicTime(), 0.3) << "played again from its start";
    // A tap on another row's background previews that song.
    MusicItem* other = Row(home, home.nowList[1]->id);
    ASSERT_NE(other, nullptr);
    Tap(other->gameObject()->Find("Bg"));
    EXPECT_EQ(home.nowPlayId, other->data.id);
    EXPECT_EQ(store().GetData<int>(keys::kNowPlayId, 0), other->data.id);
}

TEST_F(HomeTest, NotesUnlockASongAtItsPriceAndNoLess) {
    HomeView& home = Home();
    MusicItem* row = nullptr;
    for (size_t i = 0; i < home.nowList.size() && !row; ++i)
        if (const tempolane::MusicData* song = home.nowList[i];
            !song->isUnlock && song->unlockType != 1 && song->unlockValue > 0) {
            home.scroll->ScrollToByItemId(static_cast<int>(i));
            row = Row(home, song->id);
        }
    ASSERT_NE(row, nullptr) << "the shipped list has a song to unlock with notes";
    const int id = row->data.id;
    const int price = row->data.unlockValue;
    ASSERT_GT(price, 0);
    store().SetData(keys::kNote, price - 1);
    engine::LogCapture log;
    row->UnlockByCoin();
    EXPECT_FALSE(MusicManager::Instance().GetMusicData(id)->isUnlock);
    EXPECT_EQ(store().GetData<int>(keys::kNote, -1), price - 1);
    EXPECT_TRUE(log.Contains("Not enough notes."));
    store().SetData(keys::kNote, price);
    row->UnlockByCoin();
    EXPECT_TRUE(MusicManager::Instance().GetMusicData(id)->isUnlock);
    EXPECT_EQ(store().GetData<int>(keys::kNote, -1), 0);
    MusicItem* refreshed = Row(home, id);
    ASSERT_NE(refreshed, nullptr);
    EXPECT_TRUE(refreshed->unlockNode->activeSelf()) << "the row shows its play button now";
    EXPECT_FALSE(refreshed->lockNode->activeSelf());
}

TEST_F(HomeTest, TheArrowsChooseUnlockedCarsAndStoreTheChoice) {
    HomeView& home = Home();
    CarManager& cars = CarManager::Instance();
    cars.SetUnlockCar(2, true);
    home.OnRight();
    EXPECT_EQ(global().selectCarId, 2);
    EXPECT_EQ(store().GetData<int>(keys::kCarId, 0), 2);
    home.OnRight();  // car 3 is locked: shown, not chosen
    EXPECT_EQ(global().showCarId, 3);
    EXPECT_EQ(global().selectCarId, 2);
    EXPECT_TRUE(home.unlockBtn->activeSelf());
    // The choice survives a restart.
    Restart();
    EXPECT_EQ(global().selectCarId, 2);
}

TEST_F(HomeTest, AStartWithAnEmptyTankOpensTheFuelTipAndLeavesTheMusicAlone) {
    HomeView& home = Home();
    MusicItem* row = Row(home, 1);
    ASSERT_NE(row, nullptr);
    while (CarManager::Instance().UseCarOil(1, 1)) {
    }
    engine::LogCapture log;
    row->StartGame();
    Run(0.5f);
    EXPECT_FALSE(LevelLauncher::Instance().isStarting());
    EXPECT_FALSE(home.isStarting);
    EXPECT_EQ(MusicManager::Instance().GetNowState(), MusicState::Playing) << "the preview plays on";
    // The fuel tip opens over the home screen.
    auto* tip = ui().FindUI<tempolane::OilTipsView>();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->gameObject()->activeInHierarchy());
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);
    EXPECT_EQ(ui().GetUI<tempolane::GameView>(), nullptr);
}

TEST_F(HomeTest, ALevelStartTakesOneUnitOnceAndOpensTheHud) {
    HomeView& home = Home();
    MusicItem* row = Row(home, 1);
    ASSERT_NE(row, nullptr);
    const int before = Fuel(1);
    row->StartGame();
    row->StartGame();  // a second tap during the fuel drop
    EXPECT_EQ(Fuel(1), before - 1);
    EXPECT_TRUE(home.isStarting);
    Run(2.0f);
    EXPECT_EQ(Fuel(1), before - 1);
    EXPECT_FALSE(home.isStarting);
    EXPECT_EQ(global().musicId, 1);
    auto* hud = ui().GetUI<tempolane::GameView>();
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(Shown(hud->gameObject()));
    EXPECT_FALSE(Shown(home.gameObject()));
    EXPECT_FALSE(Shown(ui().GetUI<tempolane::LoadingView>()->gameObject()));
}

// A song whose audio cannot be loaded: the start is undone, the fuel comes
// back with the refill clock as it was, and the home screen takes taps again.
TEST_F(HomeTest, ASongThatDoesNotLoadGivesTheFuelBack) {
    HomeView& home = Home();
    MusicItem* row = Row(home, 1);
    ASSERT_NE(row, nullptr);
    CarManager& cars = CarManager::Instance();
    ASSERT_EQ(Fuel(1), cars.GetCarData(1)->totalOil) << "a full tank: the take starts the refill clock";
    const int lastTime = cars.oilLastTimeDic[1];
    const int restore = cars.oilRestoreTimeDic[1];
    for (auto& song : MusicManager::Instance().musicList)
        if (song.id == 1) song.musicUrl = "NoSuchSong";
    engine::LogCapture log;
    row->StartGame();
    Run(2.0f);
    EXPECT_EQ(Fuel(1), cars.GetCarData(1)->totalOil);
    EXPECT_EQ(cars.oilLastTimeDic[1], lastTime);
    EXPECT_EQ(cars.oilRestoreTimeDic[1], restore);
    EXPECT_EQ(cars.GetRestoreOilTime(1), 0) << "a full tank counts nothing";
    EXPECT_FALSE(LevelLauncher::Instance().isStarting());
    EXPECT_FALSE(home.isStarting);
    EXPECT_FALSE(Shown(ui().GetUI<tempolane::LoadingView>()->gameObject()));
    EXPECT_TRUE(Shown(home.gameObject()));
    EXPECT_TRUE(log.Contains("This song could not be loaded."));
    using FuelMap = std::map<int, int>;
    EXPECT_EQ(store().GetData<FuelMap>(keys::kOilCarDic, {})[1], cars.GetCarData(1)->totalOil);
}

// A preview still loading when a level starts never takes the player from the level's song.
TEST_F(HomeTest, APendingPreviewIsCancelledByALevelStart) {
    HomeView& home = Home();
    MusicItem* level = Row(home, 1);
    MusicItem* other = Row(home, 2);
    ASSERT_NE(level, nullptr);
    ASSERT_NE(other, nullptr);
    MusicManager& music = MusicManager::Instance();
    // Both asked in one frame: the preview's clip is still on its way.
    other->PlayMusic();
    ASSERT_EQ(LevelLauncher::Instance().Start(tempolane::LevelStart(1)), LaunchResult::Started);
    Run(2.0f);
    EXPECT_NE(music.nowPlayingId, 2);
    auto* hud = ui().GetUI<tempolane::GameView>();
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(Shown(hud->gameObject()));
    EXPECT_NE(music.GetMusicData(1), nullptr);
    EXPECT_EQ(other->nowState, MusicState::Idle);
}

TEST_F(HomeTest, TheVibrationKnobFollowsTheSwitchAndTheSliderWaitsForInit) {
    ui().PreloadUI<SetUpView>();
    Run(0.1f);
    ui().GetUI<SetUpView>()->SoundVolume->SetValue(0.5f);
    EXPECT_FALSE(store().HasData(keys::kSoundVolume)) << "moved before the first Init: nothing stored";
    SetUpView& view = Open<SetUpView>([](SetUpView* v) { v->ShowSetUp(); });
    EXPECT_FLOAT_EQ(view.SoundVolume->value(), 1.0f) << "Init sets the slider to the stored default";
    auto knob = [&view] { return view.vibrateNode->anchoredPosition; };
    EXPECT_EQ(knob(), engine::Vec2(SetUpView::kKnobOn.x, SetUpView::kKnobOn.y)) << "a fresh store is on";
    EXPECT_TRUE(view.vibrateOn->activeSelf());
    view.OnVibrate();
    EXPECT_EQ(knob(), engine::Vec2(SetUpView::kKnobOff.x, SetUpView::kKnobOff.y));
    EXPECT_FALSE(view.vibrateOn->activeSelf());
    EXPECT_FALSE(store().GetData<bool>(keys::kVibrate, true));
    view.OnVibrate();
    EXPECT_EQ(knob(), engine::Vec2(SetUpView::kKnobOn.x, SetUpView::kKnobOn.y));
    EXPECT_TRUE(store().GetData<bool>(keys::kVibrate, false));

    view.SoundVolume->SetValue(0.25f);
    EXPECT_FLOAT_EQ(store().GetData<float>(keys::kSoundVolume, 1.0f), 0.25f);
    EXPECT_FLOAT_EQ(engine().audio().masterVolume(), 0.25f) << "the music and the effects follow";
}

// Three or more lit stars open the store page of the settings; fewer, or an
// address that is not http(s), open nothing.
TEST_F(HomeTest, RatingOpensTheStorePageFromThreeStars) {
    SetUpView& view = Open<SetUpView>([](SetUpView* v) { v->ShowSetUp(); });
    engine::Device& device = engine().device();
    struct Case {
        int star;
        const char* url;
        bool opens;
    } cases[] = {
        {2, "https://127.0.0.1/store/tempolane", true},
        {4, "http://127.0.0.1/store", true},
        {1, "https://127.0.0.1/too-few", false},
        {4, "market://details?id=tempolane", false},
        {4, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        tempolane::StorePage::Instance().url = c.url;
        const std::string before = device.lastOpenedUrl();
        view.OnStar(c.star);
        EXPECT_EQ(view.ActiveStars(), c.star + 1);
        view.OnRate();
        EXPECT_EQ(device.lastOpenedUrl(), c.opens ? std::string(c.url) : before);
    }
}

// The vibration switch is what Utils.Vibrate follows.
TEST_F(HomeTest, VibrationFollowsTheSwitch) {
    SetUpView& view = Open<SetUpView>([](SetUpView* v) { v->ShowSetUp(); });
    const int64_t before = engine().device().vibrationCount();
    tempolane::Utils::Vibrate(30);
    EXPECT_EQ(engine().device().vibrationCount(), before + 1);
    view.OnVibrate();
    tempolane::Utils::Vibrate(30);
    EXPECT_EQ(engine().device().vibrationCount(), before + 1) << "switched off";
}

// The search takes a song number: the list scrolls to it, or above the top
// for a number no song has; anything else leaves the list where it is.
TEST_F(HomeTest, TheSearchScrollsToASongNumber) {
    HomeView& home = Home();
    const int count = static_cast<int>(home.nowList.size());
    ASSERT_GT(count, 3);
    const int third = home.nowList[2]->id;
    auto content = [&home] { return home.scroll->ScrollRect->content->anchoredPosition.y; };
    auto at = [&](int position) {
        home.scroll->ScrollTo(static_cast<float>(position) / static_cast<float>(count));
        return content();
    };
    const float toThird = at(2), aboveTop = at(-1);
    struct Case {
        std::string typed;
        std::optional<float> scrolledTo;  // none: stays
    } cases[] = {
        {std::to_string(third), toThird},
        {"4242", aboveTop},
        {"x" + std::to_string(third), std::nullopt},
        {"-3", std::nullopt},
        {"99999999999", aboveTop},  // the field keeps nine digits: a number no song has
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        home.scroll->ScrollTo(0.5f);
        const float before = content();
        home.idEditor->SetText(c.typed);
        home.OnText();
        EXPECT_FLOAT_EQ(content(), c.scrolledTo.value_or(before));
    }
}

// The pause face from the HUD: continue goes on with the level; home ends it,
// telling the level before the face goes, and no song plays on.
TEST_F(HomeTest, ThePauseFaceContinuesOrEndsTheLevel) {
    HomeView& home = Home();
    ASSERT_NE(Row(home, 1), nullptr);
    Row(home, 1)->StartGame();
    Run(2.0f);
    auto* hud = ui().GetUI<tempolane::GameView>();
    ASSERT_NE(hud, nullptr);
    tempolane::command::Send(tempolane::Command::GameStart);
    Run(3.0f);
    ASSERT_TRUE(global().isGaming);

    hud->OnPause();
    Run(0.6f);
    auto* face = ui().GetUI<SetUpView>();
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(Shown(face->gameObject()));
    EXPECT_TRUE(face->isPauseFace());
    EXPECT_TRUE(global().isPause);
    face->OnContinue();
    Run(0.6f);
    EXPECT_FALSE(Shown(face->gameObject()));
    EXPECT_FALSE(global().isPause);
    EXPECT_TRUE(global().isGaming);

    hud->OnPause();
    Run(0.6f);
    sent.clear();
    face->OnHome();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), tempolane::Command::BackHome);
    Run(1.0f);
    EXPECT_FALSE(Shown(face->gameObject()));
    EXPECT_FALSE(Shown(hud->gameObject()));
    EXPECT_FALSE(global().isGaming);
    EXPECT_EQ(MusicManager::Instance().GetNowState(), MusicState::Pause) << "no song plays on";
}

}  // namespace
}  // namespace screentest

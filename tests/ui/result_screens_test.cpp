// The result, revive, reward and refuel screens from their shipped templates
// over the shipped catalogs: what they credit, when they decide, and that each
// decision is taken once.

#include "ui/views/game_over_view.h"

#include "ui/views/bottom_view.h"
#include "ui/views/car_view.h"

#include "core/data_manager.h"
#include "core/event_manager.h"
#include "core/event_text.h"
#include "core/global.h"
#include "core/save_keys.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/text.h"
#include "screens_fixture.h"
#include "meta/car/car_manager.h"
#include "meta/music/music_manager.h"
#include "meta/reward/reward_roll.h"
#include "meta/shop/shop_manager.h"
#include "ui/framework/level_launcher.h"
#include "ui/views/game_view.h"
#include "ui/views/music_item.h"
#include "ui/views/new_car_tips_view.h"
#include "ui/views/oil_tips_view.h"
#include "ui/views/revive_view.h"
#include "ui/views/reward_view.h"
#include "ui/views/shop_view.h"

namespace screentest {
namespace {

using tempolane::CarManager;
using tempolane::DataManager;
using tempolane::GameOverView;
using tempolane::RewardData;
using tempolane::RewardView;
namespace keys = tempolane::keys;

// Shared base of the revive, reward, shop and garage tests below. SetUp brings every test to the
// same state: shop catalog loaded, song 1, car 1 and a guide id past the first win, so the
// first-win gift does not interfere unless a test sets the id back.
class ResultTest : public ScreensTest {
  protected:
    // After the fixture's start, which runs in the base's constructor.
    void SetUp() override {
        // The bottom bar listens for the balances in the game.
        tempolane::EventManager::AddListener(tempolane::events::kUpdateCoin, [] {});
        tempolane::EventManager::AddListener(tempolane::events::kUpdateNote, [] {});
        bool shop = false;
        // Init reports through a callback that may come some steps later, so the loop advances the
        // engine until the flag is set. After 20 steps it gives up and the assertion stops the
        // test, instead of waiting forever.
        tempolane::ShopManager::Instance().Init([&shop] { shop = true; });
        for (int i = 0; i < 20 && !shop; ++i) Settle(1);
        ASSERT_TRUE(shop);
        global().musicId = 1;
        global().selectCarId = 1;
        global().guideId = 6;  // past the first win
    }

    DataManager& store() { return DataManager::Instance(); }
    int Coins() { return store().GetData(keys::kCoin, 0); }
    int Notes() { return store().GetData(keys::kNote, 0); }
    // The car's record is dereferenced without a check, so the id must be one from the catalog.
    int Fuel(int car) { return CarManager::Instance().GetCarData(car)->curOil; }

    // A result as the level controller shows it, and the screen's timeline run out.
    GameOverView& Result(bool win, int cur, int total, int coins = 10) {
        // Init runs in the callback of the opening, so the view exists before it receives the
        // result. The three seconds then play out the timeline, which has to end before stars,
        // credits or boxes can be checked.
        GameOverView& view = Open<GameOverView>(
            [=](GameOverView* shown) { shown->Init(win, 1000, cur, total, coins); });
        Run(3.0f);
        return view;
    }

    // Returns null both when no reward view was ever created and when it exists but is hidden, so
    // callers can use it as a plain test for an open reward.
    RewardView* ShownReward() {
        RewardView* reward = ui().FindUI<RewardView>();
        return reward && Shown(reward->gameObject()) ? reward : nullptr;
    }

    // Taps the reward screen until it has closed.
    void TapThroughReward() {
        // The view is looked up again on each pass because a tap may have closed it. A tap is sent
        // only while the touch node is visible, and the limit of ten rounds keeps a reward that
        // never closes from hanging the test.
        for (int i = 0; i < 10 && ShownReward(); ++i) {
            if (Shown(ShownReward()->touchNode.get())) ShownReward()->OnTouch();
            Run(1.0f);
        }
    }

    int ShownStars(const GameOverView& view) {
        int shown = 0;
        for (const auto& star : view.stars) shown += Shown(star.get()) ? 1 : 0;
        return shown;
    }
};

TEST_F(ResultTest, StarsNeedMoreThanEachThresholdAndAnEmptyChartStillGrades) {
    engine::LogCapture log;
    struct Case {
        int cur, total, stars;
    };
    // The pairs sit on both sides of each limit: 15 of 100 earns nothing and 16 earns one star, 55
    // still one and 56 two, 95 still two and 96 three. The last case has no notes at all, so a
    // ratio would divide by zero; it must still be graded, with no stars.
    const Case cases[] = {{15, 100, 0}, {16, 100, 1}, {55, 100, 1}, {56, 100, 2},
                          {95, 100, 2}, {96, 100, 3}, {0, 0, 0}};
    for (const Case& c : cases) {
        // The stored grade is removed first, so a better one from an earlier round cannot hide
        // this round's. It also lets the check below tell a stored zero from nothing stored.
        tempolane::MusicManager::Instance().starMusicDic.erase(1);
        global().musicId = 1;
        GameOverView& view = Result(true, c.cur, c.total);
        EXPECT_EQ(ShownStars(view), c.stars) << c.cur << "/" << c.total;
        ASSERT_TRUE(tempolane::MusicManager::Instance().starMusicDic.count(1)) << c.cur << "/" << c.total;
        EXPECT_EQ(tempolane::MusicManager::Instance().starMusicDic.at(1), c.stars);
        ui().HideUI<GameOverView>(nullptr, false);
        // The seven cases are all wins, and every fourth win opens a box. That reward has to be
        // tapped away here or it would still be open in the next round.
        TapThroughReward();
    }
    EXPECT_EQ(Complaints(log), "");
}

TEST_F(ResultTest, EveryFourthWinOpensOneBoxAndAResultIsCreditedOnce) {
    for (int win = 1; win <= 4; ++win) {
        global().musicId = 1;
        const int coins = Coins();
        GameOverView& view = Result(true, 50, 100, 7);
        EXPECT_EQ(view.boxOpened(), win == 4) << "win " << win;
        EXPECT_EQ(ShownReward() != nullptr, win == 4) << "win " << win;
        if (win == 1) {
            // The level controller asking again for the same level credits nothing more.
            engine::LogCapture log;
            // The same view is still open when the second Init arrives, so it must recognise the
            // result as already credited. It logs one warning, and the balance stays at plus 7
            // instead of plus 14.
            view.Init(true, 1000, 50, 100, 7);
            EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
            Run(3.0f);
            EXPECT_EQ(Coins(), coins + 7);
        }
        TapThroughReward();
        ui().HideUI<GameOverView>(nullptr, false);
        Run(0.5f);
    }
    // The stored progress is back at zero after the fourth win, so the next box again needs four.
    // The default of -1 makes a missing entry fail instead of passing as zero.
    EXPECT_FLOAT_EQ(store().GetData(keys::kBoxProgress, -1.0f), 0.0f);
    EXPECT_EQ(Notes(), 200) << "four results of 50 notes each, the repeated one not counted";
}

TEST_F(ResultTest, TheFirstWinOfAFreshSaveGivesCarSevenOnceAndDrivesItToTheNextSong) {
    global().guideId = -1;
    // The fuel is read before the result because the gift ends by starting the next song with car
    // 7. One unit less at the end shows that this car, not car 1, paid for the start.
    const int fuel = Fuel(7);
    GameOverView& view = Result(true, 90, 100);
    EXPECT_TRUE(view.giftRan());
    ASSERT_NE(ShownReward(), nullptr);
    EXPECT_TRUE(Shown(ShownReward()->firstNode.get()));
    TapThroughReward();
    Run(1.0f);
    const tempolane::CarData& car7 = *CarManager::Instance().GetCarData(7);
    EXPECT_EQ(car7.ownCard, 25);
    EXPECT_TRUE(car7.isUnlock);
    EXPECT_EQ(global().selectCarId, 7);
    EXPECT_EQ(global().guideId, 6);
    EXPECT_EQ(store().GetData(keys::kGuideId, 0), 6);
    EXPECT_EQ(global().musicId, tempolane::MusicManager::Instance().GetNextMusicData(1)->id);
    EXPECT_EQ(Fuel(7), fuel - 1);

    // A restart between the grant and the guide step: the step runs again, the cards do not.
    global().guideId = 1;
    // The guide id lives in the running record and in the save, so both are set back. Car 7 is
    // locked again but keeps its 25 cards; a second grant would bring it to 50.
    store().SetData(keys::kGuideId, 1);
    CarManager::Instance().SetUnlockCar(7, false);
    Result(true, 90, 100);
    TapThroughReward();
    EXPECT_EQ(CarManager::Instance().GetCarData(7)->ownCard, 25);
    EXPECT_TRUE(CarManager::Instance().GetCarData(7)->isUnlock);
    EXPECT_EQ(global().guideId, 6);
}

TEST_F(ResultTest, ALossShowsTheSongJustPlayedAndReplayAndNextEachGoOnce) {
    global().musicId = 3;
    GameOverView& lost = Result(false, 5, 100);
    EXPECT_EQ(lost.nextMusicId, 3);
    EXPECT_TRUE(Shown(lost.restartBtn.get()));
    EXPECT_FALSE(Shown(lost.nextBtn.get()));
    // Earlier commands are dropped so that the count covers only the two Restart calls that
    // follow.
    sent.clear();
    lost.Restart();
    lost.Restart();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), tempolane::Command::Restart), 1);
    Run(1.0f);

    global().musicId = 1;
    const int fuel = Fuel(1);
    GameOverView& won = Result(true, 50, 100);
    // Three requests to start arrive with no step between them, from two different methods. The
    // first one must block the rest, so the tank drops by one and not by two or three.
    won.Next(true);
    won.Next(true);
    won.StartGame();
    Run(0.2f);
    EXPECT_EQ(Fuel(1), fuel - 1) << "fuel is taken once per start";
    Run(3.0f);
    EXPECT_EQ(global().musicId, won.nextMusicId);
}

TEST_F(ResultTest, AnEmptyTankOpensTheRefuelPopupWhoseAdvertFillsItEvenWhenClosedAtOnce) {
    CarManager& cars = CarManager::Instance();
    // UseCarOil returns false once it can no longer take a unit, so the loop leaves the tank of
    // car 1 empty.
    while (cars.UseCarOil(1, 1)) {
    }
    GameOverView& view = Result(true, 50, 100);
    view.Next(true);
    Run(0.6f);
    EXPECT_FALSE(view.leaving());
    auto* popup = ui().FindUI<tempolane::OilTipsView>();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(Shown(popup->gameObject()));
    // The advert grants its fuel within this call, and the popup is closed right after, before its
    // filling animation has run. The fuel must therefore be credited at the grant and not at the
    // end of the animation.
    popup->OnAdd();  // the desktop's advert succeeds at once
    popup->OnCancel();
    EXPECT_EQ(Fuel(1), cars.GetCarData(1)->totalOil);
    // Two more seconds give a late animation the chance to change the tank; it must still read
    // exactly full.
    Run(2.0f);
    EXPECT_EQ(Fuel(1), cars.GetCarData(1)->totalOil) << "the drum only shows the fuel";
}

TEST_F(ResultTest, TheOtherSongStartsOnlyOnceUnlockedAndItsUnlockChargesOnce) {
    GameOverView& view = Result(true, 50, 100);
    ASSERT_GT(view.moreMusicId, 0);
    tempolane::MusicData* song = tempolane::MusicManager::Instance().GetMusicData(view.moreMusicId);
    const int fuel = Fuel(1);
    view.StartGame();
    EXPECT_EQ(Fuel(1), fuel) << "a locked song does not start";
    // A fixed price makes the sum independent of the catalog: 55 notes less 50 leaves 5, even
    // though the unlock is asked for twice.
    song->unlockValue = 50;
    store().SetData(keys::kNote, song->unlockValue + 5);
    view.UnlockMoreMusic();
    view.UnlockMoreMusic();
    EXPECT_TRUE(song->isUnlock);
    EXPECT_EQ(Notes(), 5);
    view.StartGame();
    Run(3.0f);
    EXPECT_EQ(global().musicId, song->id);
    EXPECT_EQ(Fuel(1), fuel - 1);
}

TEST_F(ResultTest, AStaleSongRowNeverChargesForASongUnlockedMeanwhile) {
    tempolane::MusicData* song = tempolane::MusicManager::Instance().GetRandomLockMusicData();
    ASSERT_NE(song, nullptr);
    song->unlockValue = 50;
    // The row is built on a bare object without its template, so Init and both unlock calls here
    // run without the child nodes the template would supply.
    auto* row = engine().scene().CreateObject("Row")->AddComponent<tempolane::MusicItem>();
    row->Init(*song);
    // The song is unlocked behind the row's back, after Init has seen it locked. The notes would
    // cover the price, so a row that trusted its old state would cut 55 to 5; instead both calls
    // leave the balance alone and the row ends up marked unlocked.
    tempolane::MusicManager::Instance().UnlockMusic(song->id);
    store().SetData(keys::kNote, song->unlockValue + 5);
    row->UnlockByCoin();
    row->UnlockByAd();
    EXPECT_EQ(Notes(), song->unlockValue + 5);
    EXPECT_TRUE(row->data.isUnlock);
}

class ReviveTest : public ResultTest {
  protected:
    void SetUp() override {
        ResultTest::SetUp();
        tempolane::GameOverView::InstallAsLevelScreens();
        // The counter replaces the result screen after the installation, so it is the handler the
        // level calls. A loss adds 1 and a win 100, so a total of exactly 1 means one loss and no
        // win, where a plain count could not tell them apart.
        tempolane::LevelScreens::Instance().showResult = [this](bool win, int, int, int, int) {
            results += win ? 100 : 1;
        };
        SetUpLevel(leveltest::Chart({{30.0f, {"Key"}}}));
        StartRunning();
    }

    // Ends the level as lost and waits 0.6 seconds for the offer to appear. Part of the ten-second
    // countdown may have run by the time this returns.
    tempolane::ReviveView& Offer() {
        level().GameOver(false);
        Run(0.6f);
        auto* offer = ui().FindUI<tempolane::ReviveView>();
        EXPECT_NE(offer, nullptr);
        return *offer;
    }

    int results = 0;
};

TEST_F(ReviveTest, TheCountdownShowsWholeSecondsAndEndsInOneLoss) {
    tempolane::ReviveView& offer = Offer();
    std::vector<std::string> texts;
    // The text is noted only when it changes, so a skipped, repeated or fractional number shows up
    // in the list. The loop stops with the first result, or after 1440 steps if none comes.
    for (int i = 0; i < 12 * 120 && results == 0; ++i) {
        const std::string& text = offer.timeText->text();
        if (texts.empty() || texts.back() != text) texts.push_back(text);
        Settle(1);
    }
    // The step that brings the result ends the loop before its text is read, so the last text is
    // added here. The loss must come in the same step as the "0": one step later, the loop would
    // have noted the "0" already and the list would hold it twice.
    texts.push_back(offer.timeText->text());
    const std::vector<std::string> expected{"10", "9", "8", "7", "6", "5", "4", "3", "2", "1", "0"};
    EXPECT_EQ(texts, expected);
    Run(2.0f);
    EXPECT_EQ(results, 1);
}

TEST_F(ReviveTest, TheFirstTapDecidesAndTheHudUnderneathHoldsNoPause) {
    int pauses = 0;
    tempolane::GameView& hud = Open<tempolane::GameView>();
    tempolane::LevelScreens::Instance().showPause = [&pauses] { ++pauses; };
    tempolane::ReviveView& offer = Offer();
    hud.OnPause();
    EXPECT_EQ(pauses, 0);
    offer.OnCancel();
    offer.OnCancel();
    offer.OnRevive();
    // Twelve seconds is longer than the countdown, so a timer still running after the cancel would
    // add a second loss. The late revive must not send its command either.
    Run(12.0f);
    EXPECT_EQ(results, 1);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), tempolane::Command::Revive), 0);
}

TEST_F(ReviveTest, ATakenReviveResumesOnceWhateverIsTappedAfter) {
    tempolane::ReviveView& offer = Offer();
    offer.OnRevive();  // the desktop's advert succeeds at once
    offer.OnCancel();
    offer.OnRevive();
    Run(2.0f);
    EXPECT_EQ(results, 0);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), tempolane::Command::Revive), 1);
}

class RewardTest : public ResultTest {
  protected:
    RewardView& Reward() { return Open<RewardView>(); }
};

TEST_F(RewardTest, AnInstantPackWithACardRowGrantsAndShowsTheCards) {
    RewardView& view = Reward();
    const int cards = CarManager::Instance().GetCarData(2)->ownCard;
    RewardData coins;
    coins.type = 0;
    // Equal minimum and maximum take the chance out of the roll, so the credited amount is known.
    // The types used in these tests are 0 for coins, 1 for notes and 2 for car cards.
    coins.countMin = coins.countMax = 500;
    RewardData card = RewardData::RollCopy(coins);
    card.type = 2;
    card.countMin = card.countMax = 3;
    card.carId = 2;
    view.ShowReward(0, {coins, card}, nullptr, false, true);
    EXPECT_EQ(Coins(), 500) << "a pack is credited before any tap";
    EXPECT_EQ(CarManager::Instance().GetCarData(2)->ownCard, cards + 3);
    EXPECT_TRUE(Shown(view.coinNode.get()));
    // The coin row has its own node, so only the card row adds a child here.
    EXPECT_EQ(view.rewardParent->children().size(), 1u) << "the cards are shown as a card";
}

TEST_F(RewardTest, ASecondRewardWaitsForTheFirstAndAnUnknownBoxIsRefused) {
    RewardView& view = Reward();
    engine::LogCapture log;
    view.ShowReward(9, tempolane::reward::BoxRewardRows(), nullptr, false, true);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
    // A refused box must leave the view idle. If it stayed busy, the two rewards below would wait
    // behind it for good.
    EXPECT_FALSE(view.busy());
    RewardData coins;
    coins.type = 0;
    coins.countMin = coins.countMax = 100;
    RewardData notes = RewardData::RollCopy(coins);
    notes.type = 1;
    int closed = 0;
    view.ShowReward(2, {coins}, [&closed] { ++closed; }, false, true);
    // This call comes while the first reward is still open, so it is queued: no notes are credited
    // yet. Tapping through shows both in turn, and each one's callback runs once, which makes two.
    view.ShowReward(1, {notes}, [&closed] { ++closed; }, false, true);
    EXPECT_EQ(Notes(), 0) << "the second waits for the first";
    TapThroughReward();
    EXPECT_EQ(Coins(), 100);
    EXPECT_EQ(Notes(), 100);
    EXPECT_EQ(closed, 2);
    EXPECT_FALSE(view.busy());
}

TEST_F(RewardTest, ABoxThatCompletesALockedCarsCardsPointsToIt) {
    RewardView& view = Reward();
    RewardData cards;
    cards.type = 2;
    // Car 2 needs ten cards, so this one box completes its set and triggers the hint. The car
    // itself stays locked until the player unlocks it in the garage.
    cards.countMin = cards.countMax = 10;
    cards.carId = 2;
    view.ShowReward(2, {cards}, nullptr, true, true);
    TapThroughReward();
    auto* popup = ui().FindUI<tempolane::NewCarTipsView>();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(Shown(popup->gameObject()));
    EXPECT_EQ(popup->carId, 2);
    popup->OnClose();
    Run(0.6f);
    auto* garage = ui().FindUI<tempolane::CarView>();
    ASSERT_NE(garage, nullptr);
    EXPECT_TRUE(Shown(garage->gameObject())) << "closing the popup leads to the garage";
    popup->Show(false);
    // Shown again, its glow still spins once.
    popup->Show(false);
    // KillTweens returns how many tweens it ended. One means the second Show did not stack another
    // spin on the glow, which would turn it faster each time.
    EXPECT_EQ(engine().scene().Get<engine::TweenManager>()->KillTweens(popup->lightNode.get()), 1u);
}

class ShopTest : public ResultTest {
  protected:
    tempolane::ShopView& Shop() { return Open<tempolane::ShopView>(); }
};

TEST_F(ShopTest, EachPurchaseOpensItsKindOfRewardAndADoubleTapBuysOnce) {
    engine::LogCapture log;
    tempolane::ShopView& shop = Shop();
    EXPECT_EQ(shop.itemPriceTexts[1]->GetComponent<engine::Text>()->text(), "4.99");
    EXPECT_EQ(shop.itemPriceTexts[4]->GetComponent<engine::Text>()->text(), "500");

    // The box of product 4, paid with coins; the second tap of a double tap buys nothing.
    store().SetData(keys::kCoin, 1200);
    shop.BuyItem(4);
    shop.BuyItem(4);
    Run(0.6f);
    ASSERT_NE(ShownReward(), nullptr);
    EXPECT_TRUE(Shown(ShownReward()->boxNodes[0].get())) << "box type 2";
    EXPECT_EQ(Coins(), 700);
    TapThroughReward();

    // Product 3 after a video: a note pack.
    shop.BuyItem(3);
    Run(0.6f);
    ASSERT_NE(ShownReward(), nullptr);
    EXPECT_TRUE(Shown(ShownReward()->noteNode.get()));
    EXPECT_GT(Notes(), 0);
    TapThroughReward();

    // A store purchase granted later: a coin pack of its rows.
    const int coins = Coins();
    // The event carries the product's store id, and the shop finds the matching rows from it. The
    // balance is read just before, and the pack must add exactly 5500 to it.
    tempolane::EventManager::Dispatch(tempolane::events::kBuyFinished, "iap.coin2");
    Run(0.6f);
    ASSERT_NE(ShownReward(), nullptr);
    EXPECT_TRUE(Shown(ShownReward()->coinNode.get()));
    EXPECT_EQ(Coins(), coins + 5500);
    TapThroughReward();
    EXPECT_EQ(Complaints(log), "");
}

TEST_F(ShopTest, TooFewCoinsToastsTheirTextAndOpensNothing) {
    tempolane::ShopView& shop = Shop();
    store().SetData(keys::kCoin, 10);
    engine::LogCapture log;
    shop.BuyItem(6);
    Run(0.6f);
    EXPECT_EQ(ShownReward(), nullptr);
    EXPECT_EQ(Coins(), 10);
    // The expected toast is looked up through the language manager under the same key, so the
    // check holds in whatever language is active.
    EXPECT_TRUE(log.Contains(tempolane::LanguageManager::Instance().GetText("01")));
}

TEST(GarageTexts, FuelTimersAndBonusesReadAsThePlayerExpects) {
    EXPECT_EQ(tempolane::CarItem::RestoreText(125), "02:05");
    EXPECT_EQ(tempolane::CarItem::RestoreText(300), "05:00");
    EXPECT_EQ(tempolane::CarItem::RestoreText(9), "00:09");
    // Percentages are cut, not rounded: 15.5 shows as 15. The next case guards the other side,
    // because 0.29 as a float lies slightly below 0.29, and cutting the exact product of 28.99999
    // would show 28.
    EXPECT_EQ(tempolane::CarView::BuffText(0.155f), "15% ↑");
    EXPECT_EQ(tempolane::CarView::BuffText(0.29f), "29% ↑");
    EXPECT_EQ(tempolane::CarView::BuffText(0.0f), "0% ↑");
}

class GarageTest : public ResultTest {};

TEST_F(GarageTest, ALockedCarIsShownWithoutBeingSelectedAndUnlocksOnlyWithItsCards) {
    engine::LogCapture log;
    tempolane::CarView& garage = Open<tempolane::CarView>();
    Run(1.0f);
    ASSERT_FALSE(garage.nowList.empty());
    // nowList holds rows of tiles, and a full row has three.
    EXPECT_EQ(garage.nowList.front().size(), 3u);
    // A loose tile with only its car id set is enough, since OnTouchItem goes by that id. Touching
    // a locked car changes showCarId alone; selectCarId and the saved car stay at 1.
    tempolane::CarItem tile;
    tile.carId = 2;
    garage.OnTouchItem(tile);
    EXPECT_EQ(global().showCarId, 2);
    EXPECT_EQ(global().selectCarId, 1);
    EXPECT_EQ(store().GetData(keys::kCarId, 1), 1);
    EXPECT_TRUE(Shown(garage.unlockBtn.get()));
    EXPECT_EQ(garage.unlockCost->text(), "0/10");
    // With 0 of 10 cards this must do nothing. The same call after AddCard succeeds, so the cards
    // are what decides.
    garage.OnTouchUnlock();
    EXPECT_FALSE(CarManager::Instance().GetCarData(2)->isUnlock);
    CarManager::Instance().AddCard(2, 10);
    garage.OnTouchUnlock();
    EXPECT_TRUE(CarManager::Instance().GetCarData(2)->isUnlock);
    EXPECT_EQ(global().selectCarId, 1) << "unlocking does not select";
    tempolane::CarItem first;
    first.carId = 1;
    garage.OnTouchItem(first);
    // Car 2 is touched again after car 1, now that it is unlocked. This time the touch selects it
    // and saves the choice.
    garage.OnTouchItem(tile);
    EXPECT_EQ(global().selectCarId, 2);
    EXPECT_EQ(store().GetData(keys::kCarId, 1), 2);
    garage.OnTouchSwitch(1);
    Run(1.0f);
    // Filter 1 leaves the two owned cars, which fit into a single row of three.
    EXPECT_EQ(garage.nowList.size(), 1u) << "cars 1 and 2 owned";
    EXPECT_EQ(Complaints(log), "");
}

TEST_F(GarageTest, UnlockingTheLastCarThatCanBeUnlockedTakesTheBadgeOffTheBar) {
    global().guideId = 1;
    // The cards are added before the bar opens, so its badge is already lit when it first appears.
    CarManager::Instance().AddCard(2, 10);
    tempolane::BottomView& bar = Open<tempolane::BottomView>();
    ASSERT_TRUE(bar.carRedPoint);
    EXPECT_TRUE(Shown(bar.carRedPoint.get())) << "car 2 has its cards";
    bar.SwitchView(1);
    Run(1.0f);
    auto* garage = ui().FindUI<tempolane::CarView>();
    ASSERT_NE(garage, nullptr);
    tempolane::CarItem tile;
    tile.carId = 2;
    garage->OnTouchItem(tile);
    garage->OnTouchUnlock();
    ASSERT_TRUE(CarManager::Instance().GetCarData(2)->isUnlock);
    // A negative result means no car is left that could be unlocked. Without this check, another
    // car ready to unlock could rightly keep the badge lit, and the last expectation would fail
    // for the wrong reason.
    ASSERT_LT(CarManager::Instance().GetCanUnlockCarData(), 0);
    EXPECT_FALSE(Shown(bar.carRedPoint.get())) << "the bar stayed up; its badge follows at once";
}

}  // namespace
}  // namespace screentest

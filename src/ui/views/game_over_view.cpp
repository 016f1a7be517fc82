/*
 * Runs the screen after a level: it credits coins and notes, shows stars, fills the reward box and
 * leads on to another song, a replay or home. InstallAsLevelScreens hooks it into the level, whose
 * result reaches Init; a win goes on through ShowStars, PlaceWayOn and FillBox, then to CheckBox
 * or FirstWinReward. The flag credited_ keeps one result from being paid twice until Hide clears
 * it, and leaving_ blocks a second way out while one is under way. Next and StartGame launch
 * through Leave, whereas Restart sends a command and Back calls the home hook.
 */
#include "ui/views/game_over_view.h"

#include <string>

#include "core/data_manager.h"
#include "core/event_manager.h"
#include "core/event_text.h"
#include "core/global.h"
#include "core/save_keys.h"
#include "engine/audio/audio_source.h"
#include "engine/log/log.h"
#include "engine/render/particle_system.h"
#include "engine/scene/field_visitor.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tweens.h"
#include "game/level/level_commands.h"
#include "game/level/level_hud.h"
#include "game/level/level_result.h"
#include "game/level/level_services.h"
#include "meta/car/car_manager.h"
#include "meta/music/music_manager.h"
#include "meta/reward/reward_roll.h"
#include "meta/shop/shop_manager.h"
#include "platform/analytics_events.h"
#include "platform/brisol_sdk.h"
#include "ui/framework/controls.h"
#include "ui/framework/level_launcher.h"
#include "ui/framework/ui_manager.h"
#include "ui/views/game_view.h"
#include "ui/views/revive_view.h"
#include "ui/views/reward_view.h"
#include "ui/views/view_parts.h"

namespace tempolane {

namespace {

const char* Panel(bool isWin) {
    return isWin ? analytics::kWinPanel : analytics::kFailPanel;
}

// Does nothing when no ad is ready, so the result screen simply goes on without one.
void ShowInterstitial(bool isWin) {
    BrisolSdk& sdk = BrisolSdk::Instance();
    if (sdk.HasInters()) sdk.ShowInters(isWin ? "win" : "fail", nullptr);
}

// A missing item, child or Text is passed over, so a song item may leave out a label.
void SetItemText(engine::GameObject* item, const char* path, const std::string& value) {
    engine::GameObject* child = item ? item->Find(path) : nullptr;
    if (auto* text = child ? child->GetComponent<engine::Text>() : nullptr) text->SetText(value);
}

engine::GameObject* ItemChild(const engine::Ref<engine::GameObject>& item, const char* path) {
    engine::GameObject* object = item.get();
    return object ? object->Find(path) : nullptr;
}

}  // namespace

// Gives the level two hooks, so it can open the result or the revive countdown without knowing the
// views. The result's values are captured by copy, since the callback may run after the hook has
// returned.
void GameOverView::InstallAsLevelScreens() {
    LevelScreens& screens = LevelScreens::Instance();
    screens.showResult = [](bool win, int points, int cur, int total, int coins) {
        if (UIManager* ui = UIManager::instance())
            ui->ShowUI<GameOverView>([=](GameOverView* view) { view->Init(win, points, cur, total, coins); });
    };
    screens.showRevive = [] {
        if (UIManager* ui = UIManager::instance())
            ui->ShowUI<ReviveView>([](ReviveView* view) { view->StartCountdown(); });
    };
}

void GameOverView::DescribeView(engine::FieldVisitor& v) {
    v.Ref("score", score);
    v.Ref("coin", coin);
    v.Ref("note", note);
    v.Ref("oil", oil);
    v.Refs("stars", stars);
    v.Ref("car", car);
    v.Ref("boxIcon", boxIcon);
    v.Ref("boxProgress", boxProgress);
    v.Ref("backBtn", backBtn);
    v.Ref("restartBtn", restartBtn);
    v.Ref("nextBtn", nextBtn);
    v.Ref("moreMusic", moreMusic);
    v.Ref("oilEffect", oilEffect);
    v.Ref("oilEnd", oilEnd);
    v.Ref("nextMusic", nextMusic);
    v.RefsFound("scoreAudio", scoreAudio);
}

void GameOverView::Awake() {
    BindClick(backBtn.get(), this, [this] { Back(); });
    BindClick(restartBtn.get(), this, [this] { Restart(); });
    BindClick(nextBtn.get(), this, [this] { Next(true); });
    BindClick(ItemChild(moreMusic, "Node_UnLock/Btn_Play"), this, [this] { StartGame(); });
    BindClick(ItemChild(moreMusic, "Node_Lock/Btn_Unlock"), this, [this] { UnlockMoreMusic(); });
}

void GameOverView::Show(bool isAnime) {
    ViewBase::Show(isAnime);
    // Paired with HideBanner in Hide; a way out that skipped Hide would leave the banner up.
    BrisolSdk::Instance().ShowBanner(BannerType::Bottom);
}

void GameOverView::Hide(bool isAnime) {
    ViewBase::Hide(isAnime);
    BrisolSdk::Instance().HideBanner();
    // The next result is another level's.
    credited_ = false;
}

// --- Result ------------------------------------------------------------------

void GameOverView::Init(bool win, int points, int cur, int total, int coins) {
    if (credited_) {
        // The same level's result again: it was credited, its box filled and its song unlocked.
        engine::Log::Warning("GameOverView: this level's result was already shown and credited; not again");
        return;
    }
    credited_ = true;
    views::SendUi(Panel(win), analytics::kShow);
    isWin = win;
    // The view is reused, so the flags of the last result are cleared. A loss fills no box, so its
    // rewards count as settled at once.
    leaving_ = false;
    boxOpened_ = false;
    giftRan_ = false;
    rewardsSettled_ = !win;
    Global& global = Global::Instance();
    views::SetText(score, std::to_string(points));
    views::SetText(coin, views::Marked("+", coins));
    views::SetText(note, views::Marked("+", cur));
    Credit(coins, cur);
    // Puts out stars lit by an earlier result. ShowStars lights the earned ones, and runs on a win
    // only.
    for (const auto& star : stars) views::SetShown(star, false);
    ShowOil();
    views::LoadCarIcon(car.get(), global.selectCarId);
    // With interType 1 the ad comes at once, after a win or a loss. With 2 it waits for the next
    // button in PlaceWayOn, so it follows a win only.
    if (global.interType == 1) ShowInterstitial(win);
    // Drops tasks left from an earlier result. It must stay ahead of the After calls below, which
    // it would otherwise cancel.
    level::Tasks(*this).StopAll(this);
    if (engine::GameObject* back = backBtn.get()) {
        // The back button stays hidden for 2.4 s, then fades in over half a second if it still
        // exists.
        back->SetActive(false);
        engine::Ref<engine::GameObject> shown(back);
        level::Tasks(*this).After(this, 2.4f, [shown] {
            engine::GameObject* button = shown.get();
            if (!button) return;
            button->SetActive(true);
            if (auto* group = button->GetComponent<engine::AlphaGroup>()) {
                group->SetAlpha(0.0f);
                engine::UiTween::Fade(group, 1.0f, 0.5f);
            }
        });
    }
    MusicManager& music = MusicManager::Instance();
    if (win) {
        ShowStars(cur, total);
        // The next song is unlocked before a locked one is drawn at random, so the same song is
        // not offered in both places. It is then fetched again, and an id of 0 stands for no song.
        if (MusicData* next = music.GetNextMusicData(global.musicId)) music.UnlockMusic(next->id);
        MusicData* next = music.GetNextMusicData(global.musicId);
        nextMusicId = next ? next->id : 0;
        MusicData* more = music.GetRandomLockMusicData();
        moreMusicId = more ? more->id : 0;
        views::SetShown(moreMusic, more != nullptr);
        if (more) ShowSong(moreMusic.get(), more->id);
        PlaceWayOn();
        FillBox();
    } else {
        views::SetShown(nextBtn, false);
        if (engine::GameObject* replay = restartBtn.get()) {
            // PlaceWayOn does not run after a loss, so the replay button is shown here and grows
            // from zero after one second.
            replay->SetActive(true);
            replay->transform().SetLocalScale(engine::Vec3(0.0f));
            level::Tweens(*this)
                .CreateSequence(replay)
                .AppendInterval(1.0f)
                .Append(engine::Tween::Scale(replay, 1.0f, 0.3f).SetEase(engine::Ease::OutBack));
        }
        // After a loss the "next" song is the one just played, so the item, the preload and the
        // preview below serve both outcomes.
        nextMusicId = global.musicId;
    }
    ShowSong(nextMusic.get(), nextMusicId);
    music.PreloadMusic(nextMusicId, nullptr);
    // Copied, so a later change of nextMusicId does not alter which preview the task starts.
    const int preview = nextMusicId;
    level::Tasks(*this).After(this, 0.05f, [this, preview] { PlayMusic(preview); });
}

// Adds to the stored balances: 120 notes and 35 earned give 155. Each event goes out after its own
// balance is written, so a listener that reads the store sees the new value.
void GameOverView::Credit(int coins, int notes) {
    DataManager& store = DataManager::Instance();
    store.SetData(keys::kCoin, store.GetData(keys::kCoin, 0) + coins);
    EventManager::Dispatch(events::kUpdateCoin);
    store.SetData(keys::kNote, store.GetData(keys::kNote, 0) + notes);
    // The bottom bar shows balances from these events; notes are no exception.
    EventManager::Dispatch(events::kUpdateNote);
}

void GameOverView::ShowStars(int cur, int total) {
    const int earned = level::StarsFor(cur, total);
    MusicManager::Instance().SetStar(Global::Instance().musicId, earned);
    // Bounded by the stars earned and by those wired up, whichever is fewer. Star i waits 0.5 +
    // 0.4 * i seconds, so three of them appear at 0.5, 0.9 and 1.3 s.
    for (int i = 0; i < earned && i < static_cast<int>(stars.size()); ++i) {
        engine::GameObject* star = stars[i].get();
        if (!star) continue;
        star->SetActive(true);
        auto* group = star->GetComponent<engine::AlphaGroup>();
        if (group) group->SetAlpha(0.0f);
        star->transform().SetLocalScale(engine::Vec3(2.0f));
        engine::Ref<engine::GameObject> ref(star);
        auto sequence = level::Tweens(*this).CreateSequence(star);
        sequence.AppendInterval(0.5f + 0.4f * static_cast<float>(i)).AppendCallback([ref] {
            views::PlaySound(ref.get());
        });
        if (group) sequence.Append(engine::UiTween::Fade(group, 1.0f, 0.3f).SetEase(engine::Ease::OutSine));
        auto grow = engine::Tween::Scale(star, 1.0f, 0.3f).SetEase(engine::Ease::OutBack);
        // The growth runs alongside the fade. Without a group there is no fade to join, so it is
        // appended and still comes after the wait.
        if (group)
            sequence.Join(grow);
        else
            sequence.Append(grow);
    }
}

// Puts both buttons on one spot: 208 above the bottom centre of the parent when nextPosition is 1,
// otherwise 432 below its centre. Both are scaled to zero, but only the next button is shown and
// grows back after a second.
void GameOverView::PlaceWayOn() {
    views::SetShown(nextBtn, true);
    views::SetShown(restartBtn, false);
    const bool low = Global::Instance().nextPosition == 1;
    for (engine::GameObject* button : {nextBtn.get(), restartBtn.get()}) {
        if (!button) continue;
        if (auto* rect = views::RectOf(button)) {
            rect->anchorMin = rect->anchorMax = low ? engine::Vec2(0.5f, 0.0f) : engine::Vec2(0.5f, 0.5f);
            rect->anchoredPosition = low ? engine::Vec2(0.0f, 208.0f) : engine::Vec2(0.0f, -432.0f);
        }
        button->transform().SetLocalScale(engine::Vec3(0.0f));
    }
    engine::GameObject* next = nextBtn.get();
    if (!next) return;
    level::Tweens(*this)
        .CreateSequence(next)
        .AppendInterval(1.0f)
        .Append(engine::Tween::Scale(next, 1.0f, 0.3f).SetEase(engine::Ease::OutBack))
        .AppendCallback([] {
            if (Global::Instance().interType == 2) ShowInterstitial(true);
        });
}

// --- Reward box ----------------------------------------------------------------

void GameOverView::FillBox() {
    DataManager& store = DataManager::Instance();
    Global& global = Global::Instance();
    float box = store.GetData(keys::kBoxProgress, 0.0f);
    // The bar starts at the stored progress, before this win is added, so that the tween below
    // shows the gain.
    if (engine::Image* bar = boxProgress.get()) bar->SetFillAmount(box);
    // A guideId of -1 adds a whole box at once, whatever was stored, and moves the guide to 1.
    // That is saved right away and leads to FirstWinReward below; a later win that still finds 1
    // takes the same branch.
    if (global.guideId == -1) {
        box += 1.0f;
        global.guideId = 1;
        store.SetData(keys::kGuideId, 1);
        store.SaveData();
    } else {
        box += kBoxStep;
    }
    store.SetData(keys::kBoxProgress, box);
    // Full means 1.0 or more, as progress can overshoot: 0.4 plus the whole box gives 1.4. Clip 0
    // is for a full box, clip 1 for one still filling.
    const size_t clip = box >= 1.0f ? 0 : 1;
    if (clip < scoreAudio.size())
        if (engine::AudioSource* sound = scoreAudio[clip].get()) views::PlaySound(sound->gameObject());
    if (global.guideId == 1) {
        engine::Log::Info("显示奖励");
        FirstWinReward();
        return;
    }
    engine::Image* bar = boxProgress.get();
    // Without a bar there is no tween to finish, so the check runs directly; otherwise it waits
    // for the one-second fill.
    if (!bar) {
        CheckBox(box);
        return;
    }
    engine::UiTween::Fill(bar, box, 1.0f)
        .SetEase(engine::Ease::OutSine)
        .OnComplete([this, box] { CheckBox(box); }, this);
}

void GameOverView::CheckBox(float box) {
    // Opens a full box, or just settles the rewards. Without a UIManager the stored progress is
    // not reset, so a full box stays full for the next win.
    auto open = [this, box] {
        UIManager* ui = UIManager::instance();
        if (Global::Instance().guideId == -1 || box < 1.0f || !ui) {
            rewardsSettled_ = true;
            return;
        }
        DataManager::Instance().SetData(keys::kBoxProgress, 0.0f);
        boxOpened_ = true;
        // The callback may run after this screen is gone, so it goes through a Ref before touching
        // the flag.
        engine::Ref<GameOverView> self(this);
        ui->ShowUI<RewardView>([self](RewardView* view) {
            view->ShowReward(RewardView::kFirstBoxType, reward::BoxRewardRows(), nullptr, false, true);
            if (GameOverView* result = self.get()) result->rewardsSettled_ = true;
        });
    };
    engine::GameObject* icon = boxIcon.get();
    if (!icon) {
        open();
        return;
    }
    // The box shakes for 0.6 s in three steps of 0.2, whether it is full or not, and open runs at
    // the end. Without an icon it is called directly above.
    level::Tweens(*this)
        .CreateSequence(icon)
        .Append(engine::Tween::Scale(icon, 1.2f, 0.2f))
        .Join(engine::Tween::LocalRotate(icon, {0.0f, 0.0f, 10.0f}, 0.2f))
        .Append(engine::Tween::Scale(icon, 1.0f, 0.2f))
        .Join(engine::Tween::LocalRotate(icon, {0.0f, 0.0f, -10.0f}, 0.2f))
        .Append(engine::Tween::LocalRotate(icon, {0.0f, 0.0f, 0.0f}, 0.2f))
        .AppendCallback(open);
}

void GameOverView::FirstWinReward() {
    giftRan_ = true;
    rewardsSettled_ = true;
    DataManager& store = DataManager::Instance();
    store.SetData(keys::kBoxProgress, 0);
    // The gift flag and the guide step are stored separately. If the gift was granted but guideId
    // is still 1, the next win comes back here and finishes the guide without giving the gift
    // twice.
    if (store.GetData(keys::kFirstWinGiftGranted, false)) {
        engine::Log::Info("GameOverView: the first-win gift was granted before; only its guide step runs");
        FinishFirstWin();
        return;
    }
    UIManager* ui = UIManager::instance();
    // The flag stays unset and guideId stays 1, so the next win tries again.
    if (!ui) return;
    engine::Ref<GameOverView> self(this);
    ui->ShowUI<RewardView>(
        [self](RewardView* view) {
            engine::Log::Info("设置奖励");
            if (engine::GameObject* gift = view->firstNode.get()) {
                gift->SetActive(true);
                if (engine::GameObject* anime = gift->Find("AnimeNode")) {
                    anime->transform().SetLocalScale(engine::Vec3(0.0f));
                    engine::Tween::Scale(anime, 1.0f, 0.3f).SetEase(engine::Ease::OutBack);
                }
            }
            // The two callbacks have separate jobs: the first goes on to FinishFirstWin if this
            // screen still exists, the last records the grant and does not need the screen.
            view->ShowReward(
                RewardView::kFirstBoxType, reward::FirstWinGiftRows(),
                [self] {
                    if (GameOverView* result = self.get()) result->FinishFirstWin();
                },
                true, true, [] { DataManager::Instance().SetData(keys::kFirstWinGiftGranted, true); });
        },
        false);
}

void GameOverView::FinishFirstWin() {
    engine::Log::Info("显示引导");
    Global& global = Global::Instance();
    DataManager& store = DataManager::Instance();
    global.guideId = 6;
    store.SetData(keys::kGuideId, 6);
    // Changed before Next, whose ShowOil reads the fuel of the selected car.
    global.selectCarId = reward::kFirstWinGiftCarId;
    CarManager::Instance().SetUnlockCar(reward::kFirstWinGiftCarId, true);
    store.SetData(keys::kCarId, reward::kFirstWinGiftCarId);
    // Written after the unlock, so a save never holds the guide done without the car.
    store.SaveData();
    // Passing false means no fuel flight and no launch delay. Next runs before Hide, so the
    // launcher receives this view as its origin while it is still shown.
    Next(false);
    Hide(false);
}

// --- Ways on -------------------------------------------------------------------

void GameOverView::Back() {
    if (leaving_) return;
    // Set before anything else, so a second tap or the back key finds the way out already taken.
    // Hiding this screen comes last, after the game view is gone and home is open.
    leaving_ = true;
    engine::Log::Info("Click_Back");
    views::SendUi(Panel(isWin), analytics::kClickBack);
    UIManager* ui = UIManager::instance();
    if (ui) ui->HideUI<GameView>(nullptr, true);
    if (const auto& home = LevelScreens::Instance().showHome) home();
    Hide(true);
    views::SendUi(Panel(isWin), analytics::kHide);
}

void GameOverView::Restart() {
    // Replay belongs to a loss only. It goes through the level's own command instead of
    // LevelLauncher, so no fuel drop flies.
    if (leaving_ || isWin) return;
    leaving_ = true;
    views::SendUi(analytics::kFailPanel, analytics::kClickReplay);
    command::Send(Command::Restart);
    Hide(true);
    views::SendUi(analytics::kFailPanel, analytics::kHide);
}

// Leave sets leaving_ once the launch is accepted, so a refused launch keeps the buttons usable.
// The launch waits kNextFlight while the drop flies; with isAnime false both the wait and the drop
// are left out.
void GameOverView::Next(bool isAnime) {
    if (leaving_ || LevelLauncher::Instance().isStarting()) return;
    views::SendUi(analytics::kWinPanel, analytics::kClickNext);
    if (!Leave(nextMusicId, isAnime ? kNextFlight : 0.0f, true)) return;
    if (isAnime) FlyFuel(nextBtn.get(), 0.2f, 0.3f);
}

void GameOverView::StartGame() {
    if (leaving_ || LevelLauncher::Instance().isStarting()) return;
    views::SendUi(Panel(isWin), analytics::kClickOther);
    MusicData* song = MusicManager::Instance().GetMusicData(moreMusicId);
    // The offered song starts locked, so this holds until UnlockMoreMusic or something else has
    // unlocked it.
    if (!song || !song->isUnlock) {
        engine::Log::Warning("GameOverView: the song to try (" + std::to_string(moreMusicId) +
                             ") is missing or still locked; it does not start");
        return;
    }
    // With sendHide false this route reports the click but no hide event.
    if (Leave(song->id, kOtherFlight, false)) FlyFuel(ItemChild(moreMusic, "Node_UnLock/Btn_Play"), 0.5f, 1.0f);
}

// Returns true once the launcher accepts the start; whether the song loaded is reported to done.
// In between, leaving_ keeps the other ways out closed. A refusal returns false and changes
// nothing on the screen.
bool GameOverView::Leave(int songId, float delay, bool sendHide) {
    engine::Ref<GameOverView> self(this);
    LevelStart start(songId);
    start.delay = delay;
    start.from = engine::Ref<ViewBase>(this);
    start.done = [self, sendHide](bool started) {
        GameOverView* view = self.get();
        if (!view) return;
        if (started) {
            if (sendHide) views::SendUi(analytics::kWinPanel, analytics::kHide);
            return;
        }
        // The song did not load: the launcher gave the fuel back; the screen stays.
        view->leaving_ = false;
        view->ShowOil();
    };
    if (LevelLauncher::Instance().Start(std::move(start)) != LaunchResult::Started) return false;
    leaving_ = true;
    // Drawn after Start, so the text shows the fuel as the launcher left it.
    ShowOil();
    return true;
}

void GameOverView::UnlockMoreMusic() {
    MusicData* song = MusicManager::Instance().GetMusicData(moreMusicId);
    if (!song) return;
    // A song unlocked meanwhile (elsewhere, or by an earlier tap) costs nothing more.
    if (!song->isUnlock) {
        DataManager& store = DataManager::Instance();
        const int notes = store.GetData(keys::kNote, 0);
        // A balance equal to the price is enough: 80 notes buy a song costing 80 and leave 0,
        // while 79 bring the toast and change nothing.
        if (notes < song->unlockValue) {
            ToastText("02");
            return;
        }
        store.SetData(keys::kNote, notes - song->unlockValue);
        MusicManager::Instance().UnlockMusic(song->id);
        // Sent last, so listeners find both the new balance and the unlocked song.
        EventManager::Dispatch(events::kUpdateNote);
    }
    // Also runs for a song that was already unlocked, so the item swaps its unlock button for the
    // play button.
    Refresh();
}

void GameOverView::ShowOil() {
    if (const CarData* data = CarManager::Instance().GetCarData(Global::Instance().selectCarId))
        views::SetText(oil, views::Fraction(data->curOil, data->totalOil));
}

// The drop only shows the fuel going: the launcher starts the level after the flight's time.
void GameOverView::FlyFuel(engine::GameObject* to, float dx, float dy) {
    // The dx and dy arguments are times in seconds, not distances: dx for the sideways leg, dy for
    // the whole flight. Next passes 0.2 and 0.3, so the fall takes 0.1 s; StartGame passes 0.5 and
    // 1.0, so it takes 0.5 s. The std::max below keeps the fall at 0.01 s or more when dy does not
    // exceed dx.
    engine::GameObject* drop = oilEffect.get();
    engine::Text* fuel = oil.get();
    if (!drop || !fuel || !to || !gameObject()->parent()) return;
    // The drop starts at the first child of the fuel text's parent, or at the parent if it has no
    // children, or at the text itself if it has no parent.
    engine::GameObject* from = fuel->gameObject()->parent();
    if (from && !from->children().empty()) from = from->children()[0];
    // A copy is flown and the template stays for the next flight. It becomes a sibling of this
    // screen, so it does not move or scale with it.
    engine::GameObject* flying = scene().Instantiate(*drop, gameObject()->parent());
    flying->SetActive(true);
    flying->transform().SetPosition(from ? from->transform().position() : fuel->gameObject()->transform().position());
    // Read once at the start; the burst uses the same point even if the button moves during the
    // flight.
    const engine::Vec3 target = to->transform().position();
    engine::Ref<engine::GameObject> dropRef(flying);
    // Sideways a little past the target and back, while it falls onto it. The
    // timeline belongs to the screen: the drop it moves is destroyed at its end.
    level::Tweens(*this)
        .CreateSequence(gameObject())
        .Append(engine::Tween::Move(flying, {target.x - 10.0f, flying->transform().position().y, target.z}, dx)
                    .SetEase(engine::Ease::OutSine))
        .Append(engine::Tween::Move(flying, target, std::max(dy - dx, 0.01f)).SetEase(engine::Ease::InSine))
        .AppendCallback([this, dropRef, target] {
            engine::Destroy(dropRef.get());
            engine::GameObject* burstTemplate = oilEnd.get();
            // No burst appears if the screen was hidden during the flight. Otherwise the copy
            // plays for a second and is then destroyed.
            if (!burstTemplate || !gameObject()->activeInHierarchy()) return;
            engine::GameObject* burst = scene().Instantiate(*burstTemplate, gameObject()->parent());
            burst->SetActive(true);
            burst->transform().SetPosition(target);
            if (auto* particles = burst->GetComponentInChildren<engine::ParticleSystem>()) particles->Play();
            engine::Ref<engine::GameObject> burstRef(burst);
            level::Tasks(*this).After(this, 1.0f, [burstRef] { engine::Destroy(burstRef.get()); });
        });
}

// --- Songs shown -----------------------------------------------------------------

void GameOverView::ShowSong(engine::GameObject* item, int songId) {
    // An empty item or an unknown song leaves the old content in place. The two nodes are set
    // opposite to each other, so the unlock and play buttons do not show together.
    const MusicData* song = MusicManager::Instance().GetMusicData(songId);
    if (!item || !song) return;
    SetItemText(item, "Name", song->name);
    SetItemText(item, "Cost", std::to_string(song->unlockValue));
    if (engine::GameObject* locked = item->Find("Node_Lock")) locked->SetActive(!song->isUnlock);
    if (engine::GameObject* open = item->Find("Node_UnLock")) open->SetActive(song->isUnlock);
}

void GameOverView::PlayMusic(int songId) {
    // Asking again for the song last started here does not restart it, and 0, the id for no song,
    // is ignored, so the current music plays on.
    if (songId == playingId || songId <= 0) return;
    playingId = songId;
    DataManager::Instance().SetData(keys::kNowPlayId, songId);
    MusicManager& music = MusicManager::Instance();
    music.StopMusic();
    music.PlayMusic(songId, nullptr, true);
}

// Rereads both songs from the manager, so an unlock made since they were drawn shows up.
void GameOverView::Refresh() {
    ShowSong(nextMusic.get(), nextMusicId);
    ShowSong(moreMusic.get(), moreMusicId);
}

// Returns true even when Back does nothing because the screen is already leaving.
bool GameOverView::HandleBack() {
    Back();
    return true;
}

// Picks the button that is on screen: PlaceWayOn hides replay after a win, and Init hides the next
// button after a loss.
engine::GameObject* GameOverView::DefaultFocus() const {
    return isWin ? nextBtn.get() : restartBtn.get();
}

}  // namespace tempolane

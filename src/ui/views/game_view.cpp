/*
 * Draws the state of a running level and gives the player the ways to pause and leave it. Reset
 * puts the widgets back in their opening places and then initialises the level. StartGame slides
 * the title and the buttons away, and from then on the setters turn values into text, bar fill and
 * short tweens. The level finds this view through the hook set by InstallAsLevelHud, and the view
 * answers through GameManager, commands and other LevelScreens hooks. The nodes are reused for the
 * next level, so effects such as the flash and the badges first stop what still runs on them.
 */
#include "ui/views/game_view.h"

#include <algorithm>

#include "engine/log/log.h"
#include "engine/render/particle_system.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/field_visitor.h"
#include "engine/tween/tween.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/animation.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tweens.h"
#include "core/effect_volumes.h"
#include "core/global.h"
#include "game/level/game_manager.h"
#include "game/level/level_analytics.h"
#include "game/level/level_commands.h"
#include "game/level/level_result.h"
#include "game/level/level_services.h"
#include "game/level/sound_manager.h"
#include "meta/car/car_manager.h"
#include "meta/music/music_manager.h"
#include "platform/analytics_events.h"
#include "platform/brisol_sdk.h"
#include "ui/framework/ui_manager.h"
#include "ui/views/view_parts.h"

namespace tempolane {

namespace {

// In canvas units, added once per heart index: with the template at x, hearts 0, 1 and 2 stand at
// x, x + 50 and x + 100.
constexpr float kHeartSpacing = 50.0f;

// Text that does not parse as a hex colour gives white, so a bad table entry still draws something
// visible.
engine::Color ColorOf(const std::string& text) {
    return engine::Color::FromHex(text).value_or(engine::Color::White());
}

using views::RectOf;
using views::SetShown;

}  // namespace

// The hook looks the view up on each call instead of keeping a pointer, so it holds nothing that
// could dangle when the UI goes away. Callers must accept null, which they get while there is no
// UIManager.
void GameView::InstallAsLevelHud() {
    LevelScreens::Instance().hud = []() -> LevelHud* {
        UIManager* ui = UIManager::instance();
        return ui ? ui->GetUI<GameView>() : nullptr;
    };
}

void GameView::DescribeView(engine::FieldVisitor& v) {
    v.Ref("pauseBtn", pauseBtn);
    v.Ref("backBtn", backBtn);
    v.Ref("progress", progress);
    v.Ref("musicName", musicName);
    v.Ref("scoreText", scoreText);
    v.Ref("addScore", addScore);
    v.Ref("coin", coin);
    v.Ref("comboText", comboText);
    v.Ref("heartNode", heartNode);
    v.Ref("heartParent", heartParent);
    v.Ref("missNode", missNode);
    v.Ref("comboNode", comboNode);
    v.Ref("startBtn", startBtn);
    v.Ref("topNode", topNode);
    v.Refs("stars", stars);
    v.Ref("hardTips", hardTips);
    v.Ref("crazyTips", crazyTips);
    v.Ref("hurtTips", hurtTips);
    v.Ref("colorBanner", colorBanner);
}

void GameView::Awake() {
    if (auto* object = pauseBtn.get())
        if (auto* button = object->GetComponent<engine::Button>())
            button->onClick.Connect(this, [this] { OnPause(); });
    if (auto* object = backBtn.get())
        if (auto* button = object->GetComponent<engine::Button>())
            button->onClick.Connect(this, [this] { OnBack(); });
}

void GameView::Show(bool isAnime) {
    ViewBase::Show(isAnime);
    BrisolSdk::Instance().ShowBanner(BannerType::Bottom);
}

// Leaving the HUD also switches the level's object off and then calls the showHome hook, so hiding
// this view ends the visit to the level. Code that only wants the HUD out of sight must not call
// it. Reset switches the level's object on again.
void GameView::Hide(bool isAnime) {
    ViewBase::Hide(isAnime);
    BrisolSdk::Instance().HideBanner();
    if (GameManager* level = GameManager::instance()) level->gameObject()->SetActive(false);
    if (const auto& home = LevelScreens::Instance().showHome) home();
}

// The title moves together with its plate, so Reset and StartGame position the text's parent and
// not the text itself.
engine::GameObject* GameView::TitleBanner() const {
    engine::Text* title = musicName.get();
    return title ? title->gameObject()->parent() : nullptr;
}

// Places an element at once. A slide begun by StartGame may still have part of its 0.3 s to run,
// and it would pull the element away from the new position on the next frame if it were not killed
// first.
void GameView::PlaceAt(engine::GameObject* element, float x, float y) {
    if (auto* rect = RectOf(element)) {
        level::Tweens(*this).KillTweens(rect);
        rect->anchoredPosition = {x, y};
    }
}

// Prepares the HUD and the level for a song. With isStart the song and the selected car must both
// exist, otherwise it returns before anything on screen has changed. Without isStart that check
// and the start event are skipped.
void GameView::Reset(bool isStart) {
    Global& global = Global::Instance();
    if (isStart) {
        if (!MusicManager::Instance().GetMusicData(global.musicId) ||
            !CarManager::Instance().GetCarData(global.selectCarId)) {
            engine::Log::Error("mData == null || cData == null");
            return;
        }
        level::SendGameEvent(analytics::kActionStart);
    }
    score = 0;
    if (auto* text = scoreText.get()) text->SetText("Score: 0");
    // A new level starts counting its coins from nothing.
    SetCoin(0);
    SetProgress(0.0f);
    const bool tutorial = global.guideId < 1;
    SetShown(backBtn, !tutorial);
    SetShown(pauseBtn, !tutorial);
    // SetProgress pops a star only while it is inactive, so switching the stars off here is what
    // lets them be earned again. Their tweens go first, or a pop still running would scale the
    // star back up.
    for (const auto& star : stars)
        if (engine::GameObject* object = star.get()) {
            level::Tweens(*this).KillTweens(object);
            object->SetActive(false);
            object->transform().SetLocalScale(engine::Vec3(0.0f));
        }
    if (const auto& hideBar = LevelScreens::Instance().hideBottomBar) hideBar();
    SetShown(hurtTips, false);
    SetShown(colorBanner, false);
    SetShown(startBtn, false);
    // This must come before ShowWarning. It drops a warning timer left from an earlier Reset,
    // which would otherwise bring up the start prompt and continue the level too early; placed
    // later, it would also cancel the new timer.
    level::Tasks(*this).StopAll(this);
    bool warning = false;
    if (MusicData* song = MusicManager::Instance().GetMusicData(global.musicId)) {
        if (auto* title = musicName.get()) title->SetText(song->name);
        if (song->difficulty == "hard") {
            ShowWarning(hardTips.get());
            warning = true;
        } else if (song->difficulty == "crazy") {
            ShowWarning(crazyTips.get());
            warning = true;
        } else {
            SetShown(hardTips, false);
            SetShown(crazyTips, false);
            // Without a warning the start prompt appears at once; after a hard or crazy warning
            // the timer in ShowWarning brings it up.
            SetShown(startBtn, true);
        }
    }
    PlaceAt(backBtn.get(), 75.0f, -90.0f);
    PlaceAt(pauseBtn.get(), -95.0f, -90.0f);
    PlaceAt(topNode.get(), 0.0f, 550.0f);
    PlaceAt(TitleBanner(), 0.0f, -90.0f);
    if (GameManager* level = GameManager::instance()) {
        // The level's object was switched off by Hide, so it is activated before Init runs on it.
        level->gameObject()->SetActive(true);
        level->Init();
        // The warning holds the level's first touch until it has gone.
        if (warning) level->Pause(PauseCause::Warning);
    }
}

// Shows one of the two difficulty banners for kWarningTime, then offers the start prompt and lifts
// the pause that Reset sets for the same cause. With null tips no banner plays, but the timer
// still runs, so the level is released either way.
void GameView::ShowWarning(engine::Animation* tips) {
    SetShown(hardTips, tips == hardTips.get());
    SetShown(crazyTips, tips == crazyTips.get());
    if (tips) tips->Play();
    if (SoundManager* sound = SoundManager::Instance()) sound->PlayEffect("FX_LevelTip", EffectVolume("FX_LevelTip"));
    // The timer outlives this call, so it holds a Ref and checks the banner again before hiding
    // it.
    engine::Ref<engine::Animation> shown(tips);
    level::Tasks(*this).After(this, kWarningTime, [this, shown] {
        if (engine::Animation* banner = shown.get()) banner->gameObject()->SetActive(false);
        SetShown(startBtn, true);
        if (GameManager* level = GameManager::instance()) level->Continue(PauseCause::Warning);
    });
}

// Moves the elements away from the places given by Reset: the title goes from y -90 up to 180,
// topNode comes down from 550 to 0, and the back and pause buttons swap the signs of their x side,
// 75 to -95 and -95 to 75. Changing one end of a slide means checking the other in Reset.
void GameView::StartGame() {
    level::SendGameEvent(analytics::kActionTap);
    SetShown(startBtn, false);
    if (auto* rect = RectOf(TitleBanner()))
        engine::UiTween::AnchorMoveY(rect, 180.0f, 0.3f).SetEase(engine::Ease::InSine);
    if (auto* rect = RectOf(topNode.get()))
        engine::UiTween::AnchorMoveY(rect, 0.0f, 0.3f).SetEase(engine::Ease::OutSine);
    if (auto* rect = RectOf(backBtn.get()))
        engine::UiTween::AnchorMoveX(rect, -95.0f, 0.3f).SetEase(engine::Ease::OutSine);
    if (auto* rect = RectOf(pauseBtn.get()))
        engine::UiTween::AnchorMoveX(rect, 75.0f, 0.3f).SetEase(engine::Ease::OutSine);
}

void GameView::GameOver() {
    SetShown(backBtn, false);
    SetShown(pauseBtn, false);
}

// Brings the number of heart copies to hp by adding or removing at the end of the list. With one
// heart shown and hp 3, the loop makes indexes 1 and 2, set 50 and 100 units from the template.
// The template itself is never counted.
void GameView::SetHeart(int hp) {
    // Hearts destroyed elsewhere leave empty Refs, which would make the count too high, so they
    // are dropped before counting.
    std::erase_if(hearts, [](const engine::Ref<engine::GameObject>& h) { return !h; });
    const int shown = static_cast<int>(hearts.size());
    engine::GameObject* original = heartNode.get();
    if (shown < hp && original) {
        for (int i = shown; i < hp; ++i) {
            engine::GameObject* heart = scene().Instantiate(*original, heartParent.get());
            // Hearts line up from the template's place, one heart's width apart.
            if (engine::RectTransform* rect = RectOf(heart))
                rect->anchoredPosition.x += kHeartSpacing * static_cast<float>(i);
            heart->SetActive(true);
            hearts.emplace_back(heart);
        }
    } else if (hp < shown) {
        // Runs from the back so that an erase does not shift the indexes still to be visited. A
        // negative hp is treated as 0 and clears the row.
        for (int i = shown - 1; i >= std::max(hp, 0); --i) {
            engine::Destroy(hearts[i].get());
            hearts.erase(hearts.begin() + i);
        }
    }
}

void GameView::SetProgress(float value) {
    if (auto* bar = progress.get()) bar->SetFillAmount(std::clamp(value, 0.0f, 1.0f));
    auto& tweens = level::Tweens(*this);
    // A star pops once, when the value is strictly above its threshold; a value equal to it is not
    // enough. The activeSelf test keeps later calls from restarting the pop, and a falling value
    // takes no star away. The limit of 3 keeps the index within the thresholds used here.
    for (size_t i = 0; i < stars.size() && i < 3; ++i) {
        engine::GameObject* star = stars[i].get();
        if (!star || !(value > level::kStarThresholds[i]) || star->activeSelf()) continue;
        star->SetActive(true);
        star->transform().SetLocalScale(engine::Vec3(0.0f));
        tweens.CreateSequence(star)
            .Append(engine::Tween::Scale(star, 1.2f, 0.3f).SetEase(engine::Ease::OutBack))
            .Append(engine::Tween::Scale(star, 1.0f, 0.3f).SetEase(engine::Ease::OutSine));
    }
}

void GameView::AddScore(int points, int colorId) {
    engine::Text* text = addScore.get();
    if (!text) return;
    engine::GameObject* object = text->gameObject();
    object->SetActive(true);
    text->SetText(std::string("+").append(std::to_string(points)));
    const auto& colors = Global::Instance().scoreColors;
    // The index is clamped to 0..3, so scoreColors needs at least four entries; colorId 7 takes
    // the last of those.
    text->SetColor(ColorOf(colors[std::clamp(colorId, 0, 3)]));
    engine::RectTransform* rect = RectOf(object);
    if (!rect) return;
    // Points can arrive faster than the 0.3 s rise. The running rise is stopped and y returns to
    // 25, so each new number starts from the same height.
    level::Tweens(*this).KillTweens(rect);
    rect->anchoredPosition.y = 25.0f;
    engine::Ref<engine::GameObject> ref(object);
    engine::UiTween::AnchorMoveY(rect, 50.0f, 0.3f)
        .SetEase(engine::Ease::OutSine)
        .OnComplete([ref] {
            if (engine::GameObject* shown = ref.get()) shown->SetActive(false);
        });
}

void GameView::SetScore(int value) {
    score = value;
    if (auto* text = scoreText.get())
        text->SetText(std::string("Score: ").append(std::to_string(value)));
}

void GameView::SetCoin(int value) {
    if (auto* text = coin.get()) text->SetText(std::to_string(value));
}

void GameView::SetCombo(int combo) {
    // A combo of 0 stands for a miss and shows the other badge; 5 shows "x5".
    if (combo == 0) {
        ShowMiss();
        return;
    }
    if (auto* text = comboText.get()) text->SetText(std::string("x").append(std::to_string(combo)));
    ShowCombo();
}

void GameView::ShowCombo() {
    ShowBadge(comboNode.get(), missNode.get());
}

void GameView::ShowMiss() {
    ShowBadge(missNode.get(), comboNode.get());
}

// Swaps the two badges and plays the shared sequence on the one shown: 0.2 s growing, 0.5 s held,
// 0.2 s shrinking, then a 0.3 s fade if it has an AlphaGroup.
void GameView::ShowBadge(engine::GameObject* shown, engine::GameObject* hidden) {
    if (hidden) hidden->SetActive(false);
    if (!shown) return;
    shown->SetActive(true);
    // Both badges use the same sequence member, so the earlier run is killed before the scale is
    // reset; otherwise it would keep writing to a badge while the new one plays.
    sequence.Kill();
    auto& tweens = level::Tweens(*this);
    shown->transform().SetLocalScale(engine::Vec3(0.0f));
    auto* group = shown->GetComponent<engine::AlphaGroup>();
    if (group) {
        tweens.KillTweens(group);
        // The fade at the end of the last run left alpha at 0, and the badge would stay invisible
        // without this.
        group->SetAlpha(1.0f);
    }
    sequence = tweens.CreateSequence(shown);
    sequence.Append(engine::Tween::Scale(shown, 1.0f, 0.2f).SetEase(engine::Ease::OutBack))
        .AppendInterval(0.5f)
        .Append(engine::Tween::Scale(shown, 0.0f, 0.2f).SetEase(engine::Ease::InBack));
    if (group) sequence.Append(engine::UiTween::Fade(group, 0.0f, 0.3f));
    if (auto* particles = shown->GetComponentInChildren<engine::ParticleSystem>())
        particles->Play();
}

// Hurt and colour change share one node, so the latest call wins: a hit during the one-second
// colour flash turns it red and ends it after 0.3 s.
void GameView::Flash(const engine::Color& tint, float duration) {
    engine::GameObject* flash = hurtTips.get();
    if (!flash) return;
    flash->SetActive(true);
    if (auto* image = flash->GetComponent<engine::Image>()) image->SetColor(tint);
    auto* group = flash->GetComponent<engine::AlphaGroup>();
    if (!group) return;
    level::Tweens(*this).KillTweens(group);
    group->SetAlpha(1.0f);
    engine::Ref<engine::GameObject> ref(flash);
    engine::UiTween::Fade(group, 0.0f, duration).OnComplete([ref] {
        if (engine::GameObject* shown = ref.get()) shown->SetActive(false);
    });
}

void GameView::ShowHurt() {
    Flash(engine::Color::Red(), 0.3f);
}

void GameView::ShowChangeColor(int id) {
    // The same clamp as for the score colours: fogColors needs at least four entries.
    const engine::Color tint = ColorOf(Global::Instance().fogColors[std::clamp(id, 0, 3)]);
    Flash(tint, 1.0f);
    ShowColorBanner(tint);
}

// Pops up on a plate of the new colour, holds a moment and fades, inside the flash's second.
void GameView::ShowColorBanner(const engine::Color& tint) {
    engine::Animation* banner = colorBanner.get();
    if (!banner) return;
    engine::GameObject* shown = banner->gameObject();
    shown->SetActive(true);
    // The plate takes the colour; the words stay white so they read on it.
    for (auto* plate : shown->GetComponentsInChildren<engine::Image>()) plate->SetColor(tint);
    banner->Play();
    auto* group = shown->GetComponent<engine::AlphaGroup>();
    if (!group) return;
    auto& tweens = level::Tweens(*this);
    tweens.KillTweens(group);
    group->SetAlpha(1.0f);
    engine::Ref<engine::GameObject> ref(shown);
    // The 0.6 s wait and the 0.4 s fade add up to 1.0 s, the duration ShowChangeColor gives to
    // Flash. Keep the two in step.
    engine::UiTween::Fade(group, 0.0f, 0.4f).SetDelay(0.6f).OnComplete([ref] {
        if (engine::GameObject* done = ref.get()) done->SetActive(false);
    });
}

void GameView::OnPause() {
    // Under the revive offer and the result there is no level left to hold.
    if (Global::Instance().isGameOver) return;
    command::Send(Command::Pause);
    if (const auto& pause = LevelScreens::Instance().showPause) pause();
}

// Returning false leaves the key unhandled here, both before play starts and while the level is
// already paused, so a second press does not send another Pause.
bool GameView::HandleBack() {
    const Global& global = Global::Instance();
    if (!global.isGaming || global.isPause) return false;
    OnPause();
    return true;
}

// Hiding the HUD leaves the level and brings the home tab back.
void GameView::OnBack() {
    Hide(true);
}

}  // namespace tempolane

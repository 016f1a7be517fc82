/*
 * Takes a level start from the tap to the running HUD. Start checks the request, takes the fuel
 * and stores request and receipt in starting_; Load, at once or after the delay, shows the loading
 * screen and asks for the song; OnLoaded empties starting_ and opens the HUD or refunds. While
 * starting_ is filled a further Start is turned away, and the receipt travels along so that a
 * failure can return exactly what was taken.
 */
#include "ui/framework/level_launcher.h"

#include <string>
#include <utility>

#include "core/coroutine_manager.h"
#include "core/game_context.h"
#include "core/global.h"
#include "core/language_manager.h"
#include "core/utils.h"
#include "engine/log/log.h"
#include "meta/music/music_manager.h"
#include "ui/framework/controls.h"
#include "ui/framework/ui_manager.h"
#include "ui/views/game_view.h"
#include "ui/views/loading_view.h"

namespace tempolane {

LevelLauncher& LevelLauncher::Instance() {
    return GameContext::Current().Get<LevelLauncher>();
}

LaunchResult LevelLauncher::Start(LevelStart start) {
    if (starting_) {
        engine::Log::Info("LevelLauncher: a level start is under way; song " +
                          std::to_string(start.songId) + " waits for the next tap");
        return LaunchResult::Busy;
    }
    Global& global = Global::Instance();
    if (start.carId < 0) start.carId = global.selectCarId;
    // Both ids are checked before the fuel is taken, so a refusal here has nothing to give back.
    if (!MusicManager::Instance().GetMusicData(start.songId) ||
        !CarManager::Instance().GetCarData(start.carId)) {
        engine::Log::Warning("LevelLauncher: no playable song " + std::to_string(start.songId) +
                             " or no car " + std::to_string(start.carId) +
                             "; the level is not started");
        return LaunchResult::UnknownSong;
    }
    std::optional<CarManager::OilReceipt> receipt = CarManager::Instance().TakeCarOil(start.carId, 1);
    if (!receipt) {
        ShowNoFuel();
        return LaunchResult::NoFuel;
    }
    global.musicId = start.songId;
    global.selectCarId = start.carId;
    global.isAnimation = start.delay > 0.0f;
    // A preview still on its way must never replace the level's song.
    MusicManager::Instance().CancelPendingMusic();
    // Read before start is moved into starting_ on the next line. starting_ has to be filled
    // before Load, which takes the song id from it.
    const float delay = start.delay;
    starting_ = Under{std::move(start), *receipt};
    CoroutineManager* host = CoroutineManager::Instance();
    if (delay > 0.0f && host) {
        delayTask_ = host->StartCoroutine(
            Routine{delay, 0.0f, [this, life = engine::Ref<engine::Lifetime>(&lifetime_)] {
                        if (life) Load();
                    }});
    } else {
        // Without a coroutine manager nothing could time the delay, so the song loads at once even
        // when a delay was asked for.
        Load();
    }
    return LaunchResult::Started;
}

void LevelLauncher::Load() {
    delayTask_ = 0;
    Global::Instance().isAnimation = false;
    MusicManager& music = MusicManager::Instance();
    music.StopMusic();
    if (UIManager* ui = UIManager::instance()) ui->ShowUI<LoadingView>();
    music.PreloadMusic(starting_->start.songId,
                       [this, life = engine::Ref<engine::Lifetime>(&lifetime_)](bool ok) {
                           if (life) OnLoaded(ok);
                       });
}

void LevelLauncher::OnLoaded(bool ok) {
    if (!starting_) return;
    // Emptied before any callback runs, so a `done` that calls Start again is not answered with
    // Busy.
    Under under = std::move(*starting_);
    starting_.reset();
    UIManager* ui = UIManager::instance();
    if (ui) ui->HideUI<LoadingView>();
    if (!ok || !ui) {
        engine::Log::Warning("LevelLauncher: song " + std::to_string(under.start.songId) +
                             (ok ? " has no view manager to play in" : " could not be loaded") +
                             "; the level is not started and the fuel unit is given back");
        GiveBack(under.receipt, under.start.done);
        return;
    }
    CarManager::OilReceipt receipt = under.receipt;
    auto done = under.start.done;
    engine::Ref<ViewBase> from = under.start.from;
    ui->ShowUIByName(
        GameView::ViewName(),
        [from, done](ViewBase* shown) {
            auto* hud = static_cast<GameView*>(shown);
            // Both views are held by reference during the settle time, since either may be
            // destroyed before it ends; `done` does not depend on them.
            Utils::WaitForSeconds(hud, kHudSettle, [from, hud = engine::Ref<GameView>(hud), done] {
                if (ViewBase* screen = from.get()) screen->Hide(true);
                if (GameView* view = hud.get()) view->Reset(true);
                if (done) done(true);
            });
        },
        [receipt, done] {
            engine::Log::Error("LevelLauncher: the HUD cannot be shown; the fuel unit is given back");
            GiveBack(receipt, done);
        });
}

// The fuel goes back before `done` runs, so a retry made from that callback already finds the unit
// in the tank.
void LevelLauncher::GiveBack(const CarManager::OilReceipt& receipt,
                             const std::function<void(bool)>& done) {
    CarManager::Instance().ReturnCarOil(receipt);
    ToastText(text::kSongNotLoaded);
    if (done) done(false);
}

void LevelLauncher::ShowNoFuel() {
    UIManager* ui = UIManager::instance();
    if (!ui) {
        ToastText(text::kNoFuel);
        return;
    }
    ui->ShowUIByName(kOilTipsView, nullptr, [] { ToastText(text::kNoFuel); });
}

}  // namespace tempolane

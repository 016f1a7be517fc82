/*
 * Maps each lifecycle event to a log line and, for some, to a save or a pause. Minimising only
 * presses the HUD's pause, while losing the focus also pauses the level under a cause of its own.
 * The state it acts on lives in the shared managers; nothing is kept here.
 */
#include "app/app_lifecycle.h"

#include "core/data_manager.h"
#include "engine/log/log.h"
#include "core/global.h"
#include "game/level/game_manager.h"
#include "game/level/level_hud.h"
#include "ui/views/game_view.h"

namespace tempolane {

namespace {

// The HUD's pause, so the player comes back to the pause screen.
void PauseTheLevel() {
    const Global& global = Global::Instance();
    // Minimising may be followed by a focus loss; once isPause is set, the second event does not
    // press pause again.
    if (!global.isGaming || global.isPause) return;
    const auto& hud = LevelScreens::Instance().hud;
    // Both an unset hud callback and a null view end in a null cast, and nothing is pressed.
    if (auto* view = dynamic_cast<GameView*>(hud ? hud() : nullptr)) view->OnPause();
}

// While the window has no focus the level stays held, whatever the pause screen is told.
void HoldForFocus(bool held) {
    GameManager* level = GameManager::instance();
    if (!level) return;
    // The release does not check isGaming, so a hold is lifted even if play has stopped since it
    // was taken.
    if (!held) {
        level->Continue(PauseCause::Focus);
        return;
    }
    if (!Global::Instance().isGaming) return;
    // The pause screen comes first because PauseTheLevel does nothing once isPause is set.
    PauseTheLevel();
    level->Pause(PauseCause::Focus);
}

}  // namespace

void OnAppLifecycle(engine::Lifecycle event, bool pauseTheLevel) {
    switch (event) {
        case engine::Lifecycle::Paused:
            engine::Log::Info("暂停");
            if (pauseTheLevel) PauseTheLevel();
            break;
        case engine::Lifecycle::Resumed:
            engine::Log::Info("运行");
            break;
        case engine::Lifecycle::FocusGained:
            engine::Log::Info("前台");
            if (pauseTheLevel) HoldForFocus(false);
            break;
        case engine::Lifecycle::FocusLost:
            engine::Log::Info("后台");
            // The save does not depend on pauseTheLevel or on a level being open.
            DataManager::Instance().SaveData();
            if (pauseTheLevel) HoldForFocus(true);
            break;
        case engine::Lifecycle::Quit:
            engine::Log::Info("游戏退出了！！");
            DataManager::Instance().SaveData();
            break;
    }
}

}  // namespace tempolane

#include "ui/framework/view_components.h"

#include "core/asset_manager.h"
#include "core/coroutine_manager.h"
#include "ui/framework/roll_display.h"
#include "ui/framework/ui_list.h"
#include "ui/framework/ui_manager.h"
#include "ui/boot/main.h"
#include "ui/views/bottom_view.h"
#include "ui/views/game_view.h"
#include "ui/views/guide_view.h"
#include "ui/views/home_view.h"
#include "ui/views/loading_view.h"
#include "ui/views/music_item.h"
#include "ui/views/no_network_view.h"
#include "ui/views/set_up_view.h"

namespace tempolane {

void RegisterViewComponents(engine::ComponentRegistry& registry) {
    registry.Register<UIManager>("UIManager");
    registry.Register<UIList>("UIList");
    registry.Register<RollDisplay>("RollDisplay");
    registry.Register<LoadingView>(LoadingView::ViewName());
    registry.Register<NoNetworkView>(NoNetworkView::ViewName());
    registry.Register<GameView>(GameView::ViewName());
    registry.Register<HomeView>(HomeView::ViewName());
    registry.Register<MusicItem>("MusicItem");
    registry.Register<SetUpView>(SetUpView::ViewName());
    registry.Register<BottomView>(BottomView::ViewName());
    registry.Register<GuideView>(GuideView::ViewName());
    // The main scene's services and its start-up component.
    registry.Register<AssetManager>("AssetManager");
    registry.Register<CoroutineManager>("CoroutineManager");
    registry.Register<Main>("Main");
    GameView::InstallAsLevelHud();
    SetUpView::InstallAsPauseScreen();
}

}  // namespace tempolane

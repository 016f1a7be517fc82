/*
 * Binds type names to component classes so that templates can name them, then installs two views
 * in their special roles. The screens register under their own ViewName(), the same string
 * UIManager uses to find and load a view.
 */
#include "ui/framework/view_components.h"

#include "core/asset_manager.h"
#include "core/coroutine_manager.h"
#include "ui/framework/roll_display.h"
#include "ui/framework/ui_list.h"
#include "ui/framework/ui_manager.h"
#include "ui/boot/main.h"
#include "ui/views/bottom_view.h"
#include "ui/views/car_view.h"
#include "ui/views/game_over_view.h"
#include "ui/views/game_view.h"
#include "ui/views/guide_view.h"
#include "ui/views/home_view.h"
#include "ui/views/loading_view.h"
#include "ui/views/music_item.h"
#include "ui/views/new_car_tips_view.h"
#include "ui/views/no_network_view.h"
#include "ui/views/oil_tips_view.h"
#include "ui/views/revive_view.h"
#include "ui/views/reward_view.h"
#include "ui/views/set_up_view.h"
#include "ui/views/shop_view.h"

namespace tempolane {

// Has to run before a template naming one of these types is built. A new screen needs a line here
// as well as its template.
void RegisterViewComponents(engine::ComponentRegistry& registry) {
    // Types registered with a literal have that string as their template name, so changing it
    // means changing the templates that use it.
    registry.Register<UIManager>("UIManager");
    registry.Register<UIList>("UIList");
    registry.Register<RollDisplay>("RollDisplay");
    // Taking the name from ViewName() keeps the registration and the UIManager lookups on one
    // string. Callers that spell a name out, such as the tab list in BottomView with "HomeView",
    // "CarView" and "ShopView", must match it too.
    registry.Register<LoadingView>(LoadingView::ViewName());
    registry.Register<NoNetworkView>(NoNetworkView::ViewName());
    registry.Register<GameView>(GameView::ViewName());
    registry.Register<GameOverView>(GameOverView::ViewName());
    registry.Register<ReviveView>(ReviveView::ViewName());
    registry.Register<RewardView>(RewardView::ViewName());
    registry.Register<RewardItem>("RewardItem");
    registry.Register<NewCarTipsView>(NewCarTipsView::ViewName());
    registry.Register<OilTipsView>(OilTipsView::ViewName());
    registry.Register<HomeView>(HomeView::ViewName());
    registry.Register<MusicItem>("MusicItem");
    registry.Register<SetUpView>(SetUpView::ViewName());
    registry.Register<BottomView>(BottomView::ViewName());
    registry.Register<GuideView>(GuideView::ViewName());
    // The main scene's services and its start-up component.
    registry.Register<AssetManager>("AssetManager");
    registry.Register<CoroutineManager>("CoroutineManager");
    registry.Register<Main>("Main");
    registry.Register<ShopView>(ShopView::ViewName());
    registry.Register<CarView>(CarView::ViewName());
    registry.Register<CarItem>("CarItem");
    registry.Register<CarsItem>("CarsItem");
    // These two calls register no type name; they go through static functions of the views, so no
    // view object is needed yet.
    GameView::InstallAsLevelHud();
    SetUpView::InstallAsPauseScreen();
}

}  // namespace tempolane

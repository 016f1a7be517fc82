/*
 * Runs the song list, the car panel and the start of a level. Tabs and Show go through SwitchList,
 * which reads songs from MusicManager and gives their number to a pooled UIList; its callback
 * FillRow binds nodes to songs. The row template loads asynchronously, and a set ItemBase marks
 * the pool as usable. StartPreview remembers the song in nowPlayId and in the saved data, while
 * StartGame hands it to LevelLauncher and animates the fuel. Global keeps the car on show apart
 * from the selected one, so browsing to a locked car leaves the selection alone.
 */
#include "ui/views/home_view.h"

#include <charconv>
#include <cstdio>

#include "core/asset_manager.h"
#include "core/data_manager.h"
#include "core/global.h"
#include "core/language_manager.h"
#include "core/save_keys.h"
#include "core/utils.h"
#include "engine/log/log.h"
#include "engine/render/particle_system.h"
#include "engine/scene/field_visitor.h"
#include "engine/scene/scene.h"
#include "engine/scene/template.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/text_input.h"
#include "engine/ui/ui_tweens.h"
#include "game/level/sound_manager.h"
#include "meta/car/car_manager.h"
#include "meta/music/music_manager.h"
#include "platform/analytics_events.h"
#include "platform/brisol_sdk.h"
#include "ui/framework/controls.h"
#include "ui/framework/level_launcher.h"
#include "ui/framework/ui_manager.h"
#include "ui/views/set_up_view.h"

namespace tempolane {

namespace {

constexpr const char* kRowTemplate = "MusicItem";
constexpr const char* kPlayButtonPath = "Node_UnLock/Btn_Play";
// The flying fuel drop: sideways past the button and back, while it falls onto it.
constexpr float kDropSwing = 10.0f;
constexpr float kDropSwingTime = 0.2f;
constexpr float kDropFallTime = 0.3f;
constexpr float kDropBurstLife = 1.0f;
// The level follows the drop's sideways motion by this much.
constexpr float kLevelAfterDrop = 2 * kDropSwingTime + 0.1f;
constexpr float kIconPopTime = 0.3f;
constexpr float kScrollToSongDelay = 0.05f;
constexpr float kResumePreviewDelay = 0.5f;

void PlayEffect(const char* name) {
    if (SoundManager* sound = SoundManager::Instance()) sound->PlayEffect(name, 1.0f);
}

engine::RectTransform* RectOf(engine::GameObject* object) {
    return object ? object->GetComponent<engine::RectTransform>() : nullptr;
}

// The centre of `rect` in the local space of a stretched `parent` (for a child anchored at its centre).
engine::Vec2 CentreIn(const engine::RectTransform& rect, const engine::RectTransform& parent) {
    // Both centres are measured in the same space and subtracted, which gives an offset from the
    // parent's centre: (300, 200) inside a parent centred on (100, 50) becomes (200, 150).
    return rect.space().Bounds().center() - parent.space().Bounds().center();
}

// A song id typed by the player: digits only, within int32.
std::optional<int> SongIdOf(const std::string& text) {
    if (text.empty()) return std::nullopt;
    // from_chars would accept a leading minus, so the digits are checked first. "007" gives 7,
    // while "-5" and "12a" give nothing.
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    int id = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    // Catches numbers too large for an int, such as 99999999999, which pass the digit check.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return id;
}

// Every frame asks; the text is laid out again only when it changes.
void SetChanged(engine::Text& shown, const std::string& text) {
    if (shown.text() != text) shown.SetText(text);
}

// Returns the row index of a song in the given list, or -1 when the list does not hold it, as
// happens with a song that is missing from the current tab.
int PositionOf(const std::vector<MusicData*>& list, int songId) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]->id == songId) return static_cast<int>(i);
    return -1;
}

}  // namespace

void HomeView::DescribeView(engine::FieldVisitor& v) {
    v.Refs("tags", tags);
    v.Ref("scroll", scroll);
    v.Ref("icon", icon);
    v.Ref("nameText", nameText);
    v.Ref("oil", oil);
    v.Ref("oilRestore", oilRestore);
    v.Ref("unlockCost", unlockCost);
    v.Ref("unlockBtn", unlockBtn);
    v.Ref("oilEffect", oilEffect);
    v.Ref("oilEnd", oilEnd);
    v.Ref("idEditor", idEditor);
    v.Ref("leftBtn", leftBtn);
    v.Ref("rightBtn", rightBtn);
    v.Ref("setUpBtn", setUpBtn);
}

// Connects the controls to their handlers. The import signal is connected here too and not in
// Show, because the list must be read again after an import even while this view is hidden.
void HomeView::Awake() {
    auto bind = [this](engine::GameObject* node, std::function<void()> action) {
        BindClick(node, this, std::move(action));
    };
    for (size_t i = 0; i < tags.size(); ++i)
        bind(tags[i].get(), [this, i] { OnTouchTag(static_cast<int>(i)); });
    bind(leftBtn.get(), [this] { OnLeft(); });
    bind(rightBtn.get(), [this] { OnRight(); });
    bind(unlockBtn.get(), [this] { OnUnlock(); });
    bind(setUpBtn.get(), [this] { OnSetUp(); });
    if (engine::TextInput* input = idEditor.get())
        input->onEndEdit.Connect(this, [this](const std::string&) { OnText(); });
    MusicManager::Instance().onSongImported.Connect(this, [this](int id) { OnSongImported(id); });
    LoadRowTemplate();
}

// The row is a template of its own, shared with the result screen; the list
// fills once it has arrived.
void HomeView::LoadRowTemplate() {
    AssetManager* assets = AssetManager::Instance();
    UIList* list = scroll.get();
    if (!assets || !list) {
        engine::Log::Warning("HomeView: no song list or no asset service; the list stays empty");
        return;
    }
    // The load may finish after the view is gone, so the callback holds a Ref and not a bare
    // pointer.
    engine::Ref<HomeView> self(this);
    assets->LoadAssetAsync<engine::Template>(
        address::ViewPrefab(kRowTemplate), [self](std::shared_ptr<engine::Template> row) {
            HomeView* view = self.get();
            if (view) view->PlaceRowTemplate(row.get());
        });
}

// Puts one copy of the row under the scroll content and makes it the pool's base row. It needs a
// template, a content node and a MusicItem on the copy; if one is missing, the copy is destroyed
// and ItemBase stays unset, so the other methods keep leaving the pool alone.
void HomeView::PlaceRowTemplate(const engine::Template* row) {
    UIList* list = scroll.get();
    engine::ScrollView* scrollView = list ? list->ScrollRect.get() : nullptr;
    if (!scrollView) scrollView = list ? list->GetComponent<engine::ScrollView>() : nullptr;
    engine::RectTransform* content = scrollView ? scrollView->content.get() : nullptr;
    engine::GameObject* made = row && content ? row->Instantiate(scene(), content->gameObject()) : nullptr;
    if (!made || !made->GetComponent<MusicItem>()) {
        engine::Log::Warning(std::string("HomeView: the song row template ") +
                             address::ViewPrefab(kRowTemplate) +
                             " is missing or has no MusicItem; the list stays empty");
        if (made) scene().Destroy(made);
        return;
    }
    list->ItemBase = made->GetComponent<engine::RectTransform>();
    // Set before SwitchList, since refreshing the pool relies on this callback to fill its rows.
    list->OnItemChanged = [this](engine::GameObject* node, int index) { FillRow(node, index); };
    // A tab chosen while the template was loading has set nowIndex but could not fill rows, so its
    // list is shown now.
    if (nowIndex >= 0) SwitchList(nowIndex);
}

// Binds a pooled node to the song at index in nowList. An index outside the list is ignored, which
// protects the access below if the pool still asks for a row of a longer, earlier list.
void HomeView::FillRow(engine::GameObject* node, int index) {
    if (index < 0 || index >= static_cast<int>(nowList.size())) return;
    auto* item = node->GetComponent<MusicItem>();
    if (!item) item = node->AddComponent<MusicItem>();
    const MusicData& song = *nowList[static_cast<size_t>(index)];
    // A scroll places the pool again every frame; a row that already shows
    // this song of this list keeps it (and its title keeps rolling).
    auto [filled, fresh] = filled_.try_emplace(node, song.id);
    if (fresh || filled->second != song.id) {
        filled->second = song.id;
        item->Init(song);
    }
    // Only a preview that the player really holds shows as playing (or paused).
    const bool held = item->data.id == nowPlayId && MusicManager::Instance().nowPlayingId == nowPlayId;
    item->SwitchState(held ? MusicState::Playing : MusicState::Idle);
}

// Returns at once when isInit is set, so the saved volume and the first tab are not applied a
// second time.
void HomeView::Init() {
    if (isInit) return;
    ViewBase::Init();
    SetUpView::ApplySavedVolume(scene());
    SwitchTag(0);
}

void HomeView::Show(bool isAnime) {
    ViewBase::Show(isAnime);
    BrisolSdk::Instance().DoEventMultiple(
        analytics::kUi, analytics::UiItems(analytics::kMainPanel, analytics::kShow),
        analytics::kClickLevel);
    Global& global = Global::Instance();
    // Browsing may have left another car, perhaps a locked one, on show; coming back starts again
    // from the car that will be played.
    global.showCarId = global.selectCarId;
    SwitchList(nowIndex);
    if (const CarData* car = CarManager::Instance().GetCarData(global.selectCarId)) RefreshInfo(*car);
    // SwitchList has just begun its slower slide. This call kills those tweens and starts again
    // with 0.3 s per row and a 0.07 s stagger.
    if (UIList* list = scroll.get(); list && list->ItemBase) SlideIn(0.3f, 0.07f);
    nowPlayId = DataManager::Instance().GetData<int>(keys::kNowPlayId, 1);
    if (nowList.empty()) return;
    const int resume = nowPlayId;
    // The scroll comes before the preview because ResumePreview finds its song among the rows on
    // display. If the row is not there after the 0.5 s wait, no preview starts.
    Utils::WaitForSeconds(this, kScrollToSongDelay, [this, resume] {
        if (UIList* list = scroll.get()) list->ScrollToByItemId(PositionOf(nowList, resume));
        Utils::WaitForSeconds(this, kResumePreviewDelay, [this, resume] { ResumePreview(resume); });
    });
}

void HomeView::ResumePreview(int songId) {
    if (MusicItem* item = ShownRow(songId)) PlayMusic(*item);
}

// Searches the pool's nodes, not the song list, so it finds a song only while an active row holds
// it. Inactive nodes are skipped because they may still carry the data of an earlier song.
MusicItem* HomeView::ShownRow(int songId) const {
    UIList* list = scroll.get();
    if (!list) return nullptr;
    for (engine::GameObject* node : list->GetItemList()) {
        if (!node->activeSelf()) continue;
        auto* item = node->GetComponent<MusicItem>();
        if (item && item->data.id == songId) return item;
    }
    return nullptr;
}

// Rows enter one after another. With duration 0.5 and stagger 0.1 the third row starts at 0.2 s
// and arrives at 0.7 s. Tweens already running on a row are killed before its x is set, or they
// would move it at the same time.
void HomeView::SlideIn(float duration, float stagger) {
    UIList* list = scroll.get();
    if (!list) return;
    auto& tweens = *scene().Get<engine::TweenManager>();
    int position = 0;
    for (engine::GameObject* node : list->GetItemList()) {
        engine::RectTransform* rect = RectOf(node);
        if (!rect) continue;
        tweens.KillTweens(rect);
        rect->anchoredPosition.x = kSlideFrom;
        engine::UiTween::AnchorMoveX(rect, 0.0f, duration)
            .SetEase(engine::Ease::OutSine)
            .SetDelay(stagger * static_cast<float>(position++));
    }
}

// Follows the car on show, not the selected one. A locked car has no restore time to display, so
// the text is hidden and nothing else is read; for an unlocked car a remaining time of 0 hides it
// as well.
void HomeView::Update(float) {
    CarManager& cars = CarManager::Instance();
    const CarData* car = cars.GetCarData(Global::Instance().showCarId);
    engine::Text* restore = oilRestore.get();
    if (!car || !car->isUnlock) {
        if (restore) restore->gameObject()->SetActive(false);
        return;
    }
    if (engine::Text* fuel = oil.get()) SetChanged(*fuel, FuelText(*car));
    const int left = cars.GetRestoreOilTime(car->id);
    if (!restore) return;
    restore->gameObject()->SetActive(left != 0);
    if (left != 0) SetChanged(*restore, FormatRestore(left));
}

std::string HomeView::FuelText(const CarData& car) {
    return std::to_string(car.curOil) + "/" + std::to_string(car.totalOil);
}

void HomeView::SwitchTag(int index) {
    for (size_t i = 0; i < tags.size(); ++i) {
        engine::GameObject* tab = tags[i].get();
        // A tab needs two children, the selected look first and the unselected one second; tabs
        // with fewer are left as they are.
        if (!tab || tab->childCount() < 2) continue;
        const bool selected = static_cast<int>(i) == index;
        tab->child(0)->SetActive(selected);
        tab->child(1)->SetActive(!selected);
    }
    SwitchList(index);
}

// The index and the songs are stored even when there is no pool yet, because PlaceRowTemplate
// calls back with nowIndex once the rows can be made.
void HomeView::SwitchList(int index) {
    nowIndex = index;
    ReadList();
    // Until the row template has arrived there is no pool; it fills the list then.
    UIList* list = scroll.get();
    if (!list || !list->ItemBase) return;
    list->Refresh(static_cast<int>(nowList.size()));
    SlideIn(0.5f, 0.1f);
}

// Reads the songs of the current tab: 0 sorted, 1 hot, 2 favourites; another index keeps the old
// list. Clearing filled_ makes FillRow initialise each node again, even one that gets the same
// song id, since the song's data may have changed.
void HomeView::ReadList() {
    filled_.clear();
    MusicManager& music = MusicManager::Instance();
    switch (nowIndex) {
        case 0: nowList = music.GetSortMusicList(); break;
        case 1: nowList = music.GetHotMusicList(); break;
        case 2: nowList = music.GetFavMusicList(); break;
        default: break;
    }
}

// Reads the current tab again without the slide, for changes that happen while the player is
// looking at the list.
void HomeView::RefreshList() {
    ReadList();
    if (UIList* list = scroll.get(); list && list->ItemBase)
        list->Refresh(static_cast<int>(nowList.size()));
}

void HomeView::OnSongImported(int songId) {
    // Always: the list points into the catalog, which has just been rebuilt.
    RefreshList();
    // A hidden view or a row already on display needs no scrolling. The position test below covers
    // an imported song that the current tab does not list.
    if (!gameObject()->activeInHierarchy() || ShownRow(songId)) return;
    const int position = PositionOf(nowList, songId);
    if (UIList* list = scroll.get(); list && position >= 0) list->ScrollToByItemId(position);
}

void HomeView::OnTouchTag(int index) {
    if (index == nowIndex) return;
    PlayEffect("FX_Click");
    static constexpr const char* kActions[] = {analytics::kClickAll, analytics::kClickHot,
                                               analytics::kClickFavorite};
    // The actions stand in the same order as the cases in ReadList, so a new tab needs an entry in
    // both. The range test guards the array.
    if (index >= 0 && index < 3)
        BrisolSdk::Instance().DoEventMultiple(
            analytics::kUi, analytics::UiItems(analytics::kMainPanel, kActions[index]),
            analytics::kClickLevel);
    SwitchTag(index);
}

// Starts a level with the selected car, even when the panel shows another one. A tap during a
// running start is dropped before it makes a sound, and a start that is refused returns without
// the fuel animation.
void HomeView::StartGame(MusicItem& item) {
    LevelLauncher& launcher = LevelLauncher::Instance();
    if (launcher.isStarting()) return;
    PlayEffect("FX_Btn");
    Global& global = Global::Instance();
    // The panel turns to the selected car before the launch, because the drop is to leave that
    // car's fuel display.
    if (const CarData* car = CarManager::Instance().GetCarData(global.selectCarId)) RefreshInfo(*car);
    engine::Ref<HomeView> self(this);
    LevelStart start(item.data.id);
    start.carId = global.selectCarId;
    // 2 * 0.2 + 0.1 gives 0.5 s, which leaves time for the 0.3 s fall to end before the level
    // takes over.
    start.delay = kLevelAfterDrop;
    start.from = engine::Ref<ViewBase>(this);
    start.done = [self](bool) {
        if (HomeView* view = self.get()) view->isStarting = false;
    };
    const LaunchResult result = launcher.Start(std::move(start));
    if (result != LaunchResult::Started) return;
    isStarting = true;
    // Read again after Start, so the text shows the count as the start leaves it.
    if (const CarData* car = CarManager::Instance().GetCarData(global.selectCarId))
        if (engine::Text* fuel = oil.get()) fuel->SetText(FuelText(*car));
    FlyFuelDrop(item);
}

// Sends a copy of the drop from the first child of the fuel box to the row's play button. If a
// needed node is missing it returns quietly; the level start is already under way and does not
// depend on the animation.
void HomeView::FlyFuelDrop(MusicItem& item) {
    engine::GameObject* drop = oilEffect.get();
    engine::Text* fuel = oil.get();
    engine::GameObject* button = item.gameObject()->Find(kPlayButtonPath);
    engine::GameObject* box = fuel ? fuel->gameObject()->parent() : nullptr;
    engine::GameObject* from = box && box->childCount() > 0 ? box->child(0) : nullptr;
    engine::RectTransform* parent = drop ? RectOf(drop->parent()) : nullptr;
    if (!drop || !button || !from || !parent) return;
    engine::GameObject* copy = scene().Instantiate(*drop, drop->parent());
    copy->SetActive(true);
    engine::RectTransform* rect = RectOf(copy);
    // Both ends are converted to the space of the drop's parent, since the fuel box and the row
    // sit in different parts of the tree.
    const engine::Vec2 start = CentreIn(*RectOf(from), *parent);
    const engine::Vec2 target = CentreIn(*RectOf(button), *parent);
    rect->anchoredPosition = start;
    auto swing = engine::Sequence::Create(rect);
    // With a target at x 200 the drop goes to 190 in 0.2 s and then on to 200, while a separate
    // tween brings y down.
    swing.Append(engine::UiTween::AnchorMoveX(rect, target.x - kDropSwing, kDropSwingTime)
                     .SetEase(engine::Ease::OutSine));
    swing.Append(
        engine::UiTween::AnchorMoveX(rect, target.x, kDropSwingTime).SetEase(engine::Ease::InSine));
    engine::Ref<engine::GameObject> dropped(copy);
    // The fall takes 0.3 s and the swing 0.4 s, so it is the end of the fall that removes the copy
    // and sets off the burst at the target.
    engine::UiTween::AnchorMoveY(rect, target.y, kDropFallTime)
        .SetEase(engine::Ease::InSine)
        .OnComplete([this, dropped, target] {
            if (engine::GameObject* landed = dropped.get()) scene().Destroy(landed);
            Burst(target);
        }, this);
}

// Plays a copy of the effect so that the template stays unused for the next start. The copy is
// destroyed after kDropBurstLife; the Ref covers the case where it has gone before then.
void HomeView::Burst(engine::Vec2 at) {
    engine::ParticleSystem* effect = oilEnd.get();
    if (!effect) return;
    engine::GameObject* copy = scene().Instantiate(*effect->gameObject(), effect->gameObject()->parent());
    copy->SetActive(true);
    if (engine::RectTransform* rect = RectOf(copy)) rect->anchoredPosition = at;
    if (auto* particles = copy->GetComponent<engine::ParticleSystem>()) particles->Play();
    engine::Ref<engine::GameObject> burst(copy);
    Utils::WaitForSeconds(this, kDropBurstLife, [this, burst] {
        if (engine::GameObject* done = burst.get()) scene().Destroy(done);
    });
}

// While a level is starting, taps on the rows must not change the music, so PlayMusic and
// StopMusic both ask this first.
bool HomeView::PreviewLocked() const {
    return LevelLauncher::Instance().isStarting();
}

// Starts a song's preview unless that row is already playing it. A paused or idle row passes the
// test and starts.
void HomeView::PlayMusic(MusicItem& item) {
    if (PreviewLocked()) return;
    if (nowPlayId == item.data.id && item.nowState == MusicState::Playing) return;
    StartPreview(item);
}

// The common way into a preview. The id is recorded, in memory and in the saved data, before
// loading begins, so the next Show resumes this song even if the load fails.
void HomeView::StartPreview(MusicItem& item) {
    const int id = item.data.id;
    nowPlayId = id;
    DataManager::Instance().SetData(keys::kNowPlayId, id);
    // The rows are reset before this one is set to Loading, so the reset cannot undo the new
    // state.
    if (UIList* list = scroll.get()) list->ResetItemInfo();
    item.SwitchState(MusicState::Loading);
    engine::Ref<MusicItem> row(&item);
    engine::Ref<HomeView> self(this);
    // Loading takes time, and a scroll may have given the node to another song meanwhile. The
    // answer is written to the row only if it still shows the same id; otherwise the list is asked
    // to refresh its rows.
    MusicManager::Instance().PlayMusic(
        id,
        [row, self, id](bool ok) {
            if (MusicItem* shown = row.get(); shown && shown->data.id == id)
                shown->SwitchState(ok ? MusicState::Playing : MusicState::Idle);
            else if (HomeView* view = self.get())
                if (UIList* list = view->scroll.get()) list->ResetItemInfo();
        },
        true);
}

// Acts as a toggle: another song's row starts that song, a playing row pauses, and a paused or
// idle row goes through StartPreview again.
void HomeView::StopMusic(MusicItem& item) {
    if (PreviewLocked()) return;
    if (item.data.id != nowPlayId) {
        StartPreview(item);
        return;
    }
    if (item.nowState == MusicState::Playing) {
        MusicManager::Instance().PauseMusic();
        item.SwitchState(MusicState::Pause);
        return;
    }
    StartPreview(item);
}

void HomeView::OnSetUp() {
    PlayEffect("FX_Btn");
    if (UIManager* ui = UIManager::instance())
        ui->ShowUI<SetUpView>([](SetUpView* view) { view->ShowSetUp(); });
}

// Shows either the fuel box or the unlock button, depending on isUnlock. An unlocked car reads
// like "3/5" for fuel, a locked one like "2/10" for cards owned and needed. The icon is requested
// only when a different one is on display.
void HomeView::RefreshInfo(const CarData& car) {
    if (nowShow != car.id) LoadCarIcon(car);
    if (engine::Text* name = nameText.get()) name->SetText(car.carName);
    engine::Text* fuel = oil.get();
    if (engine::GameObject* box = fuel ? fuel->gameObject()->parent() : nullptr)
        box->SetActive(car.isUnlock);
    if (engine::GameObject* unlock = unlockBtn.get()) unlock->SetActive(!car.isUnlock);
    if (car.isUnlock) {
        if (fuel) fuel->SetText(FuelText(car));
    } else if (engine::Text* cost = unlockCost.get()) {
        cost->SetText(std::to_string(car.ownCard) + "/" + std::to_string(car.needCard));
    }
}

void HomeView::LoadCarIcon(const CarData& car) {
    AssetManager* assets = AssetManager::Instance();
    if (!assets || !icon) return;
    const int id = car.id;
    iconWanted_ = id;
    // The sprite can arrive after the view has been destroyed, hence the Ref.
    engine::Ref<HomeView> self(this);
    assets->LoadAssetAsync<engine::Sprite>(
        address::CarIcon(car.carIcon), [self, id](std::shared_ptr<engine::Sprite> sprite) {
            HomeView* view = self.get();
            // Flipping quickly: only the car asked for last shows its icon.
            if (!view || view->iconWanted_ != id) return;
            view->nowShow = id;
            engine::Image* image = view->icon.get();
            if (!image) return;
            image->SetSprite(std::move(sprite));
            engine::GameObject* node = image->gameObject();
            // A pop still running from the previous icon would compete with the one started below.
            // The scale starts at 0 in x and y, so the new sprite grows into place.
            view->scene().Get<engine::TweenManager>()->KillTweens(node);
            node->transform().SetLocalScale(engine::Vec3(0.0f, 0.0f, 1.0f));
            engine::Tween::Scale(node, 1.0f, kIconPopTime).SetEase(engine::Ease::OutBack);
        });
}

void HomeView::OnLeft() {
    ShowCar(CarManager::Instance().GetLeftCarData(Global::Instance().showCarId));
}

void HomeView::OnRight() {
    ShowCar(CarManager::Instance().GetRightCarData(Global::Instance().showCarId));
}

// Puts a neighbouring car on show; null means there is none and nothing changes. Only an unlocked
// car is also selected, so after flipping to a locked one StartGame still uses the car chosen
// before.
void HomeView::ShowCar(CarData* car) {
    if (!car) return;
    Global::Instance().showCarId = car->id;
    if (car->isUnlock) CarManager::Instance().SelectCar(car->id);
    RefreshInfo(*car);
    PlayEffect("FX_Btn");
}

void HomeView::OnUnlock() {
    CarManager& cars = CarManager::Instance();
    CarData* car = cars.GetCarData(Global::Instance().showCarId);
    if (!car) return;
    // Owning exactly the needed number is enough: 10 of 10 unlocks, 9 of 10 brings the toast.
    if (car->ownCard < car->needCard) {
        ToastText(text::kNotEnoughCards);
        return;
    }
    cars.SetUnlockCar(car->id, true);
    cars.SelectCar(car->id);
    // Comes last, so that the panel reads the car's state after the unlock and swaps the button
    // for the fuel box.
    RefreshInfo(*car);
}

void HomeView::OnText() {
    engine::TextInput* input = idEditor.get();
    UIList* list = scroll.get();
    if (!input || !list) return;
    std::optional<int> id = SongIdOf(input->text());
    if (!id) return;
    const int position = PositionOf(nowList, *id);
    // The row count is the divisor, so an empty list is ruled out first. Row 5 of 20 gives a
    // scroll position of 0.25.
    if (list->dataCount > 0)
        list->ScrollTo(static_cast<float>(position) / static_cast<float>(list->dataCount));
}

// 125 seconds give "02:05". There is no hour part, so 3600 gives "60:00"; the 24 characters are
// enough for the largest int.
std::string HomeView::FormatRestore(int seconds) {
    char text[24];
    std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60, seconds % 60);
    return text;
}

}  // namespace tempolane

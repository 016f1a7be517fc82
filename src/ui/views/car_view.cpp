/*
 * Fills the garage screen and handles its taps. The car list is cut into rows, the recycling list
 * asks for a row by index, and the row hands its cars to tiles that redraw themselves from the
 * CarData. The car in the panel is kept in Global::showCarId; MarkSelected turns that into the
 * isSelected flags the tiles read, so the order is to set showCarId, mark, then refresh the list.
 * A tile reports its tap back through UIManager, and the view updates the panel and, for an
 * unlocked car, saves the choice.
 */
#include "ui/views/car_view.h"

#include <cmath>
#include <cstdio>

#include "core/data_manager.h"
#include "core/global.h"
#include "core/save_keys.h"
#include "engine/scene/field_visitor.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tweens.h"
#include "game/level/level_services.h"
#include "game/level/sound_manager.h"
#include "meta/car/car_manager.h"
#include "ui/framework/controls.h"
#include "ui/framework/roll_display.h"
#include "ui/framework/ui_list.h"
#include "ui/framework/ui_manager.h"
#include "ui/views/view_parts.h"

namespace tempolane {

namespace {

// The resting tint of a locked car and also the dim end of its pulse, so that a loop ends in the
// colour it began with.
const engine::Color kLockedTint{0.5f, 0.5f, 0.5f, 1.0f};

}  // namespace

// --- Tile ----------------------------------------------------------------------

std::string CarItem::RestoreText(int seconds) {
    // Whole minutes, then the remaining seconds: 59 gives "00:59" and 6000 gives "100:00".
    // snprintf cuts the text to the buffer instead of writing past it.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d", seconds / 60, seconds % 60);
    return buffer;
}

void CarItem::Describe(engine::FieldVisitor& v) {
    v.Refs("bgs", bgs);
    v.Refs("norLevels", norLevels);
    v.Refs("lockLevels", lockLevels);
    v.Ref("icon", icon);
    v.Ref("nameText", nameText);
    v.Ref("cardText", cardText);
    v.Ref("oilText", oilText);
    v.Ref("oilRestore", oilRestore);
    v.Ref("rd", rd);
}

void CarItem::Awake() {
    BindClick(gameObject(), this, [this] { OnTouch(); });
}

// Tiles are reused for other cars, so both branches set the colour, the frame and the card and
// fuel nodes explicitly. A state set in just one branch would linger from the previous car.
void CarItem::Init(const CarData& data) {
    carId = data.id;
    views::LoadCarIcon(icon.get(), data.id);
    views::SetText(nameText, data.carName);
    views::SetText(cardText, views::Fraction(data.ownCard, data.needCard));
    views::SetText(oilText, views::Fraction(data.curOil, data.totalOil));
    views::ShowOnly(bgs, -1);
    views::ShowOnly(norLevels, -1);
    views::ShowOnly(lockLevels, -1);
    engine::Image* image = icon.get();
    // A pulse paused halfway leaves the icon enlarged, up to 1.2, so its scale is put back here.
    if (image) image->gameObject()->transform().SetLocalScale(engine::Vec3(1.0f));
    const int grade = views::GradeIndex(data.carLevel);
    engine::Text* cards = cardText.get();
    engine::Text* fuel = oilText.get();
    if (data.isUnlock) {
        // Paused before the colour is set; a running pulse would go on writing its own colour over
        // the white.
        Pulse(false);
        if (image) image->SetColor(engine::Color::White());
        if (bgs.size() > 1) views::SetShown(bgs[1], true);
        // The parent is switched rather than the text, so that whatever sits beside the number
        // goes with it.
        if (fuel && fuel->gameObject()->parent()) fuel->gameObject()->parent()->SetActive(true);
        if (cards && cards->gameObject()->parent()) cards->gameObject()->parent()->SetActive(false);
        views::ShowOnly(norLevels, grade);
    } else {
        if (image) image->SetColor(kLockedTint);
        Pulse(data.HasEnoughCards());
        if (!bgs.empty()) views::SetShown(bgs[0], true);
        if (fuel && fuel->gameObject()->parent()) fuel->gameObject()->parent()->SetActive(false);
        if (cards && cards->gameObject()->parent()) cards->gameObject()->parent()->SetActive(true);
        views::ShowOnly(lockLevels, grade);
    }
    if (RollDisplay* roll = rd.get()) {
        roll->isHorizontal = data.isSelected;
        if (!data.isSelected) roll->Reset();
    }
    if (bgs.size() > 2) views::SetShown(bgs[2], data.isSelected);
}

// A car whose cards are complete breathes until it is unlocked; the pulse is
// made once and paused, never stacked.
void CarItem::Pulse(bool on) {
    engine::Image* image = icon.get();
    if (!image) return;
    if (!on) {
        if (sequence.IsActive()) sequence.Pause();
        return;
    }
    // One loop lasts a second: half to reach white at scale 1.2, half to return to the tint at
    // 1.0. Later calls find the sequence active and resume it where it was paused.
    if (!sequence.IsActive()) {
        engine::GameObject* node = image->gameObject();
        sequence = level::Tweens(*this).CreateSequence(node);
        sequence.Append(engine::UiTween::ColorTo(image, engine::Color::White(), 0.5f).SetEase(engine::Ease::OutSine))
            .Join(engine::Tween::Scale(node, 1.2f, 0.5f).SetEase(engine::Ease::OutSine))
            .Append(engine::UiTween::ColorTo(image, kLockedTint, 0.5f).SetEase(engine::Ease::InSine))
            .Join(engine::Tween::Scale(node, 1.0f, 0.5f).SetEase(engine::Ease::InSine))
            .SetLoops(-1);
    }
    sequence.Play();
}

// Polls the manager, so the countdown needs no event. Zero means there is nothing to show: the car
// is unknown, locked, or has a full tank such as 5 of 5.
void CarItem::Update(float) {
    const CarData* data = CarManager::Instance().GetCarData(carId);
    const int left = data && data->isUnlock && data->curOil < data->totalOil
                         ? CarManager::Instance().GetRestoreOilTime(carId)
                         : 0;
    views::SetShown(oilRestore, left != 0);
    if (left != 0) views::SetText(oilRestore, RestoreText(left));
}

void CarItem::OnTouch() {
    // The tile keeps no pointer to the view. It looks the view up at the tap, and drops the tap if
    // there is none.
    UIManager* ui = UIManager::instance();
    if (CarView* garage = ui ? ui->FindUI<CarView>() : nullptr) garage->OnTouchItem(*this);
}

// --- Row -----------------------------------------------------------------------

void CarsItem::Describe(engine::FieldVisitor& v) {
    v.RefsFound("carItems", carItems);
}

// A row can be shorter than its tiles: with one car, the second and third tiles are switched off
// and keep their old data until a longer row arrives.
void CarsItem::Init(const std::vector<CarData*>& row) {
    for (size_t j = 0; j < carItems.size(); ++j) {
        CarItem* tile = carItems[j].get();
        if (!tile) continue;
        const bool shown = j < row.size() && row[j];
        tile->gameObject()->SetActive(shown);
        if (shown) tile->Init(*row[j]);
    }
}

// Shrinks the visible tiles from triple size, starting 0.05 s apart, so the third begins at 0.1 s.
// Older tweens on the node and its group are killed first, or they would overwrite the start scale
// and alpha set here. A tile without an AlphaGroup scales but does not fade.
void CarsItem::ShowAnimation() {
    auto& tweens = level::Tweens(*this);
    for (size_t j = 0; j < carItems.size(); ++j) {
        CarItem* tile = carItems[j].get();
        if (!tile || !tile->gameObject()->activeSelf()) continue;
        engine::GameObject* node = tile->gameObject();
        const float delay = 0.05f * static_cast<float>(j);
        tweens.KillTweens(node);
        node->transform().SetLocalScale(engine::Vec3(3.0f));
        engine::Tween::Scale(node, 1.0f, 0.3f).SetEase(engine::Ease::OutBack).SetDelay(delay);
        if (auto* group = node->GetComponent<engine::AlphaGroup>()) {
            tweens.KillTweens(group);
            group->SetAlpha(0.0f);
            engine::UiTween::Fade(group, 1.0f, 0.3f).SetEase(engine::Ease::InSine).SetDelay(delay);
        }
    }
}

// --- Garage --------------------------------------------------------------------

std::string CarView::BuffText(float buff) {
    // A hair over, so that 0.29 read as 28.999998 % still shows 29.
    return std::to_string(static_cast<int>(std::floor(buff * 100.0f + 1e-3f))) + "% ↑";
}

void CarView::DescribeView(engine::FieldVisitor& v) {
    v.Ref("car", car);
    v.Refs("tags", tags);
    v.Ref("scroll", scroll);
    v.Ref("nameText", nameText);
    v.Ref("hp", hp);
    v.Ref("coinBuff", coinBuff);
    v.Ref("noteBuff", noteBuff);
    v.Ref("unlockCost", unlockCost);
    v.Ref("unlockBtn", unlockBtn);
}

void CarView::Init() {
    // A second call must neither bind the handlers again nor throw the player back to tab 0.
    if (isInit) return;
    ViewBase::Init();
    if (UIList* list = scroll.get())
        list->OnItemChanged = [this](engine::GameObject* node, int k) {
            // An index outside nowList leaves the node as it is. A node without a CarsItem gets
            // one on first use and keeps it when it is recycled.
            if (!node || k < 0 || k >= static_cast<int>(nowList.size())) return;
            CarsItem* row = node->GetComponent<CarsItem>();
            if (!row) row = node->AddComponent<CarsItem>();
            row->Init(nowList[k]);
        };
    for (size_t i = 0; i < tags.size(); ++i)
        BindClick(tags[i].get(), this, [this, i] { OnTouchSwitch(static_cast<int>(i)); });
    BindClick(unlockBtn.get(), this, [this] { OnTouchUnlock(); });
    SwitchTag(0);
}

void CarView::Show(bool isAnime) {
    ViewBase::Show(isAnime);
    Global& global = Global::Instance();
    // Falls back to the chosen car, dropping a locked one that was merely looked at. This has to
    // precede SwitchTag, which marks the tiles from showCarId.
    global.showCarId = global.selectCarId;
    SwitchTag(nowListIndex);
    MarkSelected();
    RefreshList();
    if (const CarData* selected = CarManager::Instance().GetCarData(global.selectCarId)) RefreshInfo(*selected);
}

// An index other than 0 or 1 leaves nowList and nowListIndex alone, so nowListIndex names the list
// that is really loaded, while nowIndex follows the tag.
void CarView::LoadList(int index) {
    CarManager& cars = CarManager::Instance();
    std::vector<CarData*> list;
    if (index == 0)
        list = cars.GetSortedCarDataList();
    else if (index == 1)
        list = cars.GetOwnCarDataList();
    else
        return;
    nowListIndex = index;
    nowList.clear();
    // The last slice is capped at the end of the list: 7 cars become rows of 3, 3 and 1. Rows hold
    // pointers, not copies, which lets MarkSelected write to the cars themselves.
    for (size_t i = 0; i < list.size(); i += kRowLength)
        nowList.emplace_back(list.begin() + i, list.begin() + std::min(list.size(), i + kRowLength));
}

void CarView::RefreshList() {
    if (UIList* list = scroll.get()) list->Refresh(static_cast<int>(nowList.size()));
}

// Must run after showCarId or nowList changes and before RefreshList, because CarItem::Init reads
// the flag. Just the cars of the loaded list are touched.
void CarView::MarkSelected() {
    const int shown = Global::Instance().showCarId;
    for (auto& row : nowList)
        for (CarData* data : row) data->isSelected = data->id == shown;
}

void CarView::SwitchTag(int index) {
    for (size_t i = 0; i < tags.size(); ++i) {
        engine::GameObject* tag = tags[i].get();
        // A tag needs two children, the first for the active look and the second for the inactive
        // one; others are skipped.
        if (!tag || tag->children().size() < 2) continue;
        tag->children()[0]->SetActive(static_cast<int>(i) == index);
        tag->children()[1]->SetActive(static_cast<int>(i) != index);
    }
    nowIndex = index;
    LoadList(index);
    MarkSelected();
    RefreshList();
    // Cancels reveals still pending from an earlier switch, which would otherwise fire in the
    // middle of the new wave.
    level::Tasks(*this).StopAll(this);
    UIList* list = scroll.get();
    if (!gameObject()->activeInHierarchy() || !list) return;
    std::vector<engine::GameObject*> rows = list->GetItemList();
    // Rows turn transparent and are revealed 0.15 s apart: row 0 at once, row 2 after 0.3 s. The
    // task holds a Ref because the row may be gone by then.
    for (size_t i = 0; i < rows.size(); ++i) {
        auto* group = rows[i]->GetComponent<engine::AlphaGroup>();
        if (group) group->SetAlpha(0.0f);
        engine::Ref<engine::GameObject> row(rows[i]);
        level::Tasks(*this).After(this, 0.15f * static_cast<float>(i), [row] {
            engine::GameObject* shown = row.get();
            if (!shown) return;
            if (auto* fade = shown->GetComponent<engine::AlphaGroup>()) fade->SetAlpha(1.0f);
            if (auto* cars = shown->GetComponent<CarsItem>()) cars->ShowAnimation();
        });
    }
}

void CarView::OnTouchSwitch(int index) {
    if (index == nowIndex) return;
    if (SoundManager* sound = SoundManager::Instance()) sound->PlayEffect("FX_Click", 1.0f);
    SwitchTag(index);
}

void CarView::OnTouchItem(const CarItem& item) {
    Global& global = Global::Instance();
    if (item.carId == global.showCarId) return;
    const CarData* data = CarManager::Instance().GetCarData(item.carId);
    if (!data) return;
    // RefreshInfo comes first, as it sets the showCarId that MarkSelected compares with. A locked
    // car stops after the refresh and never becomes selectCarId here.
    RefreshInfo(*data);
    MarkSelected();
    RefreshList();
    if (!data->isUnlock) return;
    global.selectCarId = data->id;
    DataManager::Instance().SetData(keys::kCarId, data->id);
    DataManager::Instance().SaveData();
}

void CarView::RefreshInfo(const CarData& data) {
    Global::Instance().showCarId = data.id;
    if (engine::Image* image = car.get()) {
        engine::GameObject* node = image->gameObject();
        // A tween left from the previous car would fight the new one over the scale, so it is
        // killed before the picture restarts from zero.
        level::Tweens(*this).KillTweens(node);
        node->transform().SetLocalScale(engine::Vec3(0.0f));
        views::LoadCarIcon(image, data.id);
        engine::Tween::Scale(node, 1.0f, 0.3f).SetEase(engine::Ease::OutBack);
    }
    views::SetText(nameText, data.carName);
    views::SetText(hp, views::Marked("+", data.HPBuffs));
    views::SetText(coinBuff, BuffText(data.coinBuffs));
    views::SetText(noteBuff, BuffText(data.notesBuffs));
    views::SetShown(unlockBtn, !data.isUnlock);
    // An unlocked car has no price left to show, so the cost text is left as it was.
    if (data.isUnlock) return;
    views::SetText(unlockCost, views::Fraction(data.ownCard, data.needCard));
    if (engine::Text* cost = unlockCost.get())
        cost->SetColor(data.HasEnoughCards() ? engine::Color::White() : engine::Color::Red());
}

// Acts on the car in the panel, not on the selected one. A car that is already unlocked returns at
// once, so a second tap changes nothing.
void CarView::OnTouchUnlock() {
    CarData* data = CarManager::Instance().GetCarData(Global::Instance().showCarId);
    if (!data || data->isUnlock) return;
    if (!data->HasEnoughCards()) {
        ToastText("03");
        return;
    }
    CarManager::Instance().SetUnlockCar(data->id, true);
    // The unlock can change what the lists hold, so the loaded one is fetched again. RefreshInfo
    // then rereads the car and hides the button once it is unlocked.
    SwitchTag(nowListIndex);
    RefreshInfo(*data);
}

}  // namespace tempolane

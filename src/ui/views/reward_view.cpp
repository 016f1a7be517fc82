/*
 * Takes one reward request at a time through rolling, showing, crediting and closing. Begin resets
 * the shared state and rolls into rewardItemDatas; Reveal moves the entries to gotItemDatas. A
 * pack credits each entry in RevealInstant, a box credits them together in GrantAll after LayOut.
 * OnTouch drives the steps and picks the next one from rewardItemDatas, isBox and isShowAll, so
 * the order in which these change matters. Close runs the caller's callback and then either begins
 * the next queued request or hides the screen.
 */
#include "ui/views/reward_view.h"

#include <string>

#include "core/global.h"
#include "engine/audio/audio_source.h"
#include "engine/log/log.h"
#include "engine/scene/field_visitor.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tweens.h"
#include "game/level/level_services.h"
#include "meta/car/car_manager.h"
#include "meta/reward/reward_roll.h"
#include "ui/framework/controls.h"
#include "ui/framework/ui_manager.h"
#include "ui/views/new_car_tips_view.h"
#include "ui/views/view_parts.h"

namespace tempolane {

namespace {

void SetChildText(engine::GameObject* node, const std::string& value) {
    if (!node) return;
    if (auto* text = node->GetComponentInChildren<engine::Text>()) text->SetText(value);
}

}  // namespace

void RewardItem::Describe(engine::FieldVisitor& v) {
    v.Refs("ranks", ranks);
    v.Ref("coinNode", coinNode);
    v.Ref("noteNode", noteNode);
    v.Ref("carIcon", carIcon);
    v.Ref("nameText", nameText);
    v.Ref("countText", countText);
}

void RewardItem::Init(const RewardItemData& data) {
    // Everything goes off first, so only the parts the type asks for come back on; -1 is an index
    // no rank has. A card whose car id is unknown, or a type not listed below, shows just its
    // count.
    views::ShowOnly(ranks, -1);
    views::SetShown(coinNode, false);
    views::SetShown(noteNode, false);
    views::SetShown(carIcon, false);
    switch (static_cast<RewardType>(data.type)) {
        case RewardType::Card:
            if (const CarData* car = CarManager::Instance().GetCarData(data.cardId)) {
                views::SetText(nameText, car->carName);
                views::SetShown(carIcon, true);
                views::LoadCarIcon(carIcon.get(), car->id);
                views::ShowOnly(ranks, views::GradeIndex(car->carLevel));
            }
            break;
        case RewardType::Note:
            views::SetShown(noteNode, true);
            break;
        case RewardType::Coin:
            views::SetShown(coinNode, true);
            break;
    }
    views::SetText(countText, std::to_string(data.count));
}

engine::Vec2 RewardView::CardPosition(int index, int count) {
    const int column = index % 3;
    const int left = count % 3;
    // The last row is special only when it is not full. With 5 cards, left is 2 and indexes 3 and
    // 4 sit at x -105 and 105, y -240; a full row sits at -210, 0 and 210. A single card gets x 0.
    const bool lastRow = left != 0 && index >= count - left;
    const float x = lastRow ? column * kCardSpacingX - (left - 1) * (kCardSpacingX / 2.0f)
                            : column * kCardSpacingX - kCardSpacingX;
    return {x, -static_cast<float>(index / 3) * kCardSpacingY};
}

void RewardView::DescribeView(engine::FieldVisitor& v) {
    v.Ref("touchNode", touchNode);
    v.Ref("coinNode", coinNode);
    v.Ref("noteNode", noteNode);
    v.Ref("boxNode", boxNode);
    v.Refs("boxNodes", boxNodes);
    v.Ref("rewardItem", rewardItem);
    v.Ref("rewardParent", rewardParent);
    v.Ref("audioSource", audioSource);
    v.Ref("firstNode", firstNode);
}

void RewardView::Awake() {
    BindClick(touchNode.get(), this, [this] { OnTouch(); });
}

void RewardView::Show(bool isAnime) {
    ViewBase::Show(isAnime);
    // ShowReward does not call Show, so opening the view and giving it a reward are separate steps
    // for the caller.
    views::SetShown(firstNode, false);
}

void RewardView::ShowReward(int type, std::vector<RewardData> rewards,
                            std::function<void()> onClose, bool autoOpen, bool isAnime,
                            std::function<void()> granted) {
    // Box types index boxNodes from kFirstBoxType: with three looks, types 2 to 4 are valid and 5
    // is refused. A refused request is dropped whole, so neither of its callbacks runs.
    const bool knownBox = type >= kFirstBoxType && type - kFirstBoxType < static_cast<int>(boxNodes.size());
    if (type < 0 || (type >= kFirstBoxType && !knownBox)) {
        engine::Log::Warning("RewardView: no look for reward screen type " + std::to_string(type) +
                             " (this screen has " + std::to_string(boxNodes.size()) +
                             " box looks); the reward is refused");
        return;
    }
    Request request{type, std::move(rewards), std::move(onClose), autoOpen, isAnime, std::move(granted)};
    // The request is kept unrolled and the state of the open reward is left alone; Close hands it
    // to Begin later.
    if (open_) {
        engine::Log::Info("RewardView: a reward is open; the next one waits for it");
        queued_.push_back(std::move(request));
        return;
    }
    Begin(std::move(request));
}

void RewardView::Begin(Request request) {
    open_ = true;
    callback = std::move(request.callback);
    granted_ = std::move(request.granted);
    isShowAll = false;
    closeAnime = request.isAnime;
    rewardItemDatas.clear();
    gotItemDatas.clear();
    // The cards of the previous reward stay in the scene until this point, so they are destroyed
    // here before the lists that refer to them are cleared.
    if (engine::GameObject* parent = rewardParent.get())
        for (engine::GameObject* child : parent->children()) engine::Destroy(child);
    rewardItems.clear();
    instantCards_.clear();
    // Rolling happens here and not in ShowReward, so a queued request is rolled only when its turn
    // comes.
    for (const RewardItemData& reward : reward::RollRewards(request.rewards))
        rewardItemDatas.push_back(reward);
    views::SetShown(touchNode, true);
    views::SetShown(coinNode, false);
    views::SetShown(noteNode, false);
    for (const auto& look : boxNodes) views::SetShown(look, false);
    if (request.type < kFirstBoxType) {
        isBox = false;
        Reveal();
        return;
    }
    isBox = true;
    // ShowReward has already checked the type, which keeps this index in range.
    views::SetShown(boxNodes[request.type - kFirstBoxType], true);
    if (engine::GameObject* box = boxNode.get()) {
        box->SetActive(true);
        level::Tweens(*this).KillTweens(box);
        // The previous opening left the box at kBoxOpenY. Without this reset OnTouch would take it
        // as already lowered and skip the slide.
        box->transform().SetLocalPosition(engine::Vec3(0.0f));
        box->transform().SetLocalScale(engine::Vec3(0.0f));
        engine::Tween::Scale(box, 1.0f, 0.5f).SetEase(engine::Ease::OutBack);
    }
    SetBoxLooksOpen(false);
    // Opening by itself is the same step as the player's first tap.
    if (request.autoOpen) OnTouch();
}

void RewardView::SetBoxLooksOpen(bool open) {
    for (const auto& ref : boxNodes) {
        engine::GameObject* look = ref.get();
        // A look needs two children: the closed picture first, the opened one second. Looks built
        // otherwise are left as they are. The first child of the opened picture, if it has an
        // AlphaGroup, flashes and fades out in 0.3 seconds.
        if (!look || look->children().size() < 2) continue;
        look->children()[0]->SetActive(!open);
        engine::GameObject* opened = look->children()[1];
        opened->SetActive(open);
        if (!open || opened->children().empty()) continue;
        if (auto* flash = opened->children()[0]->GetComponent<engine::AlphaGroup>()) {
            flash->SetAlpha(1.0f);
            engine::UiTween::Fade(flash, 0.0f, 0.3f);
        }
    }
}

void RewardView::OnTouch() {
    // Taps go off before anything else. During the half-second slide rewardItemDatas is still
    // full, so a second tap would start the opening again.
    views::SetShown(touchNode, false);
    if (!rewardItemDatas.empty()) {
        engine::GameObject* box = boxNode.get();
        // A missing box, or one already at the open height, has nothing to slide, so the rewards
        // are revealed at once.
        if (box && box->transform().localPosition().y != kBoxOpenY) {
            engine::Tween::LocalMoveY(box, kBoxOpenY, 0.5f)
                .SetEase(engine::Ease::InSine)
                .OnComplete([this] { OpenBox(); }, this);
        } else {
            OpenBox();
        }
    } else if (isBox && !isShowAll) {
        // Reached from Reveal, which has just emptied rewardItemDatas, and not from a tap. LayOut
        // sets isShowAll, so the next call goes to Close.
        LayOut();
    } else {
        Close();
    }
}

void RewardView::OpenBox() {
    SetBoxLooksOpen(true);
    Reveal();
    engine::GameObject* box = boxNode.get();
    if (!box) return;
    views::PlaySound(box);
    level::Tweens(*this)
        .CreateSequence(box)
        .Append(engine::Tween::Scale(box, 1.2f, 0.2f).SetEase(engine::Ease::OutSine))
        .Append(engine::Tween::Scale(box, 1.0f, 0.2f).SetEase(engine::Ease::InSine));
}

RewardItem* RewardView::AddCard(const RewardItemData& reward) {
    RewardItem* original = rewardItem.get();
    // The caller gets null and must go on: the reward itself still has to be credited.
    if (!original) {
        engine::Log::Warning("RewardView: the template has no reward card; a reward is credited unseen");
        return nullptr;
    }
    engine::GameObject* object = scene().Instantiate(*original->gameObject(), rewardParent.get());
    auto* card = object->GetComponent<RewardItem>();
    object->SetActive(true);
    card->Init(reward);
    if (engine::GameObject* light = object->Find("Light")) light->SetActive(true);
    // A starting pose only: LayOut or RevealInstant later sets the final place and scale.
    object->transform().SetLocalPosition({0.0f, -200.0f, 0.0f});
    object->transform().SetLocalScale(engine::Vec3(0.5f));
    return card;
}

void RewardView::Reveal() {
    for (const RewardItemData& reward : rewardItemDatas) {
        if (isBox) {
            if (RewardItem* card = AddCard(reward)) rewardItems.emplace_back(card);
        } else {
            RevealInstant(reward);
        }
        // Recorded even when no card could be made, since GrantAll credits from this list and not
        // from the cards.
        gotItemDatas.push_back(reward);
    }
    // This must come before OnTouch, which would otherwise see unopened rewards and open the box
    // again instead of laying out the cards.
    rewardItemDatas.clear();
    if (isBox) {
        OnTouch();
        return;
    }
    // The pack pops up for half a second before a tap may close it.
    level::Tasks(*this).After(this, 0.5f, [this] { views::SetShown(touchNode, true); });
}

void RewardView::RevealInstant(const RewardItemData& reward) {
    engine::GameObject* node = nullptr;
    switch (static_cast<RewardType>(reward.type)) {
        case RewardType::Coin: node = coinNode.get(); break;
        case RewardType::Note: node = noteNode.get(); break;
        case RewardType::Card:
            // A pack has no node for cards: they are shown as cards, laid out at once.
            if (RewardItem* card = AddCard(reward)) {
                instantCards_.emplace_back(card);
                // Each new card changes the count and with it the places of the earlier ones, so
                // all are placed again: the first card sits at x 0 alone and moves to -105 when a
                // second joins it.
                for (size_t i = 0; i < instantCards_.size(); ++i)
                    if (auto* rect = views::RectOf(instantCards_[i]->gameObject()))
                        rect->anchoredPosition = CardPosition(static_cast<int>(i),
                                                              static_cast<int>(instantCards_.size()));
                card->gameObject()->transform().SetLocalScale(engine::Vec3(1.0f));
            }
            break;
    }
    if (node) {
        node->SetActive(true);
        level::Tweens(*this).KillTweens(node);
        node->transform().SetLocalScale(engine::Vec3(0.0f));
        engine::Tween::Scale(node, 1.0f, 0.5f).SetEase(engine::Ease::OutBack);
        SetChildText(node, views::Marked("x", reward.count));
    }
    // A pack is credited here, entry by entry, whether or not there was a node or card to show it.
    reward::GrantReward(reward);
}

void RewardView::LayOut() {
    if (engine::AudioSource* sound = audioSource.get()) views::PlaySound(sound->gameObject());
    isShowAll = true;
    for (const auto& look : boxNodes) views::SetShown(look, false);
    const int count = static_cast<int>(rewardItems.size());
    auto& tweens = level::Tweens(*this);
    for (int i = 0; i < count; ++i) {
        RewardItem* card = rewardItems[i].get();
        if (!card) continue;
        engine::GameObject* object = card->gameObject();
        // The place is set at once and only the scale is animated, so cards pop up where they
        // belong.
        if (auto* rect = views::RectOf(object)) rect->anchoredPosition = CardPosition(i, count);
        if (engine::GameObject* light = object->Find("Light")) light->SetActive(false);
        tweens.KillTweens(object);
        object->transform().SetLocalScale(engine::Vec3(0.0f));
        // The cards start 0.1 seconds apart: with six, the last begins at 0.5 and ends at 1.0
        // seconds. The crediting below follows the parent's own half-second pop instead.
        engine::Tween::Scale(object, 1.0f, 0.5f).SetEase(engine::Ease::OutBack).SetDelay(0.1f * i);
    }
    engine::GameObject* parent = rewardParent.get();
    // With no parent there is no animation to wait for, but the rewards must still be credited and
    // the tap that closes the screen allowed.
    if (!parent) {
        GrantAll();
        views::SetShown(touchNode, true);
        return;
    }
    parent->transform().SetLocalScale(engine::Vec3(0.0f));
    engine::Tween::Scale(parent, 1.0f, 0.5f)
        .SetEase(engine::Ease::OutBack)
        .OnComplete(
            [this] {
                // Credit first, then allow the tap, so a box cannot be closed before its rewards
                // are granted.
                GrantAll();
                views::SetShown(touchNode, true);
            },
            this);
}

void RewardView::GrantAll() {
    for (const RewardItemData& reward : gotItemDatas) {
        reward::GrantReward(reward);
        if (reward.type == static_cast<int>(RewardType::Coin)) {
            SetChildText(coinNode.get(), views::Marked("x", reward.count));
            engine::Log::Info("保存钱");
        } else if (reward.type == static_cast<int>(RewardType::Note)) {
            SetChildText(noteNode.get(), views::Marked("x", reward.count));
            engine::Log::Info("保存音符");
        }
    }
    // The callback is taken out of the member before it runs, so it runs once. open_ is still true
    // here, so a reward it asks for joins the queue.
    if (auto granted = std::move(granted_)) {
        granted_ = nullptr;
        granted();
    }
}

void RewardView::Close() {
    // Read now because the closing callback may ask for another reward, and Begin would then
    // change isBox.
    const bool afterBox = isBox;
    std::function<void()> closed = std::move(callback);
    callback = nullptr;
    // Cleared before the callback runs; a reward asked for in there starts at once instead of
    // being queued.
    open_ = false;
    if (!queued_.empty()) {
        // The next reward takes the screen over as it stands.
        if (closed) closed();
        Request next = std::move(queued_.front());
        queued_.pop_front();
        Begin(std::move(next));
        return;
    }
    // An animated close starts hiding before the callback runs; a plain one hides after it.
    if (closeAnime) {
        Hide(true);
        if (closed) closed();
    } else {
        if (closed) closed();
        Hide(false);
    }
    // Left out after packs, while another reward was waiting, and as long as guideId is below 6.
    if (afterBox && Global::Instance().guideId >= 6) PointToUnlockableCar();
}

void RewardView::PointToUnlockableCar() {
    const int id = CarManager::Instance().GetCanUnlockCarData();
    UIManager* ui = UIManager::instance();
    // A negative id means there is no car to point to.
    if (id < 0 || !ui) return;
    ui->ShowUIOnly<NewCarTipsView>([id](NewCarTipsView* view) { view->SetCar(id); });
}

bool RewardView::HandleBack() {
    engine::GameObject* touch = touchNode.get();
    // Goes on only while the touch node is active, so the key cannot cut into an opening or a
    // layout. It is reported as handled either way.
    if (touch && touch->activeInHierarchy()) OnTouch();
    return true;
}

}  // namespace tempolane

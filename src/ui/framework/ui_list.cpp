/*
 * Shows a long list with few nodes: the content is made as tall as all the rows together, and a
 * fixed pool of template copies is moved onto the rows in sight. Setup builds the pool once, on
 * Awake or on the first call that finds its parts in place. Refresh sets the row count and the
 * content height; after that each scroll event runs ResetItemInfo, which places the nodes and has
 * the owner fill them. The owner should set OnItemChanged before Refresh, or the first placing
 * leaves the nodes unfilled.
 */
#include "ui/framework/ui_list.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/log/log.h"
#include "engine/scene/scene.h"
#include "engine/scene/field_visitor.h"

namespace tempolane {

void UIList::Describe(engine::FieldVisitor& v) {
    v.Ref("ItemBase", ItemBase);
    v.Field("ItemMagin", ItemMagin);
    v.Field("TopMagin", TopMagin);
    v.Field("BottomMagin", BottomMagin);
    v.Kept(ScrollRect);
    v.Kept(items);
}

void UIList::Awake() {
    if (ItemBase) Setup();
}

engine::RectTransform* UIList::Content() const {
    auto* scroll = ScrollRect.get();
    return scroll ? scroll->content.get() : nullptr;
}

float UIList::ViewportHeight() const {
    auto* scroll = ScrollRect.get();
    if (!scroll) return 0.0f;
    if (auto* viewport = scroll->viewport.get()) return std::fabs(viewport->size().y);
    auto* own = scroll->GetComponent<engine::RectTransform>();
    return own ? std::fabs(own->size().y) : 0.0f;
}

bool UIList::Setup() {
    if (ready_) return true;
    if (!ScrollRect) ScrollRect = GetComponent<engine::ScrollView>();
    engine::RectTransform* content = Content();
    engine::RectTransform* item = ItemBase.get();
    if (!content || !item) {
        engine::Log::Warning("UIList: " + gameObject()->name() +
                             " needs a scroll view with content and an ItemBase");
        // ready_ stays false, so a later Refresh or scroll call tries again once the parts are
        // there.
        return false;
    }
    ready_ = true;
    // Top edge to top edge: with the pivot left in the middle, half the
    // content (and the rows on it) would sit above the viewport.
    content->anchorMin = {0.0f, 1.0f};
    content->anchorMax = {1.0f, 1.0f};
    content->pivot.y = 1.0f;
    content->anchoredPosition.y = 0.0f;
    item->pivot.y = 1.0f;
    item->anchorMin = {0.5f, 1.0f};
    item->anchorMax = {0.5f, 1.0f};
    itemHeight = item->size().y;
    float row = itemHeight + ItemMagin;
    // The pool is sized once, so the viewport needs its real height by now. For example, a
    // viewport of 520, margins of 10 and 10, items of 90 and an ItemMagin of 10 leave room for 500
    // / 100 = 5 rows, which with kExtraItems makes 9 nodes.
    float room = ViewportHeight() - (TopMagin + BottomMagin);
    int pool = (row > 0.0f ? static_cast<int>(std::ceil(room / row)) : 0) + kExtraItems;
    item->gameObject()->SetActive(false);
    for (int i = 0; i < pool; ++i) {
        engine::GameObject* copy = scene().Instantiate(*item->gameObject(), content->gameObject());
        copy->SetActive(false);
        if (auto* rect = copy->GetComponent<engine::RectTransform>())
            rect->anchoredPosition = engine::Vec2(0.0f);
        items.push_back(copy);
    }
    ScrollRect->onValueChanged.Connect(this, [this](engine::Vec2) { ResetItemInfo(); });
    return true;
}

// Call it again whenever the number of rows changes. Ten rows of 100 with margins of 10 and 10
// make the content 1020 high.
void UIList::Refresh(int count) {
    if (!Setup()) return;
    dataCount = count < 0 ? 0 : count;
    Content()->SetSizeWithCurrentAnchors(
        engine::Axis::Vertical, BottomMagin + TopMagin + (ItemMagin + itemHeight) * dataCount);
    ResetItemInfo();
}

void UIList::ResetItemInfo() {
    if (!Setup()) return;
    float row = itemHeight + ItemMagin;
    if (row <= 0.0f) return;
    // At a scroll of 250 with rows of 100 and a TopMagin of 10, (250 - 10) / 100 = 2.4 makes row 2
    // the first; its node goes to y = -210 and the next to -310.
    int first = FirstRow((Content()->anchoredPosition.y - TopMagin) / row);
    float y = -(TopMagin + row * static_cast<float>(first));
    size_t i = 0;
    for (; i < items.size() && first + static_cast<int>(i) < dataCount; ++i) {
        engine::GameObject* node = items[i].get();
        if (!node) continue;
        if (!node->activeSelf()) node->SetActive(true);
        if (auto* rect = node->GetComponent<engine::RectTransform>()) rect->anchoredPosition.y = y;
        // Runs for all placed rows on each scroll event, even when a node keeps its row, so the
        // handler should be cheap and must set everything a reused node may still show from
        // another row.
        if (OnItemChanged) OnItemChanged(node, first + static_cast<int>(i));
        y -= row;
    }
    for (; i < items.size(); ++i)
        if (auto* node = items[i].get(); node && node->activeSelf()) node->SetActive(false);
}

int UIList::FirstRow(float rows) const {
    // Also keeps the cast defined: a position of NaN or far past the end
    // never reaches the int conversion.
    if (!std::isfinite(rows) || rows <= 0.0f) return 0;
    // The result may equal dataCount, when the scroll lies past the last row; ResetItemInfo then
    // places nothing and hides the whole pool.
    return static_cast<int>(std::min(std::floor(rows), static_cast<float>(dataCount)));
}

void UIList::ScrollTo(float present) {
    if (!std::isfinite(present)) {
        engine::Log::Warning("UIList: " + gameObject()->name() + " cannot scroll to " +
                             std::to_string(present) + "; it stays where it is");
        return;
    }
    if (!Setup()) return;
    engine::RectTransform* content = Content();
    // Content of 1020 in a viewport of 520 can travel 500, so 0.5 scrolls to 250.
    content->anchoredPosition.y = (content->size().y - ViewportHeight()) * present;
    ResetItemInfo();
}

void UIList::ScrollToByItemId(int index) {
    // An empty list has nowhere to go (and no share to work out).
    if (dataCount <= 0) return;
    // The share is of the whole travel, so the row does not land at the top edge: index 5 of 10
    // gives 0.5, a scroll of 250 in the example of ScrollTo, while that row starts at 510.
    ScrollTo(static_cast<float>(index) / static_cast<float>(dataCount));
}

std::vector<engine::GameObject*> UIList::GetItemList() const {
    std::vector<engine::GameObject*> out;
    for (const auto& item : items)
        if (auto* node = item.get()) out.push_back(node);
    return out;
}

}  // namespace tempolane

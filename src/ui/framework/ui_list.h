#pragma once
// A vertical list on a scroll view that recycles a small pool of item nodes:
// only the rows in sight (and a few more) have a node, placed on its row and
// filled by the owner through OnItemChanged whenever the list scrolls.

#include <functional>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"

namespace tempolane {

class UIList : public engine::ComponentOf<UIList> {
  public:
    // Rows beyond those that fit in the viewport, so a scroll never shows a gap.
    static constexpr int kExtraItems = 4;

    engine::Ref<engine::ScrollView> ScrollRect;
    // The item template, a child of the content; hidden once the pool is made.
    engine::Ref<engine::RectTransform> ItemBase;
    float ItemMagin = 0.0f;
    float TopMagin = 0.0f;
    float BottomMagin = 0.0f;
    std::function<void(engine::GameObject*, int)> OnItemChanged;
    float itemHeight = 0.0f;
    int dataCount = 0;
    std::vector<engine::Ref<engine::GameObject>> items;

    void Refresh(int count);
    // Places the pool on the rows in sight.
    void ResetItemInfo();
    // 0 is the top, 1 the bottom; values outside run past the ends. A value
    // that is not a number is refused with a warning.
    void ScrollTo(float present);
    void ScrollToByItemId(int index);
    std::vector<engine::GameObject*> GetItemList() const;

    // Reads the path "ItemBase", "ItemMagin", "TopMagin", "BottomMagin"
    // (the scroll view is the one on the same object).
    void Describe(engine::FieldVisitor& v) override;

  protected:
    void Awake() override;

  private:
    // Builds the pool once the scroll view and the template are there.
    bool Setup();
    engine::RectTransform* Content() const;
    float ViewportHeight() const;
    // The first row in sight for a scroll of `rows` row heights, from 0 to dataCount.
    int FirstRow(float rows) const;

    bool ready_ = false;
};

}  // namespace tempolane

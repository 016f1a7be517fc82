#include "engine/ui/draw_list.h"

#include <algorithm>

#include "engine/scene/scene.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_mask.h"

namespace engine {
namespace {

struct Layer {
    int sortOrder;
    size_t sequence;
};

struct State {
    UiSpace space;
    float alpha = 1.0f;
    bool blocksRaycasts = true;
    std::optional<Rect> clip;
    const Canvas* canvas = nullptr;
    float scaleFactor = 1.0f;
    size_t layer = 0;
};

class Collector {
  public:
    void VisitTop(GameObject& object) { Visit(object, nullptr); }

    std::vector<UiDrawItem> Finish() {
        // Stable, so each layer keeps its traversal order.
        std::vector<size_t> order(items_.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            const Layer& la = layers_[itemLayers_[a]];
            const Layer& lb = layers_[itemLayers_[b]];
            if (la.sortOrder != lb.sortOrder) return la.sortOrder < lb.sortOrder;
            return la.sequence < lb.sequence;
        });
        std::vector<UiDrawItem> out;
        out.reserve(items_.size());
        for (size_t i : order) {
            out.push_back(items_[i]);
            out.back().sortOrder = layers_[itemLayers_[i]].sortOrder;
        }
        return out;
    }

  private:
    size_t NewLayer(int sortOrder) {
        layers_.push_back({sortOrder, layers_.size()});
        return layers_.size() - 1;
    }

    void Visit(GameObject& object, const State* parent) {
        if (!object.activeSelf() || object.isPendingDestroy()) return;
        const Canvas* canvas = object.GetComponent<Canvas>();
        if (canvas && !canvas->enabled()) return;
        State s;
        if (!parent) {
            if (!canvas) {
                for (GameObject* child : object.children()) Visit(*child, nullptr);
                return;
            }
            s.space = SpaceOf(object);
            s.canvas = canvas;
            s.scaleFactor = canvas->scaleFactor();
            s.layer = NewLayer(canvas->sortOrder);
        } else {
            s = *parent;
            s.space = ChildSpace(parent->space, object);
            if (canvas && canvas->overrideSorting) s.layer = NewLayer(canvas->sortOrder);
        }
        for (const AlphaGroup* group : object.GetComponents<AlphaGroup>()) {
            if (!group->enabled()) continue;
            s.alpha *= group->alpha();
            s.blocksRaycasts = s.blocksRaycasts && group->blocksRaycasts;
        }
        if (const RectMask* mask = object.GetComponent<RectMask>(); mask && mask->enabled()) {
            const Rect bounds = s.space.Bounds();
            s.clip = s.clip ? s.clip->Intersect(bounds) : bounds;
        }
        for (Graphic* graphic : object.GetComponents<Graphic>()) {
            if (!graphic->enabled()) continue;
            items_.push_back(
                {graphic, s.space, s.alpha, s.blocksRaycasts, s.clip, s.canvas, s.scaleFactor, 0});
            itemLayers_.push_back(s.layer);
        }
        for (GameObject* child : object.children()) Visit(*child, &s);
    }

    std::vector<Layer> layers_;
    std::vector<UiDrawItem> items_;
    std::vector<size_t> itemLayers_;
};

}  // namespace

std::vector<UiDrawItem> CollectDrawList(Scene& scene) {
    Collector collector;
    for (GameObject* root : scene.roots()) collector.VisitTop(*root);
    return collector.Finish();
}

}  // namespace engine

/*
 * Walks the scene depth first, handing each object's accumulated state (space, alpha, clip, layer)
 * down to its children and recording one item per live graphic. Each item remembers the layer it
 * was found in. Collect then sorts indices by layer and copies the items out in that order.
 */
#include "engine/ui/draw_list.h"

#include <algorithm>

#include "engine/scene/scene.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_mask.h"

namespace engine {

const std::vector<UiDrawItem>& DrawListBuilder::Collect(Scene& scene) {
    layers_.clear();
    items_.clear();
    itemLayers_.clear();
    GameObject& top = scene.root();
    for (size_t i = 0; i < top.childCount(); ++i) Visit(*top.child(i), nullptr);
    // Stable, so each layer keeps its traversal order; a plain sort on
    // (layer order, sequence, index) is that order and needs no buffer.
    order_.resize(items_.size());
    for (size_t i = 0; i < order_.size(); ++i) order_[i] = i;
    // Two root canvases of order 0, the first holding an overriding canvas of order 5, get
    // sequences 0, 2 and 1. Both roots draw first, then the nested one, even over graphics visited
    // after it.
    std::sort(order_.begin(), order_.end(), [&](size_t a, size_t b) {
        const Layer& la = layers_[itemLayers_[a]];
        const Layer& lb = layers_[itemLayers_[b]];
        if (la.sortOrder != lb.sortOrder) return la.sortOrder < lb.sortOrder;
        if (la.sequence != lb.sequence) return la.sequence < lb.sequence;
        return a < b;
    });
    out_.clear();
    for (size_t i : order_) {
        out_.push_back(items_[i]);
        // Visit leaves sortOrder at 0; the layer's value is filled in here.
        out_.back().sortOrder = layers_[itemLayers_[i]].sortOrder;
    }
    return out_;
}

size_t DrawListBuilder::NewLayer(int sortOrder) {
    // The sequence equals the layer's index, so layers of equal order keep the order they were
    // visited in.
    layers_.push_back({sortOrder, layers_.size()});
    return layers_.size() - 1;
}

void DrawListBuilder::Visit(GameObject& object, const State* parent) {
    // Stopping at marked objects covers their children: only the object's own mark is needed.
    if (!object.activeSelf() || object.isMarkedForDestroy()) return;
    const Canvas* canvas = object.GetComponent<Canvas>();
    if (canvas && !canvas->enabled()) return;
    State s;
    if (!parent) {
        // Outside any canvas the object's own graphics are skipped, but canvases may still sit
        // further down.
        if (!canvas) {
            for (size_t i = 0; i < object.childCount(); ++i) Visit(*object.child(i), nullptr);
            return;
        }
        s.space = SpaceOf(object);
        s.canvas = canvas;
        s.scaleFactor = canvas->scaleFactor();
        s.layer = NewLayer(canvas->sortOrder);
    } else {
        // An overriding canvas changes only the layer: alpha, clip, root canvas and scale are
        // still inherited.
        s = *parent;
        s.space = ChildSpace(parent->space, object);
        if (canvas && canvas->overrideSorting) s.layer = NewLayer(canvas->sortOrder);
    }
    // Groups and the mask are applied before graphics are recorded, so they affect graphics on the
    // same object whatever the component order. Alphas multiply (0.5 under 0.5 gives 0.25), and
    // once raycasts are off, no group below can turn them back on.
    for (size_t i = 0; i < object.componentCount(); ++i) {
        const auto* group = GameObject::As<AlphaGroup>(object.component(i));
        if (!group || group->isMarkedForDestroy() || !group->enabled()) continue;
        s.alpha *= group->alpha();
        s.blocksRaycasts = s.blocksRaycasts && group->blocksRaycasts;
    }
    if (const RectMask* mask = object.GetComponent<RectMask>(); mask && mask->enabled()) {
        const Rect bounds = s.space.Bounds();
        s.clip = s.clip ? s.clip->Intersect(bounds) : bounds;
    }
    for (size_t i = 0; i < object.componentCount(); ++i) {
        auto* graphic = GameObject::As<Graphic>(object.component(i));
        if (!graphic || graphic->isMarkedForDestroy() || !graphic->enabled()) continue;
        items_.push_back(
            {graphic, s.space, s.alpha, s.blocksRaycasts, s.clip, s.canvas, s.scaleFactor, 0});
        itemLayers_.push_back(s.layer);
    }
    // Children copy this state before changing it, so siblings do not affect each other.
    for (size_t i = 0; i < object.childCount(); ++i) Visit(*object.child(i), &s);
}

std::vector<UiDrawItem> CollectDrawList(Scene& scene) {
    DrawListBuilder builder;
    // Returns a copy, since the builder's storage ends with this call.
    return builder.Collect(scene);
}

}  // namespace engine

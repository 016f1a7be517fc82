/*
 * Tests a screen point against a draw list and gathers the objects it hits, nearest first. The
 * scene overload collects a fresh list and hands it to the other one, which does the work.
 * ReportThrow logs an exception from an event handler and returns.
 */
#include "engine/ui/raycast.h"

#include <algorithm>

#include "engine/log/log.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/graphic.h"

namespace engine {

std::vector<RaycastResult> RaycastAll(Scene& scene, Vec2 screenPosition) {
    return RaycastAll(CollectDrawList(scene), screenPosition);
}

std::vector<RaycastResult> RaycastAll(const std::vector<UiDrawItem>& items, Vec2 screenPosition) {
    std::vector<RaycastResult> hits;
    // The list is in draw order, so walking it backwards meets the topmost graphic first.
    for (size_t i = items.size(); i-- > 0;) {
        const UiDrawItem& item = items[i];
        Graphic* graphic = item.graphic;
        if (!graphic->raycastTarget || !graphic->isActiveAndEnabled() || !item.blocksRaycasts)
            continue;
        // The clip and the item's space are in canvas units: at scale 2, pixel (200, 100) is
        // tested as (100, 50).
        const Vec2 point = screenPosition / item.scaleFactor;
        if (item.clip && !item.clip->Contains(point)) continue;
        const auto local = item.space.ToLocal(point);
        if (!local || !item.space.rect.Contains(*local)) continue;
        GameObject* object = graphic->gameObject();
        // One entry per object, even when it carries two graphics.
        if (std::any_of(hits.begin(), hits.end(),
                        [&](const RaycastResult& r) { return r.object() == object; }))
            continue;
        hits.push_back({object, graphic, screenPosition, item.sortOrder, static_cast<int>(i)});
    }
    return hits;
}

void ui_detail::ReportThrow(const GameObject& object, const char* what) {
    Log::Error("ExecuteEvents: a handler on '" + object.name() + "' threw (" + what +
               "); the event goes on");
}

}  // namespace engine

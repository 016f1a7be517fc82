#pragma once
// Finds every raycast target under a screen position, nearest first: an
// Image or Text with raycastTarget on, active and enabled, not below an alpha
// group that lets raycasts through, inside the masks above it. Nearness is
// draw order reversed (see canvas.h): a higher canvas sort order, a later
// sibling, a child over its parent. The whole list is returned, so a handler
// can pass an event on to what lies beneath.

#include <vector>

#include "engine/math/math.h"
#include "engine/ui/event_data.h"

namespace engine {

class Scene;
struct UiDrawItem;

std::vector<RaycastResult> RaycastAll(Scene& scene, Vec2 screenPosition);
// The same over a draw list already collected (CollectDrawList), for many
// positions in one frame.
std::vector<RaycastResult> RaycastAll(const std::vector<UiDrawItem>& items, Vec2 screenPosition);

}  // namespace engine

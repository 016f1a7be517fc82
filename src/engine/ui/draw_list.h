#pragma once
// Every graphic of the scene's canvases in draw order, back to front, with
// what drawing and raycasting need: where it sits, the alpha its groups give
// it, whether it can be hit, the clip of the masks above it and its canvas's
// scale. Inactive objects, disabled canvases and objects waiting to be
// destroyed are left out. The pointers are good for the frame they were
// collected in.

#include <optional>
#include <vector>

#include "engine/ui/rect.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class Canvas;
class Graphic;
class Scene;

struct UiDrawItem {
    Graphic* graphic = nullptr;
    UiSpace space;
    float alpha = 1.0f;  // the product of the alpha groups on and above it
    bool blocksRaycasts = true;
    std::optional<Rect> clip;        // canvas units
    const Canvas* canvas = nullptr;  // the root canvas
    float scaleFactor = 1.0f;        // pixels per canvas unit
    int sortOrder = 0;
};

std::vector<UiDrawItem> CollectDrawList(Scene& scene);

}  // namespace engine

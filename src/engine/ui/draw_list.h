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
class GameObject;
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

// The same list, built into storage that is kept from one call to the next,
// so collecting every frame allocates nothing once the UI stops growing.
class DrawListBuilder {
  public:
    // Good until the next Collect.
    const std::vector<UiDrawItem>& Collect(Scene& scene);

  private:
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
    size_t NewLayer(int sortOrder);
    void Visit(GameObject& object, const State* parent);

    std::vector<Layer> layers_;
    std::vector<UiDrawItem> items_;
    std::vector<size_t> itemLayers_;
    std::vector<size_t> order_;
    std::vector<UiDrawItem> out_;
};

}  // namespace engine

#pragma once
// Visits every live mesh renderer of an object and its children, depth first,
// without collecting them: the bend sweeps run this every frame.

#include <cstddef>

#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"

namespace tempolane::level {

template <class F>
void ForEachMeshRenderer(engine::GameObject& object, F& f) {
    for (size_t i = 0; i < object.componentCount(); ++i)
        if (auto* renderer = dynamic_cast<engine::MeshRenderer*>(object.component(i)))
            if (!renderer->isDestroying()) f(*renderer);
    for (size_t i = 0; i < object.childCount(); ++i) ForEachMeshRenderer(*object.child(i), f);
}

}  // namespace tempolane::level

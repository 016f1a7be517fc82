#pragma once
// The stacking layers a view sits on and the ways a view comes and goes, with
// the names that view templates use for them ("Top", "Scale").

#include "engine/json/fields.h"

namespace tempolane {

// Drawn in this order: later layers on top.
enum class Layer { Bottom = 0, Middle = 1, Top = 2, Tip = 3, System = 4 };
inline constexpr int kLayerCount = 5;

enum class AnimationType { None = 0, Scale = 1, Fade = 2, Animation = 3 };

const char* LayerName(Layer layer);
const char* AnimationTypeName(AnimationType type);

// The names templates use, in the order of the values (a template may also write the number).
engine::EnumNames<Layer> LayerNames();
engine::EnumNames<AnimationType> AnimationTypeNames();

}  // namespace tempolane

#pragma once
// The stacking layers a view sits on and the ways a view comes and goes, with
// the names that view templates use for them ("Top", "Scale").

#include <optional>
#include <string_view>

#include "engine/json/json.h"

namespace tempolane {

// Drawn in this order: later layers on top.
enum class Layer { Bottom = 0, Middle = 1, Top = 2, Tip = 3, System = 4 };
inline constexpr int kLayerCount = 5;

enum class AnimationType { None = 0, Scale = 1, Fade = 2, Animation = 3 };

const char* LayerName(Layer layer);
const char* AnimationTypeName(AnimationType type);

// A template value: the name ("Top") or the number (2); none when it is neither.
std::optional<Layer> ParseLayer(const engine::Json& value);
std::optional<AnimationType> ParseAnimationType(const engine::Json& value);

}  // namespace tempolane

/*
 * Turns the layer and animation values of view templates into enum values and back into names.
 * Both enums share one parser over a table of names in which the position of a name is its enum
 * number, so tables and enums must keep the same order. A value that fits neither form gives an
 * empty result, and the caller chooses what to do then.
 */
#include "ui/framework/layer.h"

#include <array>

#include "engine/json/fields.h"

namespace tempolane {
namespace {

constexpr std::array<const char*, kLayerCount> kLayerNames{"Bottom", "Middle", "Top", "Tip",
                                                           "System"};
constexpr std::array<const char*, 4> kAnimationNames{"None", "Scale", "Fade", "Animation"};

// The index of `value` among `names`, given as a name or as a number.
template <size_t N>
std::optional<int> ParseNamed(const engine::Json& value, const std::array<const char*, N>& names) {
    // Text is settled here and never tried as a number: "Top" gives 2, but "top" gives nothing.
    if (auto text = engine::ReadText(value)) {
        for (size_t i = 0; i < N; ++i)
            if (*text == names[i]) return static_cast<int>(i);
        return std::nullopt;
    }
    std::optional<int> number = engine::ReadInt(value);
    // This range check makes the later cast to the enum valid: among five layers 4 passes, 5 and
    // -1 do not.
    if (number && *number >= 0 && *number < static_cast<int>(N)) return number;
    return std::nullopt;
}

}  // namespace

const char* LayerName(Layer layer) {
    auto index = static_cast<size_t>(layer);
    return index < kLayerNames.size() ? kLayerNames[index] : "?";
}

const char* AnimationTypeName(AnimationType type) {
    auto index = static_cast<size_t>(type);
    return index < kAnimationNames.size() ? kAnimationNames[index] : "?";
}

std::optional<Layer> ParseLayer(const engine::Json& value) {
    auto index = ParseNamed(value, kLayerNames);
    return index ? std::optional<Layer>(static_cast<Layer>(*index)) : std::nullopt;
}

std::optional<AnimationType> ParseAnimationType(const engine::Json& value) {
    auto index = ParseNamed(value, kAnimationNames);
    return index ? std::optional<AnimationType>(static_cast<AnimationType>(*index)) : std::nullopt;
}

}  // namespace tempolane

/*
 * Pairs the values of both enums with the names templates use, and turns a value back into its
 * name by using it as the index into its table. A new enum value therefore needs its row at the
 * matching position.
 */
#include "ui/framework/layer.h"

#include <utility>

namespace tempolane {
namespace {

// In the order of the values, so a value written as its number finds its name.
constexpr std::pair<std::string_view, Layer> kLayers[] = {{"Bottom", Layer::Bottom},
                                                          {"Middle", Layer::Middle},
                                                          {"Top", Layer::Top},
                                                          {"Tip", Layer::Tip},
                                                          {"System", Layer::System}};
constexpr std::pair<std::string_view, AnimationType> kAnimationTypes[] = {
    {"None", AnimationType::None},
    {"Scale", AnimationType::Scale},
    {"Fade", AnimationType::Fade},
    {"Animation", AnimationType::Animation}};

// Layer::Tip is 3 and so reads the fourth row, "Tip". A value past the table gives "?", and so
// does a negative one, because the cast to size_t makes it huge.
template <class E>
const char* NameOf(E value, engine::EnumNames<E> names) {
    auto index = static_cast<size_t>(value);
    return index < names.size() ? names[index].first.data() : "?";
}

}  // namespace

engine::EnumNames<Layer> LayerNames() {
    return kLayers;
}
engine::EnumNames<AnimationType> AnimationTypeNames() {
    return kAnimationTypes;
}

const char* LayerName(Layer layer) {
    return NameOf(layer, LayerNames());
}

const char* AnimationTypeName(AnimationType type) {
    return NameOf(type, AnimationTypeNames());
}

}  // namespace tempolane

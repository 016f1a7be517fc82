#pragma once
// Clips the subtree below it to its own rectangle: a scroll view's viewport
// carries one, so rows scrolled out of sight are neither drawn nor hit.

#include "engine/scene/component.h"

namespace engine {

class RectMask : public ComponentOf<RectMask> {};

}  // namespace engine

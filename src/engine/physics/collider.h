#pragma once
#include "engine/scene/component.h"
namespace engine {
class Collider : public Component {};
}  // namespace engine

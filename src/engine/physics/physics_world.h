#pragma once
#include "engine/physics/collider.h"
namespace engine {
class PhysicsWorld {
public:
    void Step() {}
};
}  // namespace engine

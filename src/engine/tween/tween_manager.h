#pragma once
namespace engine {
class TweenManager {
public:
    void Update(float) {}
};
}  // namespace engine

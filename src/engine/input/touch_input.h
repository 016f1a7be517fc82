#pragma once
namespace engine {
class TouchInput {
public:
    void BeginFrame(double) {}
};
}  // namespace engine

#pragma once
namespace engine {
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void Update(float dt) = 0;
};
}  // namespace engine

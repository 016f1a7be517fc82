#pragma once
// A real engine at a fixed step of 1/60 s, for the tween tests.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace enginetest {

class TweenTest : public ::testing::Test {
  protected:
    static constexpr float kStep = 1.0f / 60.0f;

    TweenTest() : engine_(Config()) {}
    static engine::EngineConfig Config() {
        engine::EngineConfig config;
        config.fixedStep = kStep;
        config.subSteps = false;  // these count frames, one step each
        return config;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine_.Step();
    }
    int frame() { return static_cast<int>(engine_.time().frameCount()); }
    engine::GameObject* Make(const std::string& name, engine::GameObject* parent = nullptr) {
        return engine_.scene().CreateObject(name, parent);
    }
    engine::TweenManager& tweens() { return engine_.tweens(); }
    // The local x of `o` tweened on a manager of the test's own, not the scene's.
    static engine::Tween LocalMoveXOn(engine::TweenManager& own, engine::GameObject* o, float x,
                                      float duration) {
        engine::Transform* t = &o->transform();
        return own.To(
            o, [t] { return t->localPosition().x; },
            [t](float value) {
                t->SetLocalPosition({value, t->localPosition().y, t->localPosition().z});
            },
            x, duration);
    }

    engine::Engine engine_;
};

// Writes "frame:event" lines, so a test can compare what happened and when.
class EventLog {
  public:
    explicit EventLog(engine::Engine& engine) : engine_(engine) {}
    std::function<void()> Note(std::string event) {
        return [this, event = std::move(event)] {
            lines.push_back(std::to_string(engine_.time().frameCount()) + ":" + event);
        };
    }
    std::vector<std::string> lines;

  private:
    engine::Engine& engine_;
};

}  // namespace enginetest

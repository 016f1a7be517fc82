#pragma once
// Test helpers: a component that writes each trigger contact it receives as
// "<own name><<other's tag>", and a scene with a few ways to place colliders.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics/collider.h"

namespace enginetest {

using ContactLog = std::vector<std::string>;

class TriggerProbe : public engine::ComponentOf<TriggerProbe> {
  public:
    explicit TriggerProbe(std::shared_ptr<ContactLog> log) : log_(std::move(log)) {}
    // Runs after the contact is written down; it may destroy the probe.
    std::function<void(engine::Collider& other)> onEnter;

    void OnTriggerEnter(engine::Collider& other) override {
        log_->push_back(gameObject()->name() + "<" + other.gameObject()->tag());
        // A copy, so that the callback may destroy this probe (and its own closure).
        if (auto callback = onEnter) callback(other);
    }

  private:
    std::shared_ptr<ContactLog> log_;
};

class TriggerScene {
  public:
    engine::Engine engine;
    std::shared_ptr<ContactLog> log = std::make_shared<ContactLog>();

    // A box (tagged like its name) with a probe, at `position`.
    engine::GameObject* Box(const std::string& name, engine::Vec3 position,
                            engine::Vec3 size = engine::Vec3(1.0f), int layer = 0,
                            engine::GameObject* parent = nullptr);
    engine::GameObject* Ball(const std::string& name, engine::Vec3 position, float radius,
                             int layer = 0);
    // The contacts written since the last call.
    ContactLog Take();
    // One frame of the engine, then the contacts it reported.
    ContactLog Step();
};

}  // namespace enginetest

/*
 * Each hook passes its name to Write, which appends it to a vector held by shared pointer.
 * Recorders given the same log therefore show their relative order, and a test that holds the
 * pointer can read entries written during destruction.
 */
#pragma once
// A component that writes every lifecycle hook it receives into a shared log.

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"

namespace enginetest {

using HookLog = std::vector<std::string>;

class Recorder : public engine::ComponentOf<Recorder> {
  public:
    // The default argument is evaluated for each call, so a recorder made without a log gets a new
    // one of its own.
    explicit Recorder(std::shared_ptr<HookLog> log = std::make_shared<HookLog>(),
                      std::string label = "")
        : log_(std::move(log)), label_(std::move(label)) {}
    std::shared_ptr<HookLog> log() const { return log_; }
    // Read during Awake, so it has to be set before the object wakes.
    bool deactivateInAwake = false;
    engine::Ref<engine::GameObject> peer;  // remapped by Instantiate

    void RemapReferences(const engine::CloneMap& map) override;

  protected:
    void Awake() override;
    void OnEnable() override { Write("OnEnable"); }
    void Start() override { Write("Start"); }
    void Update(float) override { Write("Update"); }
    void OnDisable() override { Write("OnDisable"); }
    void OnDestroy() override { Write("OnDestroy"); }

  private:
    void Write(const std::string& hook) {
        // With the label "A1" an update is written as "A1:Update"; without a label it is just
        // "Update".
        log_->push_back(label_.empty() ? hook : label_ + ":" + hook);
    }
    std::shared_ptr<HookLog> log_;
    std::string label_;
};

}  // namespace enginetest

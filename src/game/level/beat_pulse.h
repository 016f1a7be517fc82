#pragma once
// Notes and lane lines flare on every beat of the song and fade before the
// next: the material float "_Pulse" is 1 on a beat and falls towards 0, and
// a material with a "_PulseColor" glows by that colour times the pulse (its
// "_EmissionColor"). The beat comes from the song list's tempo (bpm, first
// downbeat) and the level clock, so it needs no audio analysis and stays
// deterministic.

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class GameObject;
}

namespace tempolane {

class BeatPulse : public engine::ComponentOf<BeatPulse> {
  public:
    static constexpr const char* kParameter = "_Pulse";
    static constexpr const char* kColorParameter = "_PulseColor";
    // How fast a flare fades, in beats: e^(-kDecay * beats since the beat).
    static constexpr float kDecay = 5.0f;

    engine::Ref<engine::GameObject> rows;  // the placed rows of notes
    engine::Ref<engine::GameObject> road;  // the road pieces and their lane lines

    // 1 on a beat, fading to near 0 by the next; 0 before the first beat or
    // without a tempo.
    static float PulseAt(float songSeconds, float bpm, float firstBeatSeconds);

    // "rows", "road" (paths).
    void Load(const engine::TemplateProps& props) override;
    void RemapReferences(const engine::CloneMap& map) override;

  protected:
    void LateUpdate(float dt) override;
};

}  // namespace tempolane

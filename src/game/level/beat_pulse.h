#pragma once
// Notes and lane lines flare on every beat of the song and fade before the
// next: the frame-wide pulse (RenderSettings::pulse) is 1 on a beat and falls
// towards 0, and every material with a "_PulseColor" glows by that colour
// times the pulse. One value a frame, so no renderer is walked and no
// material copied. The beat comes from the song list's tempo (bpm, first
// downbeat) and the level clock, so it needs no audio analysis and stays
// deterministic.

#include "engine/scene/component.h"

namespace tempolane {

class BeatPulse : public engine::ComponentOf<BeatPulse> {
  public:
    static constexpr const char* kColorParameter = "_PulseColor";
    // How fast a flare fades, in beats: e^(-kDecay * beats since the beat).
    static constexpr float kDecay = 5.0f;

    // 1 on a beat, fading to near 0 by the next; 0 before the first beat or
    // without a tempo.
    static float PulseAt(float songSeconds, float bpm, float firstBeatSeconds);

  protected:
    void LateUpdate(float dt) override;
    // A flare left behind would light the next scene's surfaces.
    void OnDisable() override;
};

}  // namespace tempolane

#pragma once
// The volumes the game plays its sound effects at, in one place: the build
// levels each effect's file for the volume given here, so that as played it
// sits where it should against the music.

#include <string_view>

namespace tempolane {

// Effects not named here play at full volume.
inline float EffectVolume(std::string_view name) {
    if (name == "FX_Hit") return 0.2f;
    if (name == "FX_Coin") return 0.2f;
    return 1.0f;
}

}  // namespace tempolane

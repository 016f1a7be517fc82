#pragma once
// Every texture and sprite of the level and the HUD, drawn from the palette:
// road, tunnel, note faces with their shape cue, coin, trap, gates, speed
// lines, sweeps, skies, hit bursts and rings, building facades, HUD sprites.

#include <functional>
#include <string>
#include <vector>

#include "canvas.h"

namespace tempolane::content {

struct ArtJob {
    std::string path;  // relative to the asset folder, e.g. "Textures/Level/Road0.png"
    std::function<Canvas()> draw;
};

// In a fixed order; each job draws from its own seed, so they may run in any
// order or at once.
std::vector<ArtJob> TextureJobs();

// The shape cue of a colour index in a unit box (x, y in [-1, 1]): negative inside.
float CueSdf(Cue cue, float x, float y);

}  // namespace tempolane::content

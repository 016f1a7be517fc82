#pragma once
// The four level colours (colour index 0..3) and everything tinted by them:
// fog, sky, road, notes, hit effects and the ambient light. Each index also
// has a shape cue drawn on its notes and gates, so that colour is never the
// only thing that tells two of them apart.
//
// The note tints are checked as players with the common colour-vision
// deficiencies see them: every pair must stay apart in colour and in
// lightness under normal vision, protanopia and deuteranopia.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tempolane::content {

struct Rgb8 {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb8&) const = default;
};

// "#RRGGBB"; black for anything else.
Rgb8 ParseHex(const std::string& text);
std::string ToHex(Rgb8 colour);

enum class Cue { Ring, Diamond, Bar, Chevron };
const char* CueName(Cue cue);

struct LevelColour {
    const char* name;
    Rgb8 fog;         // the scene fog and the car's trails (the level's own colour)
    Rgb8 skyTop;      // the sky at the zenith
    Rgb8 skyHorizon;  // the sky at the horizon, where the fog meets it
    Rgb8 road;        // the road surface's tint
    Rgb8 note;        // notes and gates: what the player steers into
    Rgb8 hit;         // bursts and rings of a hit
    Rgb8 ambient;     // the light the sky gives
    Cue cue;
};

const std::array<LevelColour, 4>& Palette();

enum class Vision { Normal, Protanopia, Deuteranopia };
const char* VisionName(Vision vision);
inline constexpr std::array<Vision, 3> kVisions = {Vision::Normal, Vision::Protanopia,
                                                   Vision::Deuteranopia};

struct Lab {
    double l = 0, a = 0, b = 0;
};

// CIE L*a*b* (D65) of an sRGB colour as seen with `vision`: the Machado,
// Oliveira and Fernandes (2009) severity-1.0 simulation in linear RGB.
Lab SeenAs(Rgb8 colour, Vision vision);
// CIE76 colour difference.
double DeltaE(const Lab& x, const Lab& y);

// Below these a pair of note tints counts as too close for some players.
inline constexpr double kMinDeltaE = 15.0;
inline constexpr double kMinDeltaL = 12.0;

struct PairFigures {
    int first = 0, second = 0;
    Vision vision = Vision::Normal;
    double deltaE = 0, deltaL = 0;
};
// Every pair of colours under every vision.
std::vector<PairFigures> MeasurePairs(const std::vector<Rgb8>& colours);
// One line per pair below either threshold; empty when all pass.
std::vector<std::string> VisionProblems(const std::vector<Rgb8>& colours);
std::vector<Rgb8> NoteTints();

}  // namespace tempolane::content

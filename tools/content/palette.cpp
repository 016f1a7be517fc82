/*
 * Judges colours by how different eyes see them: sRGB bytes become linear light, pass through a
 * vision matrix and end as L*a*b*, where pairs are compared by distance and by lightness alone.
 * The note tints come from the same constant table as the rest of the level colours, and the
 * problem report is a filter over the full pair measurement. Nothing here keeps changing state, so
 * the functions can be called in any order.
 */
#include "palette.h"

#include <cmath>
#include <cstdio>

namespace tempolane::content {
namespace {

// Each cast keeps the low 8 bits, so anything above bit 23 is dropped: 0x4A8AD6 >> 8 is 0x4A8A,
// which leaves 0x8A for green.
constexpr Rgb8 Hex(uint32_t rgb) {
    return {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
            static_cast<uint8_t>(rgb)};
}

// Undoes the sRGB curve, because the matrices in SeenAs mix amounts of light, not encoded bytes.
// Byte 10 is 0.039 and takes the straight part, giving about 0.003; byte 128 takes the power and
// gives about 0.216.
double Linear(uint8_t channel) {
    double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

using Matrix = std::array<std::array<double, 3>, 3>;

// Each row sums to 1 within rounding, so greys stay grey under every vision. The matrices are
// static, which keeps the returned reference valid.
const Matrix& SimulationOf(Vision vision) {
    static const Matrix identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    static const Matrix protanopia = {{{0.152286, 1.052583, -0.204868},
                                       {0.114503, 0.786281, 0.099216},
                                       {-0.003882, -0.048116, 1.051998}}};
    static const Matrix deuteranopia = {{{0.367322, 0.860646, -0.227968},
                                         {0.280085, 0.672501, 0.047413},
                                         {-0.011820, 0.042940, 0.968881}}};
    switch (vision) {
        case Vision::Protanopia:
            return protanopia;
        case Vision::Deuteranopia:
            return deuteranopia;
        case Vision::Normal:
            break;
    }
    return identity;
}

// The two branches meet at epsilon, where both give 24/116. The straight part keeps black exact:
// LabF(0) is 16/116, which makes L zero.
double LabF(double t) {
    constexpr double epsilon = 216.0 / 24389.0, kappa = 24389.0 / 27.0;
    return t > epsilon ? std::cbrt(t) : (kappa * t + 16.0) / 116.0;
}

}  // namespace

Rgb8 ParseHex(const std::string& text) {
    if (text.size() != 7 || text[0] != '#') return {};
    unsigned value = 0;
    if (std::sscanf(text.c_str() + 1, "%6x", &value) != 1) return {};
    return Hex(value);
}

std::string ToHex(Rgb8 colour) {
    // Room for '#', six digits and the terminating zero.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", colour.r, colour.g, colour.b);
    return text;
}

const char* CueName(Cue cue) {
    switch (cue) {
        case Cue::Ring:
            return "ring";
        case Cue::Diamond:
            return "diamond";
        case Cue::Bar:
            return "bar";
        case Cue::Chevron:
            return "chevron";
    }
    return "?";
}

const char* VisionName(Vision vision) {
    switch (vision) {
        case Vision::Normal:
            return "normal vision";
        case Vision::Protanopia:
            return "protanopia";
        case Vision::Deuteranopia:
            return "deuteranopia";
    }
    return "?";
}

// The fog colours are the level's own (the game's shared record holds the same
// texts); the note tints are spread in lightness so that they stay apart once
// red and green fold together.
const std::array<LevelColour, 4>& Palette() {
    // Entries are filled by position in the field order of LevelColour. Swapping two colours still
    // compiles, and the position in the array is the colour index.
    static const std::array<LevelColour, 4> palette = {{
        {"azure", Hex(0x4A8AD6), Hex(0x060B24), Hex(0x2A5C9E), Hex(0x0B1630), Hex(0x40B0F1),
         Hex(0x8FD8FF), Hex(0x3A5C8A), Cue::Ring},
        {"orchid", Hex(0xBE49D1), Hex(0x12041C), Hex(0x7A2A8C), Hex(0x1E0A28), Hex(0xB641B4),
         Hex(0xFF9CF2), Hex(0x74457E), Cue::Diamond},
        {"lime", Hex(0x4FD548), Hex(0x03140A), Hex(0x2E7A3A), Hex(0x0A2012), Hex(0x5AF93C),
         Hex(0xC8FFB0), Hex(0x3F7446), Cue::Bar},
        {"violet", Hex(0x674BDE), Hex(0x07051E), Hex(0x3A2A8A), Hex(0x120C2E), Hex(0x412A95),
         Hex(0xB9A6FF), Hex(0x4B3F86), Cue::Chevron},
    }};
    return palette;
}

std::vector<Rgb8> NoteTints() {
    std::vector<Rgb8> tints;
    for (const LevelColour& colour : Palette()) tints.push_back(colour.note);
    return tints;
}

Lab SeenAs(Rgb8 colour, Vision vision) {
    const double in[3] = {Linear(colour.r), Linear(colour.g), Linear(colour.b)};
    const Matrix& m = SimulationOf(vision);
    double rgb[3];
    for (int row = 0; row < 3; ++row) {
        double sum = m[row][0] * in[0] + m[row][1] * in[1] + m[row][2] * in[2];
        // The matrices have negative weights and weights above 1, so results can leave the range:
        // pure blue gives a red of -0.205 under protanopia, which becomes 0.
        rgb[row] = std::fmin(1.0, std::fmax(0.0, sum));
    }
    const double x = 0.4124564 * rgb[0] + 0.3575761 * rgb[1] + 0.1804375 * rgb[2];
    const double y = 0.2126729 * rgb[0] + 0.7151522 * rgb[1] + 0.0721750 * rgb[2];
    const double z = 0.0193339 * rgb[0] + 0.1191920 * rgb[1] + 0.9503041 * rgb[2];
    // Dividing by the D65 white point (its y is 1) makes white come out as L 100 with a and b at
    // zero.
    const double fx = LabF(x / 0.95047), fy = LabF(y), fz = LabF(z / 1.08883);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

double DeltaE(const Lab& x, const Lab& y) {
    return std::sqrt((x.l - y.l) * (x.l - y.l) + (x.a - y.a) * (x.a - y.a) +
                     (x.b - y.b) * (x.b - y.b));
}

std::vector<PairFigures> MeasurePairs(const std::vector<Rgb8>& colours) {
    std::vector<PairFigures> pairs;
    for (Vision vision : kVisions) {
        for (size_t i = 0; i < colours.size(); ++i) {
            // Starting at i + 1 takes each pair once and no colour with itself: four colours give
            // 6 pairs, 18 entries over three visions.
            for (size_t j = i + 1; j < colours.size(); ++j) {
                Lab a = SeenAs(colours[i], vision), b = SeenAs(colours[j], vision);
                pairs.push_back({static_cast<int>(i), static_cast<int>(j), vision, DeltaE(a, b),
                                 std::fabs(a.l - b.l)});
            }
        }
    }
    return pairs;
}

std::vector<std::string> VisionProblems(const std::vector<Rgb8>& colours) {
    std::vector<std::string> problems;
    for (const PairFigures& pair : MeasurePairs(colours)) {
        // Both limits must hold. A pair with dE 20 but dL 10 is still reported, since hue alone
        // may not separate it.
        if (pair.deltaE >= kMinDeltaE && pair.deltaL >= kMinDeltaL) continue;
        char line[200];
        std::snprintf(line, sizeof line,
                      "colours %d (%s) and %d (%s) under %s: dE %.1f (at least %.0f), "
                      "dL %.1f (at least %.0f)",
                      pair.first, ToHex(colours[pair.first]).c_str(), pair.second,
                      ToHex(colours[pair.second]).c_str(), VisionName(pair.vision), pair.deltaE,
                      kMinDeltaE, pair.deltaL, kMinDeltaL);
        problems.push_back(line);
    }
    return problems;
}

}  // namespace tempolane::content

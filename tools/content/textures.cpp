/*
 * Paints textures and HUD sprites in code and lists them as jobs, each a file path paired with the
 * function that draws it. TextureJobs joins the level list and the HUD list; nothing is painted
 * until a job's function is called. Most painters shade the pixels from u and v, then fill shapes
 * given as signed distances, negative inside, with later fills covering earlier ones. Noise and
 * random details start from fixed seeds.
 */
#include "textures.h"

#include <algorithm>
#include <cmath>

#include "charting/rng.h"

namespace tempolane::content {

using charting::Rng;
namespace {

constexpr float kPi = 3.14159265f;
const Rgba kWhite{1, 1, 1, 1};
const Rgba kInk{0.02f, 0.02f, 0.05f, 1};

// Smooth value noise on a lattice of `cells` across the unit square, tiling.
class Noise {
  public:
    // Fills a cells by cells lattice row by row from one seeded stream. cells must be above zero,
    // as At takes remainders by it.
    Noise(uint64_t seed, int cells) : cells_(cells), values_(static_cast<size_t>(cells) * cells) {
        Rng rng(seed);
        for (float& value : values_) value = static_cast<float>(rng.Unit());
    }
    // Finds the lattice square around the point and blends its four corner values, so the result
    // never leaves their range. The smoothed weights flatten the slope at lattice lines, which
    // softens the grid.
    float At(float u, float v) const {
        float x = u * cells_, y = v * cells_;
        int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
        float fx = Smoothstep(0, 1, x - x0), fy = Smoothstep(0, 1, y - y0);
        auto value = [&](int i, int j) {
            // In C++ the remainder of a negative number is negative, hence the second step: with
            // 16 cells, -1 gives 15 and 16 gives 0. This wrap is what makes the noise tile.
            i = ((i % cells_) + cells_) % cells_;
            j = ((j % cells_) + cells_) % cells_;
            return values_[static_cast<size_t>(j) * cells_ + i];
        };
        float top = value(x0, y0) + (value(x0 + 1, y0) - value(x0, y0)) * fx;
        float bottom = value(x0, y0 + 1) + (value(x0 + 1, y0 + 1) - value(x0, y0 + 1)) * fx;
        return top + (bottom - top) * fy;
    }

  private:
    int cells_;
    std::vector<float> values_;
};

float Fractal(const Noise& a, const Noise& b, float u, float v) {
    return 0.65f * a.At(u, v) + 0.35f * b.At(u, v);
}

// Unit coordinates of a pixel about the canvas centre, [-1, 1] on the shorter side.
struct Centred {
    float scale, cx, cy;
    explicit Centred(const Canvas& c)
        : scale(std::min(c.width(), c.height()) * 0.5f),
          cx(c.width() * 0.5f),
          cy(c.height() * 0.5f) {}
    float X(float px) const { return (px - cx) / scale; }
    float Y(float py) const { return (py - cy) / scale; }
};

// ---- road, tunnel -------------------------------------------------------

// 12 units across, 100 along: lanes between the keys (1.5 apart), dashes
// every 10 units that stream past at speed, and glowing edges.
Canvas Road(const LevelColour& colour, uint64_t seed) {
    Canvas c(256, 1024);
    const Noise coarse(seed, 16), fine(seed ^ 0x55, 64);
    const Rgba base = Of(colour.road), glow = Of(colour.note), fog = Of(colour.fog);
    c.Shade([&](float u, float v, Rgba) {
        const float x = (u - 0.5f) * 12.0f, z = v * 100.0f;
        // Four repeats along the road; a whole number, so the grain still meets itself where v
        // wraps from 1 to 0.
        float grain = Fractal(coarse, fine, u, v * 4);
        Rgba out = Scale(base, 0.75f + 0.5f * grain);
        // Faint cross seams every 5 units carry the speed even between dashes.
        float seam = std::fabs(std::fmod(z, 5.0f) - 2.5f);
        out = Mix(out, Scale(fog, 0.5f), 0.35f * (1 - Smoothstep(2.38f, 2.5f, seam)));
        // Dashed lane lines between the keys.
        float dash = std::fmod(z, 10.0f) < 5.0f ? 1.0f : 0.0f;
        // The lines stand 1.5 apart, which puts lane centres at -1.5, 0 and 1.5 between them. Each
        // has a core that fades out by 0.11 units and a wider, weaker halo.
        for (float lane : {-2.25f, -0.75f, 0.75f, 2.25f}) {
            float d = std::fabs(x - lane);
            out = Mix(out, Mix(glow, kWhite, 0.35f), dash * (1 - Smoothstep(0.05f, 0.11f, d)));
            out = Mix(out, glow, dash * 0.25f * std::exp(-d / 0.25f));
        }
        // Solid edges with a wide glow inwards.
        float edge = 5.5f - std::fabs(x);
        out =
            Mix(out, Mix(glow, kWhite, 0.5f), 1 - Smoothstep(0.12f, 0.2f, std::fabs(edge - 0.1f)));
        // Past the edge line the distance is negative and exp would grow above 1, so it is held at
        // 0.
        out = Mix(out, glow, 0.45f * std::exp(-std::max(edge, 0.0f) / 0.6f));
        // Comes after the edge line and its glow because it replaces them beyond 5.5 units with a
        // plain dim shoulder.
        if (edge < 0) out = Mix(Scale(base, 0.5f), glow, 0.2f);
        out.a = 1;
        return out;
    });
    return c;
}

Canvas Tunnel(const LevelColour& colour, uint64_t seed) {
    Canvas c(256, 256);
    const Noise grain(seed, 32);
    const Rgba base = Scale(Of(colour.road), 1.3f), glow = Of(colour.note);
    c.Shade([&](float u, float v, Rgba) {
        Rgba out = Scale(base, 0.8f + 0.4f * grain.At(u, v));
        // Panel seams, and one ring of light across every panel.
        float seamU = std::fabs(std::fmod(u * 4, 1.0f) - 0.5f), seamV = std::fabs(v - 0.5f);
        // seamU reaches 0.5 at a panel border, where the smoothstep gives 0 and the brightness
        // drops to 0.55. From 0.46 inwards the panel keeps its full brightness, so each seam is
        // narrow.
        out = Scale(out, 0.55f + 0.45f * Smoothstep(0.46f, 0.5f, 0.5f - seamU + 0.46f));
        float ring = std::fabs(seamV - 0.3f);
        out = Mix(out, Mix(glow, kWhite, 0.4f), 1 - Smoothstep(0.02f, 0.035f, ring));
        out = Mix(out, glow, 0.5f * std::exp(-ring / 0.06f));
        out.a = 1;
        return out;
    });
    return c;
}

// ---- notes, gates, coin, trap -------------------------------------------

Canvas NoteFace(const LevelColour& colour) {
    Canvas c(256, 256, Of(colour.note));
    const Centred at(c);
    const Rgba tint = Of(colour.note);
    c.Shade([&](float u, float v, Rgba) {
        float x = u * 2 - 1, y = v * 2 - 1;
        float d = BoxSdf(x, y, 0.92f, 0.92f, 0.18f);
        // A lit panel: brighter towards the rim, which glows white.
        Rgba out = Mix(Scale(tint, 0.75f), tint,
                       Smoothstep(0.0f, 0.9f, std::max(std::fabs(x), std::fabs(y))));
        out = Mix(out, kWhite, 1 - Smoothstep(0.0f, 0.06f, std::fabs(d + 0.03f)));
        if (d > 0) out = Mix(tint, kWhite, 0.6f);
        out.a = 1;
        return out;
    });
    auto cue = [&](float px, float py) {
        // The cue is defined in a unit box, so coordinates are divided by 0.62 to shrink it to 62%
        // of the half size, and the result is multiplied back into pixels: 128 * 0.62 = 79.36 for
        // each unit.
        return CueSdf(colour.cue, at.X(px) / 0.62f, at.Y(py) / 0.62f) * at.scale * 0.62f;
    };
    // Subtracting 10 from the distance grows the shape by 10 pixels. The ink must go down first,
    // so that the white cue leaves it showing as an outline.
    c.FillShape([&](float px, float py) { return cue(px, py) - 10.0f; }, kInk);
    c.FillShape(cue, kWhite);
    return c;
}

// Spans the road (10 by 3): a bright frame, the colour's cue repeated, and
// arrows that point ahead.
Canvas Gate(const LevelColour& colour) {
    Canvas c(512, 128);
    const Rgba tint = Of(colour.note), light = Mix(tint, kWhite, 0.45f);
    c.Shade([&](float u, float v, Rgba) {
        // Only v is measured, so the frame runs along the top and bottom and leaves the sides
        // open. On 128 rows, 0.14 is about 18 pixels.
        float frame = std::min(v, 1 - v);
        // A lit band in the tint, and a white-hot frame that reads on any road.
        Rgba out = Mix(tint, light, std::fabs(v - 0.5f) * 2);
        out.a = 0.55f + 0.3f * std::fabs(v - 0.5f) * 2;
        if (frame < 0.14f) {
            out = Mix(light, kWhite, 0.9f * (1 - frame / 0.14f));
            out.a = 1;
        }
        // Ten slanted stripes across the width, each an eighth of its 2-unit period. The v term
        // shifts a stripe by exactly one period over the height.
        float stripe = std::fmod(u * 20 + v * 2, 2.0f);
        if (frame >= 0.14f && stripe < 0.25f) out.a = std::min(1.0f, out.a + 0.2f);
        return out;
    });
    for (int i = 0; i < 5; ++i) {
        const float cx = 51.2f + i * 102.4f, cy = 64.0f, r = 36.0f;
        auto cue = [&](float px, float py) {
            return CueSdf(colour.cue, (px - cx) / r, (py - cy) / r) * r;
        };
        c.FillShape([&](float px, float py) { return cue(px, py) - 5.0f; }, kInk);
        c.FillShape(cue, kWhite);
    }
    return c;
}

Canvas Coin() {
    Canvas c(128, 128, Of({0xE8, 0xA8, 0x20}));
    const Centred at(c);
    const Rgba gold = Of({0xFF, 0xD3, 0x4A}), deep = Of({0xB0, 0x70, 0x10});
    c.Shade([&](float u, float v, Rgba) {
        float x = u * 2 - 1, y = v * 2 - 1, r = std::sqrt(x * x + y * y);
        Rgba out = Mix(gold, deep, Smoothstep(0.2f, 1.0f, r));
        out = Mix(out, Of({0xFF, 0xF4, 0xC0}), 1 - Smoothstep(0.02f, 0.06f, std::fabs(r - 0.72f)));
        out.a = 1;
        return out;
    });
    auto star = [&](float px, float py) {
        // With y down, straight up is atan2 = -pi/2, so the added quarter turn puts one of the
        // five points at the top.
        float x = at.X(px), y = at.Y(py), angle = std::atan2(y, x) + kPi / 2, r = std::hypot(x, y);
        // The outline swings between radius 0.42 at the points and 0.14 in the notches. The
        // returned gap is measured along the ray, so it has the right sign but is not the true
        // nearest distance.
        float spikes = 0.28f + 0.14f * std::cos(5 * angle);
        return (r - spikes) * at.scale;
    };
    c.FillShape(star, Of({0xFF, 0xFA, 0xE0}));
    return c;
}

// Danger reads through stripes and a cross, not through hue: near-black
// against warm white and hot orange, the same in every level colour.
Canvas Trap() {
    Canvas c(256, 256);
    const Rgba orange = Of({0xFF, 0x5A, 0x1F}), pale = Of({0xFF, 0xF0, 0xD8}),
               dark = Of({0x14, 0x0A, 0x0A});
    c.Shade([&](float u, float v, Rgba) {
        float x = u * 2 - 1, y = v * 2 - 1;
        float border = std::max(std::fabs(x), std::fabs(y));
        bool stripe = std::fmod((u + v) * 6 + 10, 1.0f) < 0.5f;
        Rgba out = border > 0.62f ? (stripe ? pale : dark) : orange;
        out = Mix(out, dark, 1 - Smoothstep(0.0f, 0.03f, std::fabs(border - 0.62f)));
        out.a = 1;
        return out;
    });
    const Centred at(c);
    auto cross = [&](float px, float py) {
        float x = at.X(px), y = at.Y(py);
        float a = SegmentSdf(x, y, -0.36f, -0.36f, 0.36f, 0.36f);
        float b = SegmentSdf(x, y, -0.36f, 0.36f, 0.36f, -0.36f);
        return (std::min(a, b) - 0.09f) * at.scale;
    };
    c.FillShape([&](float px, float py) { return cross(px, py) - 6.0f; }, dark);
    c.FillShape(cross, pale);
    return c;
}

// ---- effects --------------------------------------------------------------

Canvas Burst(const LevelColour& colour) {
    Canvas c(128, 128);
    const Rgba hit = Of(colour.hit);
    c.Shade([&](float u, float v, Rgba) {
        float x = u * 2 - 1, y = v * 2 - 1, r = std::hypot(x, y), angle = std::atan2(y, x);
        // |cos(4 * angle)| peaks every 45 degrees, giving eight rays, and the 12th power narrows
        // them.
        float rays =
            std::pow(std::fabs(std::cos(4 * angle)), 12.0f) * (1 - Smoothstep(0.2f, 1.0f, r));
        float core = std::exp(-r * r / 0.04f);
        float light = std::min(1.0f, core + rays + 0.4f * std::exp(-r / 0.25f));
        Rgba out = Mix(hit, kWhite, core);
        // r reaches 1.41 in the corners, so the fade to zero at 1 keeps the square canvas from
        // showing.
        out.a = light * (1 - Smoothstep(0.9f, 1.0f, r));
        return out;
    });
    return c;
}

Canvas Ring(const LevelColour& colour) {
    Canvas c(128, 128);
    const Rgba hit = Of(colour.hit);
    c.Shade([&](float u, float v, Rgba) {
        float r = std::hypot(u * 2 - 1, v * 2 - 1), d = std::fabs(r - 0.78f);
        Rgba out = Mix(hit, kWhite, 1 - Smoothstep(0.0f, 0.04f, d));
        out.a = std::exp(-d / 0.06f) * (1 - Smoothstep(0.95f, 1.0f, r));
        return out;
    });
    return c;
}

// The colour-change wave: a bright crest at the bottom fading upwards, the cue
// of the new colour faint inside it.
Canvas Sweep(const LevelColour& colour) {
    Canvas c(512, 256);
    const Rgba tint = Of(colour.note), hit = Of(colour.hit);
    c.Shade([&](float u, float v, Rgba) {
        // Two whole waves across the width, moving the crest between v = 0.72 and 0.84; both ends
        // match at 0.78.
        float crest = 0.78f + 0.06f * std::sin(u * kPi * 4);
        float d = v - crest;
        Rgba out = Mix(tint, hit, Smoothstep(-0.4f, 0.0f, d));
        out = Mix(out, kWhite, std::exp(-std::fabs(d) / 0.02f) * 0.8f);
        // Below the crest the light dies within a few rows; above it the light trails off over ten
        // times more slowly.
        out.a = d > 0 ? std::exp(-d / 0.03f) : 0.85f * std::exp(d / 0.35f);
        float side = std::min(u, 1 - u);
        out.a *= Smoothstep(0.0f, 0.08f, side);
        return out;
    });
    return c;
}

Canvas SpeedLine() {
    Canvas c(32, 256);
    c.Shade([&](float u, float v, Rgba) {
        float across = std::exp(-std::pow((u - 0.5f) / 0.14f, 2.0f));
        Rgba out = kWhite;
        // Clear at v = 0 and full at v = 1; halfway along the factor is about 0.35.
        out.a = across * std::pow(v, 1.5f);
        return out;
    });
    return c;
}

// ---- skies ----------------------------------------------------------------

enum class SkyStyle { Stars, Sunset, Clouds, Nebula };

// A panorama: x is the heading, y the elevation (top is the zenith, the middle
// row the horizon, the lower half the same fog colour).
Canvas Sky(const LevelColour& colour, SkyStyle style, uint64_t seed) {
    Canvas c(1024, 512);
    const Rgba top = Of(colour.skyTop), horizon = Of(colour.skyHorizon), fog = Of(colour.fog);
    const Noise big(seed, 8), small(seed ^ 0x9E37, 32);
    c.Shade([&](float u, float v, Rgba) {
        float elevation = 1 - 2 * v;  // 1 zenith, 0 horizon, -1 nadir
        // Returning here also keeps a negative elevation out of the pow below, which would give
        // NaN. The blend towards the dimmed fog is finished at elevation -1/3.
        if (elevation <= 0) return Mix(horizon, Scale(fog, 0.5f), std::min(1.0f, -elevation * 3));
        Rgba out = Mix(horizon, top, std::pow(elevation, 0.55f));
        out = Mix(out, Mix(fog, kWhite, 0.2f), 0.6f * std::exp(-elevation / 0.06f));
        float n = Fractal(big, small, u, v * 2);
        switch (style) {
            case SkyStyle::Clouds: {
                // A product of three masks, so clouds need noise above 0.5 and an elevation
                // between 0 and 0.7.
                float band = Smoothstep(0.5f, 0.75f, n) * Smoothstep(0.0f, 0.15f, elevation) *
                             (1 - Smoothstep(0.35f, 0.7f, elevation));
                out = Mix(out, Mix(horizon, kWhite, 0.35f), band * 0.7f);
                break;
            }
            case SkyStyle::Nebula: {
                float cloud = Smoothstep(0.45f, 0.85f, n) * Smoothstep(0.1f, 0.5f, elevation);
                out = Mix(out, Mix(fog, Of(colour.hit), n), cloud * 0.45f);
                break;
            }
            case SkyStyle::Sunset: {
                // A low striped sun straight ahead (u = 0.5 faces down the road).
                float dx = (u - 0.5f) * 4, dy = elevation - 0.12f;
                // One unit of dx and one of dy both span 256 pixels, so the sun comes out round,
                // with a radius of about 18.
                float sun = 1 - Smoothstep(0.07f, 0.075f, std::hypot(dx, dy));
                // Only the part of the sun below dy = 0.02 is cut. The slits repeat every 1/120 of
                // elevation, about 2 pixels, and take 35% of each step.
                bool slit = dy < 0.02f && std::fmod((0.02f - dy) * 120, 1.0f) < 0.35f;
                Rgba sunColour =
                    Mix(Of(colour.hit), Of({0xFF, 0xE0, 0x80}), Smoothstep(-0.1f, 0.2f, dy));
                if (!slit) out = Mix(out, sunColour, sun);
                out = Mix(out, Of(colour.hit), 0.35f * std::exp(-std::hypot(dx, dy) / 0.12f));
                break;
            }
            case SkyStyle::Stars:
                break;
        }
        out.a = 1;
        return out;
    });
    // The draws below come from one stream, so adding, dropping or moving one changes the stars
    // after it.
    Rng rng(seed ^ 0x57A25);
    const int stars = style == SkyStyle::Clouds ? 60 : 420;
    for (int i = 0; i < stars; ++i) {
        float x = static_cast<float>(rng.Unit()) * c.width();
        // The product of two draws leans towards 0, which crowds the stars near the zenith. They
        // stop at 0.45 * 512 = 230, clear of the horizon at row 256.
        float y = static_cast<float>(rng.Unit() * rng.Unit()) * c.height() * 0.45f;
        float size = 0.4f + 1.2f * static_cast<float>(rng.Unit() * rng.Unit());
        Rgba light = Mix(kWhite, Of(colour.hit), static_cast<float>(rng.Unit()) * 0.5f);
        light.a = 0.5f + 0.5f * static_cast<float>(rng.Unit());
        // A star is painted in a box of 4 pixels each way, clipped to the canvas. The widest has
        // size 1.6, and its light at 4 pixels is exp(-6.25), about 0.002, so the cut does not
        // show.
        const int x0 = std::max(0, static_cast<int>(x) - 4),
                  x1 = std::min(c.width() - 1, static_cast<int>(x) + 4);
        const int y0 = std::max(0, static_cast<int>(y) - 4),
                  y1 = std::min(c.height() - 1, static_cast<int>(y) + 4);
        for (int py = y0; py <= y1; ++py) {
            for (int px = x0; px <= x1; ++px) {
                float d = std::hypot(px + 0.5f - x, py + 0.5f - y);
                float k = light.a * std::exp(-d * d / (size * size));
                Rgba& p = c.At(px, py);
                p = Mix(p, Rgba{light.r, light.g, light.b, 1}, std::min(1.0f, k));
            }
        }
    }
    return c;
}

// ---- buildings ------------------------------------------------------------

// A facade of window rows; some windows are lit in the level's colours, which
// the building's material tints.
Canvas Facade(uint64_t seed) {
    Canvas c(256, 512);
    Rng rng(seed);
    const int columns = 6, rows = 12;
    std::vector<float> lit(static_cast<size_t>(columns) * rows);
    // One value for each window, drawn before shading so that all its pixels agree. 0 means dark;
    // lit windows lie between 0.5 and 1.
    for (float& window : lit)
        window = rng.Chance(0.45) ? 0.5f + 0.5f * static_cast<float>(rng.Unit()) : 0.0f;
    const Noise grain(seed ^ 0xFACE, 16);
    c.Shade([&](float u, float v, Rgba) {
        // The min keeps u = 1 in the last column instead of one past it.
        int column = std::min(columns - 1, static_cast<int>(u * columns));
        int row = std::min(rows - 1, static_cast<int>(v * rows));
        float fu = u * columns - column, fv = v * rows - row;
        bool window = fu > 0.2f && fu < 0.8f && fv > 0.25f && fv < 0.75f;
        float shade = 0.10f + 0.06f * grain.At(u, v);
        Rgba out{shade, shade, shade * 1.2f, 1};
        if (window) {
            float light = lit[static_cast<size_t>(row) * columns + column];
            out = light > 0
                      ? Rgba{0.55f + 0.45f * light, 0.55f + 0.45f * light, 0.6f + 0.4f * light, 1}
                      : Rgba{0.05f, 0.06f, 0.09f, 1};
        }
        // Edge strips up both sides.
        if (u < 0.03f || u > 0.97f) out = kWhite;
        return out;
    });
    return c;
}

// ---- HUD ------------------------------------------------------------------
// One neon style: white shapes with a soft outer glow, so that an image's
// colour tints them; the glow keeps them readable over any sky.

using Sdf = std::function<float(float, float)>;

// The glow is laid first so that the fill covers its inner part.
Canvas NeonSprite(int width, int height, const Sdf& shape, float glow, Rgba fill = kWhite) {
    Canvas c(width, height);
    c.Glow(shape, Rgba{1, 1, 1, 0.55f}, glow);
    c.FillShape(shape, fill);
    return c;
}

float HeartSdf(float x, float y) {
    // Two circles over a rotated square, in a unit box (y down).
    y = -y + 0.15f;
    // After the flip y points up. The lobes sit at x = -0.32 and 0.32, and the diamond centred
    // 0.33 below them gives the tip; min joins all three.
    float left = CircleSdf(x + 0.32f, y - 0.18f, 0.38f);
    float right = CircleSdf(x - 0.32f, y - 0.18f, 0.38f);
    float tip = DiamondSdf(x, y + 0.15f, 0.68f);
    return std::min({left, right, tip});
}

float StarSdf(float x, float y) {
    float angle = std::atan2(x, -y), r = std::hypot(x, y);
    // Folds the angle into one of five equal sectors, giving an offset from -pi/5 to pi/5. Adding
    // 2 * pi keeps fmod's input positive, since atan2 goes down to -pi.
    float sector = std::fmod(angle + 2 * kPi + kPi / 5, 2 * kPi / 5) - kPi / 5;
    float edge = 0.5f / std::cos(sector) * (0.55f + 0.45f * std::fabs(sector) / (kPi / 5));
    return r - edge * 1.2f;
}

// Turns a unit-box shape into a square sprite. An inset below 1 leaves a margin for the glow: size
// 64 with 0.8 gives a scale of 25.6 pixels and a glow of 3.84. Multiplying by scale turns the
// distance back into pixels.
Canvas Icon(int size, float (*shape)(float, float), float inset) {
    const float half = size * 0.5f, scale = half * inset;
    return NeonSprite(
        size, size,
        [=](float px, float py) { return shape((px - half) / scale, (py - half) / scale) * scale; },
        size * 0.06f);
}

Canvas Pill(int width, int height, bool hollow) {
    const float hw = width * 0.5f, hh = height * 0.5f, inset = height * 0.16f;
    Sdf outline = [=](float px, float py) {
        // The corner radius equals the half height, so both ends are full half circles.
        float d = BoxSdf(px - hw, py - hh, hw - inset, hh - inset, hh - inset);
        // Turns the solid into a 6-pixel line, covering d from -6 to 0.
        return hollow ? std::fabs(d + 3) - 3 : d;
    };
    Canvas c = NeonSprite(width, height, outline, height * 0.08f);
    if (hollow) {
        // A faint filling that starts 6 pixels in, where the line ends.
        c.FillShape(
            [=](float px, float py) {
                return BoxSdf(px - hw, py - hh, hw - inset - 6, hh - inset - 6, hh - inset - 6);
            },
            Rgba{1, 1, 1, 0.22f});
    }
    return c;
}

// A round button's ring; the button's own label sits inside it.
Canvas RoundButton() {
    // The line is 8 pixels wide, from radius 46 to 54, which leaves 10 pixels to the canvas edge
    // for the glow.
    const float half = 64;
    return NeonSprite(
        128, 128,
        [=](float px, float py) { return std::fabs(CircleSdf(px - half, py - half, 50)) - 4; }, 6);
}

Canvas Warning() {
    Canvas c = Pill(512, 128, true);
    const float cx = 64, cy = 64;
    // max keeps what lies inside every edge: a flat top 30 pixels above the centre and slanted
    // sides meeting 44 pixels below it.
    auto triangle = [=](float px, float py) {
        float x = (px - cx) / 40, y = (py - cy) / 40;
        float d = std::max({-(y + 0.0f) - 0.75f, y * 0.5f + std::fabs(x) * 0.866f - 0.55f});
        return d * 40;
    };
    c.FillShape(triangle, kWhite);
    c.FillShape([=](float px, float py) { return BoxSdf(px - cx, py - cy + 2, 4, 14, 2); }, kInk);
    c.FillShape([=](float px, float py) { return CircleSdf(px - cx, py - cy - 22, 4.5f); }, kInk);
    return c;
}

Canvas ProgressBar(bool fill) {
    Canvas c(512, 32);
    const float hw = 256, hh = 16;
    // Back and fill share this shape, 500 by 16 pixels with round ends, so one lies exactly over
    // the other.
    Sdf bar = [=](float px, float py) { return BoxSdf(px - hw, py - hh, hw - 6, hh - 8, hh - 8); };
    c.Glow(bar, Rgba{1, 1, 1, fill ? 0.6f : 0.25f}, 3);
    c.FillShape(bar, fill ? kWhite : Rgba{1, 1, 1, 0.35f});
    if (!fill)
        c.FillShape([=](float px, float py) { return std::fabs(bar(px, py) + 1.5f) - 1.5f; },
                    kWhite);
    return c;
}

std::vector<ArtJob> LevelJobs() {
    std::vector<ArtJob> jobs;
    const auto& palette = Palette();
    const SkyStyle skies[4] = {SkyStyle::Stars, SkyStyle::Sunset, SkyStyle::Clouds,
                               SkyStyle::Nebula};
    for (int i = 0; i < 4; ++i) {
        // Jobs hold a reference to this palette entry, so the array Palette returns must outlive
        // them; the seed and sky style are copied.
        const LevelColour& colour = palette[i];
        const std::string n = std::to_string(i);
        const uint64_t seed = 0x7E3A0000ull + static_cast<uint64_t>(i) * 131;
        jobs.push_back(
            {"Textures/Level/Road" + n + ".png", [&colour, seed] { return Road(colour, seed); }});
        jobs.push_back({"Textures/Level/Tunnel" + n + ".png",
                        [&colour, seed] { return Tunnel(colour, seed + 1); }});
        jobs.push_back(
            {"Textures/Level/Note" + n + ".png", [&colour] { return NoteFace(colour); }});
        jobs.push_back({"Textures/Level/Gate" + n + ".png", [&colour] { return Gate(colour); }});
        jobs.push_back({"Textures/Level/Hit" + n + ".png", [&colour] { return Burst(colour); }});
        jobs.push_back({"Textures/Level/HitRing" + n + ".png", [&colour] { return Ring(colour); }});
        jobs.push_back({"Textures/Level/Sweep" + n + ".png", [&colour] { return Sweep(colour); }});
        jobs.push_back({"Textures/Sky/Sky" + n + ".png", [&colour, style = skies[i], seed] {
                            return Sky(colour, style, seed + 2);
                        }});
    }
    jobs.push_back({"Textures/Level/Coin.png", Coin});
    jobs.push_back({"Textures/Level/Trap.png", Trap});
    jobs.push_back({"Textures/Level/SpeedLine.png", SpeedLine});
    // i is captured by value, because the job runs after this loop has ended.
    for (int i = 0; i < 3; ++i)
        jobs.push_back({"Textures/Building/Facade" + std::to_string(i) + ".png",
                        [i] { return Facade(0xB111D + static_cast<uint64_t>(i) * 977); }});
    return jobs;
}

// The screen-edge flash of damage and colour changes: clear in the middle, so
// the road stays readable while it shows.
Canvas Vignette() {
    Canvas c(256, 256);
    c.Shade([](float u, float v, Rgba) {
        float x = u * 2 - 1, y = v * 2 - 1;
        // A fourth-power distance gives a square with rounded corners: 1 at the middle of each
        // side and about 1.19 in the corners. Below 0.62 the alpha is 0.
        float edge = std::pow(std::pow(std::fabs(x), 4.0f) + std::pow(std::fabs(y), 4.0f), 0.25f);
        return Rgba{1, 1, 1, Smoothstep(0.62f, 1.0f, edge)};
    });
    return c;
}

std::vector<ArtJob> HudJobs() {
    // Must capture nothing, since Icon takes a plain function pointer.
    auto ringCoin = [](float x, float y) { return std::fabs(CircleSdf(x, y, 0.7f)) - 0.16f; };
    return {
        {"Sprite/HUD/Heart.png", [] { return Icon(64, HeartSdf, 0.8f); }},
        {"Sprite/HUD/Star.png", [] { return Icon(64, StarSdf, 0.75f); }},
        {"Sprite/HUD/Coin.png", [=] { return Icon(64, ringCoin, 0.8f); }},
        {"Sprite/HUD/Badge.png", [] { return Pill(256, 128, true); }},
        {"Sprite/HUD/Plate.png", [] { return Pill(512, 128, false); }},
        {"Sprite/HUD/ProgressBack.png", [] { return ProgressBar(false); }},
        {"Sprite/HUD/ProgressFill.png", [] { return ProgressBar(true); }},
        {"Sprite/HUD/RoundButton.png", RoundButton},
        {"Sprite/HUD/Warning.png", Warning},
        {"Sprite/HUD/Vignette.png", Vignette},
    };
}

}  // namespace

// Distance to a cue in a unit box with y down: negative inside, in the same units as x and y.
// Callers divide pixels by their radius and multiply the result back.
float CueSdf(Cue cue, float x, float y) {
    switch (cue) {
        case Cue::Ring:
            // A band 0.2 either side of radius 0.62, so from 0.42 to 0.82.
            return std::fabs(CircleSdf(x, y, 0.62f)) - 0.2f;
        case Cue::Diamond:
            return DiamondSdf(x, y, 0.9f);
        case Cue::Bar:
            return BoxSdf(x, y, 0.9f, 0.3f, 0.08f);
        case Cue::Chevron: {
            // Points ahead (up the texture): two strokes meeting at the top.
            float left = SegmentSdf(x, y, -0.75f, 0.45f, 0.0f, -0.3f);
            float right = SegmentSdf(x, y, 0.75f, 0.45f, 0.0f, -0.3f);
            // The nearer stroke wins, and 0.2 is the half-width, which also rounds the ends.
            return std::min(left, right) - 0.2f;
        }
    }
    // Reached only by a value outside the four cues; a positive distance everywhere counts as
    // outside the shape.
    return 1.0f;
}

std::vector<ArtJob> TextureJobs() {
    std::vector<ArtJob> jobs = LevelJobs();
    // The temporary list lives until the loop ends, so its jobs can be moved out.
    for (ArtJob& job : HudJobs()) jobs.push_back(std::move(job));
    return jobs;
}

}  // namespace tempolane::content

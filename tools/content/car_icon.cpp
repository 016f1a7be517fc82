/*
 * Renders a car to an icon in software, without a graphics device. DrawCarIcon projects the
 * vertices along a fixed view without perspective, once to find the car's extent and again to draw
 * it. Raster fills the triangles at twice the icon's size and keeps the nearest surface for each
 * pixel, with one colour per triangle from Lit. The large image is then averaged down, which
 * smooths the edges and gives them partial alpha.
 */
#include "car_icon.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tempolane::content {
namespace {

struct View {
    V3 right, up, forward;
};

// Seen from the front left and above (the car's nose points along -z).
View ThreeQuarter() {
    // Right is perpendicular to forward, and both have length 1, so their cross product needs no
    // normalising. Forward must not point straight up or down, or the first cross product would be
    // zero.
    const V3 forward = Normalised({0.75f, -0.5f, 0.95f});
    const V3 right = Normalised(Cross({0, 1, 0}, forward));
    return {right, Cross(forward, right), forward};
}

struct Projected {
    float x, y, depth;
};

// Depth starts at the largest float so that the first surface on a pixel is accepted, and colour
// starts transparent so that pixels nobody covers add nothing to the average.
struct Raster {
    int size;
    std::vector<float> depth;
    std::vector<Rgba> colour;
    explicit Raster(int s)
        : size(s),
          depth(static_cast<size_t>(s) * s, std::numeric_limits<float>::max()),
          colour(static_cast<size_t>(s) * s, Rgba{0, 0, 0, 0}) {}

    void Triangle(const Projected& a, const Projected& b, const Projected& c, Rgba shade) {
        // Twice the signed area. The weights below are divided by it, so its sign cancels and
        // triangles of either winding are drawn; hidden faces are left to the depth test.
        // Near-zero areas are skipped before that division.
        const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (std::fabs(area) < 1e-8f) return;
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
        const int x1 = std::min(size - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
        const int y1 = std::min(size - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const float px = x + 0.5f, py = y + 0.5f;
                // The weights say how near the pixel centre is to each corner. For corners (0,0),
                // (4,0) and (0,4) the area is 16, and the centre (0.5,0.5) gets 0.75, 0.125 and
                // 0.125. A negative weight means it lies outside.
                float w0 = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
                float w1 = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
                float w2 = 1 - w0 - w1;
                if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                const float z = w0 * a.depth + w1 * b.depth + w2 * c.depth;
                const size_t i = static_cast<size_t>(y) * size + x;
                // Smaller depth is nearer. On a tie the earlier triangle stays, so the order of
                // parts decides between surfaces at equal depth.
                if (z >= depth[i]) continue;
                depth[i] = z;
                colour[i] = shade;
            }
        }
    }
};

Rgba Lit(const ModelPart& part, V3 normal, const View& view) {
    Rgba base = Of(part.colour);
    // Glowing parts skip the lighting and are only lightened towards white, so they look the same
    // from every side.
    if (part.glows) return Mix(base, Rgba{1, 1, 1, 1}, 0.3f);
    const V3 light = Normalised({-0.4f, 1.0f, -0.6f});
    float diffuse = std::max(0.0f, Dot(normal, light));
    float rim = std::pow(1 - std::fabs(Dot(normal, view.forward)), 3.0f);
    float top = std::max(0.0f, normal.y);
    // A face turned from the light keeps 0.32 of its colour and one facing it gets all of it; a
    // flat roof gets about 0.87. The rim term grows as a face turns edge-on to the view, which
    // picks out the outline.
    Rgba out = Scale(base, 0.32f + 0.68f * diffuse);
    out = Mix(out, Rgba{0.85f, 0.95f, 1, 1}, 0.18f * top + 0.35f * rim);
    out.a = 1;
    return out;
}

}  // namespace

Canvas DrawCarIcon(const CarModel& car, int size) {
    const int supersample = 2, big = size * supersample;
    const View view = ThreeQuarter();
    auto project = [&](V3 p) {
        // Image rows grow downwards, hence the minus sign on the up axis.
        return Projected{Dot(p, view.right), -Dot(p, view.up), Dot(p, view.forward)};
    };
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const ModelPart& part : car.parts) {
        for (V3 p : part.mesh.positions) {
            Projected q = project(p + part.at);
            minX = std::min(minX, q.x), maxX = std::max(maxX, q.x);
            minY = std::min(minY, q.y), maxY = std::max(maxY, q.y);
        }
    }
    // The same scale for every car, so that a bigger car looks bigger.
    const float scale = big * 0.94f / 4.6f;
    // The extent serves only to centre the car, never to scale it. For a size of 256, big is 512
    // and one model unit takes about 104.6 pixels. A car wider than about 4.9 units in this view
    // would be cut off at the borders.
    const float cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    auto toScreen = [&](V3 p) {
        Projected q = project(p);
        return Projected{(q.x - cx) * scale + big / 2.0f, (q.y - cy) * scale + big / 2.0f, q.depth};
    };
    Raster raster(big);
    for (const ModelPart& part : car.parts) {
        const MeshData& mesh = part.mesh;
        // The first corner's normal shades the whole triangle, which gives flat faces.
        for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
            const uint32_t i = mesh.indices[t], j = mesh.indices[t + 1], k = mesh.indices[t + 2];
            raster.Triangle(toScreen(mesh.positions[i] + part.at),
                            toScreen(mesh.positions[j] + part.at),
                            toScreen(mesh.positions[k] + part.at), Lit(part, mesh.normals[i], view));
        }
    }
    Canvas icon(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            Rgba sum{0, 0, 0, 0};
            for (int sy = 0; sy < supersample; ++sy) {
                for (int sx = 0; sx < supersample; ++sx) {
                    const Rgba& s = raster.colour[static_cast<size_t>(y * supersample + sy) * big +
                                                  x * supersample + sx];
                    sum = {sum.r + s.r * s.a, sum.g + s.g * s.a, sum.b + s.b * s.a, sum.a + s.a};
                }
            }
            // Colours were summed weighted by alpha, so dividing by the alpha sum keeps empty
            // samples from darkening the edge: two covered samples of four give their own average
            // colour at alpha 0.5. The 4 is supersample squared and must change with it. Pixels
            // with no coverage stay transparent and avoid a division by zero.
            if (sum.a > 0) icon.At(x, y) = {sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, sum.a / 4};
        }
    }
    return icon;
}

}  // namespace tempolane::content

/*
 * Builds flat-shaded solids and writes them out as JSON. Each shape is broken into AddQuad calls,
 * which append four corners of their own, one shared normal, four uvs and six indices, so
 * positions, normals and uvs stay the same length. The shape builders pass an outward direction,
 * and AddQuad picks the winding from it. Append joins finished meshes, and MeshJson prints the
 * arrays.
 */
#include "mesh_builder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace tempolane::content {

V3 operator+(V3 a, V3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V3 operator-(V3 a, V3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V3 operator*(V3 a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
V3 Cross(V3 a, V3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(V3 a, V3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
V3 Normalised(V3 a) {
    float length = std::sqrt(Dot(a, a));
    // A zero vector has no direction, so straight up is returned in place of a division by zero.
    return length > 0 ? a * (1.0f / length) : V3{0, 1, 0};
}

void MeshData::AddQuad(V3 a, V3 b, V3 c, V3 d, V3 outward) {
    V3 normal = Cross(b - a, c - a);
    // When a, b and c lie on a line the first cross product vanishes, so the other triangle a-c-d
    // gives the normal. The test is on squared length, so 1e-12 means a cross product shorter than
    // 1e-6.
    if (Dot(normal, normal) < 1e-12f) normal = Cross(c - a, d - a);
    if (Dot(normal, normal) < 1e-12f) return;  // a quad folded to nothing
    // Facing the wrong way: wind the triangles the other way round, and keep
    // each corner's uv, so a texture is never turned by the flip.
    const bool flip = Dot(normal, outward) < 0;
    normal = Normalised(flip ? normal * -1.0f : normal);
    const auto first = static_cast<uint32_t>(positions.size());
    const V3 corners[4] = {a, b, c, d};
    // a-b is the bottom edge: texture rows run top to bottom, so v = 0 is the top.
    const std::array<float, 2> uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        positions.push_back(corners[i]);
        normals.push_back(normal);
        uvs.push_back(uv[i]);
    }
    // Swapping the last two indices of each triangle reverses its winding. With first = 8 the
    // flipped quad is 8,10,9 and 8,11,10 in place of 8,9,10 and 8,10,11.
    if (flip) {
        indices.insert(indices.end(), {first, first + 2, first + 1, first, first + 3, first + 2});
    } else {
        indices.insert(indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }
}

void MeshData::AddBox(V3 centre, V3 size) {
    AddTaperedBox({centre.x, centre.y - size.y / 2, centre.z}, size, 1.0f);
}

void MeshData::AddTaperedBox(V3 base, V3 size, float topScale) {
    const float hx = size.x / 2, hz = size.z / 2, tx = hx * topScale, tz = hz * topScale;
    const float y0 = base.y, y1 = base.y + size.y;
    // y comes in as an absolute height, so base.y is taken off before base is added: with base.y =
    // 2 and a height of 3, y1 is 5 and the corner lands at 5, not 7.
    auto at = [&](float x, float y, float z) { return base + V3{x, y - base.y, z}; };
    // Corners go round from (-x, -z), so side i lies between corners i and i + 1, and out[i] must
    // keep the same order.
    V3 b[4] = {at(-hx, y0, -hz), at(hx, y0, -hz), at(hx, y0, hz), at(-hx, y0, hz)};
    V3 t[4] = {at(-tx, y1, -tz), at(tx, y1, -tz), at(tx, y1, tz), at(-tx, y1, tz)};
    const V3 out[4] = {{0, 0, -1}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        int j = (i + 1) % 4;
        AddQuad(b[i], b[j], t[j], t[i], out[i]);
    }
    AddQuad(t[0], t[1], t[2], t[3], {0, 1, 0});
    AddQuad(b[0], b[1], b[2], b[3], {0, -1, 0});
}

void MeshData::AddWheel(V3 centre, float radius, float width, int segments) {
    const float pi = 3.14159265f;
    // Angle 0 is the top of the wheel. i may equal segments, which comes back round to the first
    // point and closes the tread.
    auto rim = [&](int i, float side) {
        float angle = 2 * pi * static_cast<float>(i) / segments;
        return centre + V3{side * width / 2, std::cos(angle) * radius, std::sin(angle) * radius};
    };
    for (int i = 0; i < segments; ++i) {
        V3 a = rim(i, -1), b = rim(i + 1, -1), c = rim(i + 1, 1), d = rim(i, 1);
        // a and c are opposite corners, so their x offsets cancel and mid points straight out from
        // the axle.
        V3 mid = (a + c) * 0.5f - centre;
        AddQuad(a, b, c, d, {0, mid.y, mid.z});
        // Caps as thin wedges, so every face stays flat.
        AddQuad(centre + V3{-width / 2, 0, 0}, a, b, b, {-1, 0, 0});
        // Repeating c leaves the wedge's second triangle empty, yet its indices are still stored
        // and triangleCount includes them.
        AddQuad(centre + V3{width / 2, 0, 0}, d, c, c, {1, 0, 0});
    }
}

void MeshData::AddExtrusion(const std::vector<Station>& stations) {
    auto corners = [](const Station& s) {
        return std::array<V3, 4>{V3{-s.bottomHalf, s.bottom, s.z}, V3{s.bottomHalf, s.bottom, s.z},
                                 V3{s.topHalf, s.top, s.z}, V3{-s.topHalf, s.top, s.z}};
    };
    for (size_t i = 0; i + 1 < stations.size(); ++i) {
        auto a = corners(stations[i]), b = corners(stations[i + 1]);
        // If the sections narrow by different amounts at top and bottom, the four corners are not
        // in one plane and the normal is that of the first triangle.
        AddQuad(a[1], b[1], b[2], a[2], {1, 0, 0});
        AddQuad(a[0], b[0], b[3], a[3], {-1, 0, 0});
        AddQuad(a[3], a[2], b[2], b[3], {0, 1, 0});
        AddQuad(a[0], a[1], b[1], b[0], {0, -1, 0});
    }
    // front() and back() need at least one station in the list.
    auto front = corners(stations.front()), back = corners(stations.back());
    const float direction = stations.back().z > stations.front().z ? 1.0f : -1.0f;
    AddQuad(front[0], front[1], front[2], front[3], {0, 0, -direction});
    AddQuad(back[0], back[1], back[2], back[3], {0, 0, direction});
}

void MeshData::AddRoundedExtrusion(const std::vector<Station>& stations, float waist) {
    constexpr int kSteps = 3;  // facets of each rounded shoulder
    const float pi = 3.14159265f;
    // The section as a convex loop, counter-clockwise seen from +z.
    auto loop = [&](const Station& s) {
        const float wide = std::max(s.bottomHalf, s.topHalf);
        const float waistY = s.bottom + (s.top - s.bottom) * waist;
        std::vector<V3> points{{-s.bottomHalf, s.bottom, s.z}, {s.bottomHalf, s.bottom, s.z}};
        // A quarter ellipse from (wide, waistY) at k = 0 to (topHalf, top) at k = kSteps; the <=
        // keeps both ends, giving four points a side and ten in the loop.
        for (int k = 0; k <= kSteps; ++k) {
            const float a = pi / 2 * static_cast<float>(k) / kSteps;
            points.push_back({s.topHalf + (wide - s.topHalf) * std::cos(a),
                              waistY + (s.top - waistY) * std::sin(a), s.z});
        }
        for (int k = kSteps; k >= 0; --k) {
            const float a = pi / 2 * static_cast<float>(k) / kSteps;
            points.push_back({-(s.topHalf + (wide - s.topHalf) * std::cos(a)),
                              waistY + (s.top - waistY) * std::sin(a), s.z});
        }
        return points;
    };
    for (size_t i = 0; i + 1 < stations.size(); ++i) {
        const std::vector<V3> a = loop(stations[i]), b = loop(stations[i + 1]);
        for (size_t j = 0; j < a.size(); ++j) {
            const size_t k = (j + 1) % a.size();
            const V3 mid = (a[j] + a[k]) * 0.5f;
            const V3 centre{0, (stations[i].bottom + stations[i].top) / 2, mid.z};
            AddQuad(a[j], b[j], b[k], a[k], mid - centre);
        }
    }
    const float direction = stations.back().z > stations.front().z ? 1.0f : -1.0f;
    for (const auto& [station, facing] :
         {std::pair{stations.front(), -direction}, std::pair{stations.back(), direction}}) {
        const std::vector<V3> cap = loop(station);
        // A fan of flat wedges from the first corner (the loop is convex).
        for (size_t j = 1; j + 1 < cap.size(); ++j)
            AddQuad(cap[0], cap[j], cap[j + 1], cap[j + 1], {0, 0, facing});
    }
}

void MeshData::AddBeam(V3 a, V3 b, float thickness) {
    V3 along = Normalised(b - a);
    // Crossing with the y axis gives nothing for an upright beam, so beams steeper than 0.9 use x:
    // along = (0, 1, 0) then gives side = (0, 0, -1).
    V3 side = Normalised(Cross(along, std::fabs(along.y) > 0.9f ? V3{1, 0, 0} : V3{0, 1, 0}));
    V3 up = Normalised(Cross(side, along));
    const float h = thickness / 2;
    V3 ring[4] = {side * h + up * h, side * -h + up * h, side * -h + up * -h, side * h + up * -h};
    for (int i = 0; i < 4; ++i) {
        int j = (i + 1) % 4;
        V3 out = (ring[i] + ring[j]) * 0.5f;
        AddQuad(a + ring[i], a + ring[j], b + ring[j], b + ring[i], out);
    }
    AddQuad(a + ring[0], a + ring[1], a + ring[2], a + ring[3], along * -1.0f);
    AddQuad(b + ring[0], b + ring[1], b + ring[2], b + ring[3], along);
}

void MeshData::Append(const MeshData& other, V3 offset) {
    // Indices in other count from its own first vertex: with 24 vertices already here, its 3
    // becomes 27. other must not be this mesh, because the loops push into the vectors they would
    // be reading.
    const auto first = static_cast<uint32_t>(positions.size());
    for (V3 p : other.positions) positions.push_back(p + offset);
    normals.insert(normals.end(), other.normals.begin(), other.normals.end());
    uvs.insert(uvs.end(), other.uvs.begin(), other.uvs.end());
    for (uint32_t i : other.indices) indices.push_back(first + i);
}

V3 MeshData::Min() const {
    // An empty mesh gives back these start values, so Min is then above Max.
    V3 low{1e9f, 1e9f, 1e9f};
    for (V3 p : positions) low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    return low;
}

V3 MeshData::Max() const {
    V3 high{-1e9f, -1e9f, -1e9f};
    for (V3 p : positions)
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    return high;
}

namespace {

void Number(std::string& out, float value) {
    char text[32];
    // Four decimals, and no "-0" so the bytes never depend on a rounding sign.
    float rounded = std::round(value * 10000.0f) / 10000.0f;
    if (rounded == 0.0f) rounded = 0.0f;
    std::snprintf(text, sizeof text, "%.4f", static_cast<double>(rounded));
    // Trailing zeros go first, then a bare point: 0.5 prints as 0.5000 and becomes 0.5, and 10
    // prints as 10.0000 and becomes 10, since the point stops the loop before the whole part.
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    out += s;
}

// each(i) appends the text of element i and may write several numbers; Array only puts commas
// between elements. last leaves out the comma after the bracket, which JSON forbids before a
// closing brace.
template <class Each>
void Array(std::string& out, const char* name, size_t count, Each each, bool last = false) {
    out += "  \"";
    out += name;
    out += "\": [";
    for (size_t i = 0; i < count; ++i) {
        if (i) out += ',';
        each(i);
    }
    out += last ? "]\n" : "],\n";
}

}  // namespace

std::string MeshJson(const MeshData& mesh) {
    std::string out = "{\n";
    auto vectors = [&](const char* name, const std::vector<V3>& values) {
        Array(out, name, values.size(), [&](size_t i) {
            Number(out, values[i].x);
            out += ',';
            Number(out, values[i].y);
            out += ',';
            Number(out, values[i].z);
        });
    };
    vectors("positions", mesh.positions);
    vectors("normals", mesh.normals);
    Array(out, "uvs", mesh.uvs.size(), [&](size_t i) {
        Number(out, mesh.uvs[i][0]);
        out += ',';
        Number(out, mesh.uvs[i][1]);
    });
    Array(
        out, "indices", mesh.indices.size(),
        [&](size_t i) { out += std::to_string(mesh.indices[i]); }, true);
    out += "}\n";
    return out;
}

}  // namespace tempolane::content

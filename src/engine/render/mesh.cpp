/*
 * Builds meshes from primitive shapes, mesh files and template JSON, and checks and measures them.
 * The primitives append vertices with AddVertex and then join them by index with AddQuad and
 * AddTriangle, which read the stored positions and normals, so vertices must be added before their
 * triangles. FromJson chooses between a bare primitive name, a file fetched through the caller's
 * loader, and a primitive with its own size and segments. ParseFile keeps the winding it is given
 * and accepts the arrays only if IsValid agrees and there is at least one index.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

#include "engine/json/fields.h"
#include "engine/log/log.h"

namespace engine {
namespace {

// Grows the three attribute arrays together, which keeps them the equal lengths that IsValid
// demands, and returns the new vertex's index.
uint32_t AddVertex(Mesh& mesh, Vec3 position, Vec3 normal, Vec2 uv) {
    mesh.positions.push_back(position);
    mesh.normals.push_back(normal);
    mesh.uvs.push_back(uv);
    return static_cast<uint32_t>(mesh.positions.size() - 1);
}

// Orders the corners so that the triangle faces the way its normals point,
// which keeps every primitive's winding right whatever order it lists corners in.
void AddTriangle(Mesh& mesh, uint32_t a, uint32_t b, uint32_t c) {
    const auto& p = mesh.positions;
    Vec3 normal = mesh.normals[a] + mesh.normals[b] + mesh.normals[c];
    // A negative dot product means the corners run the wrong way for their normals, and swapping
    // two of them reverses the cross product. Corners (0,0,0), (1,0,0), (0,1,0) with normals along
    // -z give a cross product of +z and a dot of -3, so they are stored as a, c, b.
    if (glm::dot(glm::cross(p[b] - p[a], p[c] - p[a]), normal) < 0.0f) std::swap(b, c);
    mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

// Corners in order around the quad: a-b-c-d.
void AddQuad(Mesh& mesh, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    // Both triangles share the a-c diagonal, so corners listed out of order would overlap instead
    // of filling the quad.
    AddTriangle(mesh, a, b, c);
    AddTriangle(mesh, a, c, d);
}

// Raises a low count to the fewest the shape can have; Plane and Cylinder divide by these counts,
// so zero must not get through.
int AtLeast(int value, int least, std::string_view what) {
    if (value >= least) return value;
    Log::Warning("Mesh: " + std::string(what) + " " + std::to_string(value) +
                 " is too few; using " + std::to_string(least));
    return least;
}

// Numbers of a JSON array, or nothing when it is not an array of numbers.
std::vector<float> Numbers(const Json& value) {
    // A bare number counts as a list of one, so "segments": 24 means the same as [24].
    if (auto number = ReadFloat(value)) return {*number};
    std::vector<float> out;
    if (!value.is_array()) return out;
    for (const Json& item : value) {
        std::optional<float> number = ReadFloat(item);
        // One bad item discards the whole list, so the caller falls back to its defaults rather
        // than using numbers that have moved to the wrong place.
        if (!number) return {};
        out.push_back(*number);
    }
    return out;
}

// Lets a short list set just its leading entries: a cube of size [2] comes out 2 by 1 by 1.
float At(const std::vector<float>& values, size_t index, float fallback) {
    return index < values.size() ? values[index] : fallback;
}

// Content may ask for any count; past this many a mesh is a mistake, not a shape.
constexpr float kMostSegments = 1024;

int Count(const std::vector<float>& values, size_t index, float fallback) {
    float value = At(values, index, fallback);
    // Written as a negated <= so that NaN, which fails every comparison, is caught as well.
    if (!(value <= kMostSegments)) {
        std::ostringstream text;
        text << "Mesh: " << value << " segments is too many; using " << kMostSegments;
        Log::Warning(text.str());
        value = kMostSegments;
    }
    // The lower bound keeps a huge negative value within int's range, outside which the cast is
    // undefined. A count of -5000 becomes -1024 here, and AtLeast then raises it to the shape's
    // minimum. Fractions are cut, so 2.9 gives 2.
    return static_cast<int>(std::max(value, -kMostSegments));
}

// A flat array of numbers `width` at a time into `out`; false when it is not one.
template <class T, size_t width>
bool ReadTuples(const Json& mesh, const char* field, std::vector<T>& out) {
    auto it = mesh.find(field);
    if (it == mesh.end() || !it->is_array() || it->size() % width != 0) return false;
    out.reserve(it->size() / width);
    for (size_t i = 0; i < it->size(); i += width) {
        T value{};
        for (size_t k = 0; k < width; ++k) {
            const Json& number = (*it)[i + k];
            // `out` may be partly filled by now; ParseFile drops the whole mesh on false, so the
            // partial data goes with it.
            if (!number.is_number()) return false;
            value[static_cast<int>(k)] = number.get<float>();
        }
        out.push_back(value);
    }
    return true;
}

}  // namespace

std::shared_ptr<Mesh> Mesh::ParseFile(std::string_view text, const std::string& name) {
    std::optional<Json> parsed = ParseJsonObject(text, name);
    if (!parsed) return nullptr;
    const Json& json = *parsed;
    auto mesh = std::make_shared<Mesh>();
    mesh->name = name;
    bool whole = ReadTuples<Vec3, 3>(json, "positions", mesh->positions) &&
                 ReadTuples<Vec3, 3>(json, "normals", mesh->normals) &&
                 ReadTuples<Vec2, 2>(json, "uvs", mesh->uvs);
    auto indices = whole ? json.find("indices") : json.end();
    whole = whole && indices != json.end() && indices->is_array();
    for (size_t i = 0; whole && i < indices->size(); ++i) {
        const Json& index = (*indices)[i];
        // Negative and fractional numbers are not unsigned in the JSON, and the range test comes
        // before the narrowing, so 4294967296 is refused rather than wrapping to vertex 0.
        whole = index.is_number_unsigned() && index.get<uint64_t>() <= UINT32_MAX;
        if (whole) mesh->indices.push_back(static_cast<uint32_t>(index.get<uint64_t>()));
    }
    // IsValid accepts a mesh with no indices, since zero is a multiple of three and all_of holds
    // for an empty range, so emptiness is tested separately.
    if (!whole || !mesh->IsValid() || mesh->indices.empty()) {
        Log::Warning("Mesh: " + name +
                     " is not a whole mesh file (positions, normals, uvs and indices that "
                     "name its vertices)");
        return nullptr;
    }
    return mesh;
}

float Mesh::BoundingRadius() const {
    // A negative radius marks the cache as never filled. After moving vertices without changing
    // their number, set boundingRadius_ negative to have it measured again.
    if (boundingRadius_ < 0.0f || boundedVertices_ != positions.size()) {
        float farthest = 0.0f;
        // Compares squared distances so that a single square root at the end is enough: a farthest
        // vertex at (3, 4, 0) gives 25, then 5.
        for (const Vec3& p : positions) farthest = std::max(farthest, glm::dot(p, p));
        boundingRadius_ = std::sqrt(farthest);
        boundedVertices_ = positions.size();
    }
    return boundingRadius_;
}

bool Mesh::IsValid() const {
    const size_t n = positions.size();
    if (normals.size() != n || uvs.size() != n || indices.size() % 3 != 0) return false;
    return std::all_of(indices.begin(), indices.end(), [n](uint32_t i) { return i < n; });
}

std::shared_ptr<Mesh> Mesh::Cube(Vec3 size) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "cube";
    const Vec3 half = size * 0.5f;
    const Vec3 axes[3] = {kRight, kUp, kForward};
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {1.0f, -1.0f}) {
            Vec3 normal = axes[axis] * sign;
            // The other two axes in cyclic order span the face: for axis 2 they are axes 0 and 1.
            // Each face gets four vertices of its own, 24 in all, because the normals differ where
            // faces meet.
            Vec3 u = axes[(axis + 1) % 3];
            Vec3 v = axes[(axis + 2) % 3];
            uint32_t first = 0;
            const Vec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (int i = 0; i < 4; ++i) {
                // Maps uv 0 and 1 to -1 and +1, giving a corner of a cube two units wide that
                // `half` then scales. With size (2, 4, 6), corner {1, 0} of the +x face is (1, 1,
                // -1) and lands at (1, 2, -3).
                Vec3 local = normal + u * (corners[i].x * 2 - 1) + v * (corners[i].y * 2 - 1);
                uint32_t index = AddVertex(*mesh, local * half, normal, corners[i]);
                if (i == 0) first = index;
            }
            AddQuad(*mesh, first, first + 1, first + 2, first + 3);
        }
    }
    return mesh;
}

std::shared_ptr<Mesh> Mesh::Quad(float width, float height) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "quad";
    const Vec3 back = -kForward;
    const float x = width * 0.5f, y = height * 0.5f;
    uint32_t a = AddVertex(*mesh, {-x, -y, 0}, back, {0, 0});
    uint32_t b = AddVertex(*mesh, {x, -y, 0}, back, {1, 0});
    uint32_t c = AddVertex(*mesh, {x, y, 0}, back, {1, 1});
    uint32_t d = AddVertex(*mesh, {-x, y, 0}, back, {0, 1});
    // With positive sizes this order has a cross product along +z, so AddTriangle swaps each
    // triangle to face -z.
    AddQuad(*mesh, a, b, c, d);
    return mesh;
}

std::shared_ptr<Mesh> Mesh::Plane(float width, float length, int columns, int rows) {
    columns = AtLeast(columns, 1, "plane columns");
    rows = AtLeast(rows, 1, "plane rows");
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "plane";
    for (int row = 0; row <= rows; ++row) {
        for (int column = 0; column <= columns; ++column) {
            Vec2 uv(static_cast<float>(column) / columns, static_cast<float>(row) / rows);
            AddVertex(*mesh, {(uv.x - 0.5f) * width, 0, (uv.y - 0.5f) * length}, kUp, uv);
        }
    }
    // A row has one more vertex than it has columns. With 2 columns the stride is 3, and the cell
    // at row 1, column 0 joins vertices 3, 4, 7 and 6.
    const auto stride = static_cast<uint32_t>(columns + 1);
    for (uint32_t row = 0; row < static_cast<uint32_t>(rows); ++row) {
        for (uint32_t column = 0; column < static_cast<uint32_t>(columns); ++column) {
            uint32_t a = row * stride + column;
            AddQuad(*mesh, a, a + 1, a + 1 + stride, a + stride);
        }
    }
    return mesh;
}

std::shared_ptr<Mesh> Mesh::Cylinder(float radius, float height, int segments) {
    segments = AtLeast(segments, 3, "cylinder segments");
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "cylinder";
    const float top = height * 0.5f;
    auto ring = [&](int i) {
        float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / segments;
        return Vec3(std::cos(angle), 0.0f, std::sin(angle));
    };
    // The side repeats its first column at the end, so the uv seam is clean.
    for (int i = 0; i <= segments; ++i) {
        float u = static_cast<float>(i) / segments;
        // Each column adds its bottom vertex at index 2i and its top at 2i + 1; the quads below
        // rely on that pairing.
        AddVertex(*mesh, ring(i) * radius + Vec3(0, -top, 0), ring(i), {u, 0});
        AddVertex(*mesh, ring(i) * radius + Vec3(0, top, 0), ring(i), {u, 1});
    }
    for (uint32_t i = 0; i < static_cast<uint32_t>(segments); ++i)
        AddQuad(*mesh, 2 * i, 2 * i + 1, 2 * i + 3, 2 * i + 2);
    for (float side : {1.0f, -1.0f}) {
        Vec3 normal = kUp * side;
        // The caps need vertices of their own because their normals point along y, not outwards
        // like the side's.
        uint32_t centre = AddVertex(*mesh, normal * top, normal, {0.5f, 0.5f});
        for (int i = 0; i < segments; ++i) {
            Vec3 r = ring(i);
            AddVertex(*mesh, r * radius + normal * top, normal,
                      {0.5f + 0.5f * r.x, 0.5f + 0.5f * r.z});
        }
        for (uint32_t i = 0; i < static_cast<uint32_t>(segments); ++i) {
            // A cap has no repeated column, so the last triangle wraps round: with 24 segments,
            // rim vertex 23 joins rim vertex 0.
            uint32_t next = (i + 1) % static_cast<uint32_t>(segments);
            AddTriangle(*mesh, centre, centre + 1 + i, centre + 1 + next);
        }
    }
    return mesh;
}

std::shared_ptr<Mesh> Mesh::Primitive(std::string_view name) {
    if (name == "cube") return Cube();
    if (name == "quad") return Quad();
    if (name == "plane") return Plane();
    if (name == "cylinder") return Cylinder();
    Log::Warning("Mesh: there is no primitive named '" + std::string(name) +
                 "'; use cube, quad, plane or cylinder");
    return nullptr;
}

std::shared_ptr<Mesh> Mesh::FromJson(const Json& value, std::string_view what,
                                     const MeshLoader& files) {
    if (auto name = ReadText(value)) return Primitive(*name);
    const Fields fields(value, std::string(what));
    // "file" is looked at first, so an object holding both "file" and "primitive" never falls back
    // to the primitive, even when loading fails.
    if (const Json* file = fields.Find("file")) {
        const std::string address = ReadText(*file).value_or("");
        std::shared_ptr<Mesh> mesh = files && !address.empty() ? files(address) : nullptr;
        if (!mesh) Log::Warning(std::string(what) + ": mesh file '" + address + "' not loaded");
        return mesh;
    }
    const Json* primitive = fields.Find("primitive");
    if (!primitive || !primitive->is_string()) {
        Log::Warning(std::string(what) +
                     ": a mesh is a primitive name or an object with a \"primitive\" name");
        return nullptr;
    }
    const std::string name = ReadText(*primitive).value_or("");
    // Stands in for an absent field, so Numbers returns an empty list and each At takes its
    // fallback.
    const Json none = Json::array();
    const Json* sizeField = fields.Find("size");
    const Json* segmentsField = fields.Find("segments");
    const std::vector<float> size = Numbers(sizeField ? *sizeField : none);
    const std::vector<float> segments = Numbers(segmentsField ? *segmentsField : none);
    // These fallbacks repeat the default arguments in mesh.h, which a bare primitive name uses;
    // change both together.
    if (name == "cube") return Cube({At(size, 0, 1), At(size, 1, 1), At(size, 2, 1)});
    if (name == "quad") return Quad(At(size, 0, 1), At(size, 1, 1));
    if (name == "plane") {
        // Rows fall back to the column count, so "segments": 20 gives a grid of 20 by 20.
        return Plane(At(size, 0, 10), At(size, 1, 10), Count(segments, 0, 10),
                     Count(segments, 1, At(segments, 0, 10)));
    }
    if (name == "cylinder") {
        return Cylinder(At(size, 0, 0.5f), At(size, 1, 2), Count(segments, 0, 24));
    }
    // The known names have returned by now, so this gives the warning and the null result for an
    // unknown one.
    return Primitive(name);
}

}  // namespace engine

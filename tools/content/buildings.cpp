/*
 * Models the buildings and road objects from boxes, beams and quads with fixed measurements. Each
 * building function fills two meshes, a body and a glow, so that the lit parts stay separate from
 * the solid ones. Heights grow along y from the ground at 0, and lit strips sit slightly outside
 * the body, as at the same depth the two surfaces would fight for the same pixels. BuildBuildings
 * and BuildRoadObjects return the finished models to the caller.
 */
#include <cmath>

#include "models.h"

namespace tempolane::content {
namespace {

// Lit edges: thin beams up the corners of a box and round its roof.
void EdgeFrame(MeshData& glow, V3 base, V3 size, float thickness) {
    // The base is the centre of the box's floor, not of the box: base y 60 with height 20 puts the
    // roof edges at 80. The corners run in order round the floor, so the next index, wrapping from
    // 3 to 0, is always a neighbour and no beam crosses the roof.
    const float hx = size.x / 2, hz = size.z / 2, top = base.y + size.y;
    const V3 corners[4] = {{-hx, 0, -hz}, {hx, 0, -hz}, {hx, 0, hz}, {-hx, 0, hz}};
    for (int i = 0; i < 4; ++i) {
        V3 a = base + corners[i], b = base + corners[(i + 1) % 4];
        glow.AddBeam(a, a + V3{0, size.y, 0}, thickness);
        glow.AddBeam({a.x, top, a.z}, {b.x, top, b.z}, thickness);
    }
}

BuildingModel Tower() {
    BuildingModel m{"Building1", {"Body", {}, {}, false, {}}, {"Glow", {}, {}, true, {}}, 0};
    // AddBox takes a centre and a full size, so the lower block spans y 0 to 60 and the upper one
    // 60 to 80. The frames are 0.2 wider than the blocks, which puts them 0.1 outside each side.
    m.body.mesh.AddBox({0, 30, 0}, {20, 60, 20});
    m.body.mesh.AddBox({0, 70, 0}, {13, 20, 13});
    EdgeFrame(m.glow.mesh, {0, 0, 0}, {20.2f, 60, 20.2f}, 0.7f);
    EdgeFrame(m.glow.mesh, {0, 60, 0}, {13.2f, 20, 13.2f}, 0.6f);
    m.glow.mesh.AddBeam({0, 80, 0}, {0, 96, 0}, 0.6f);
    return m;
}

BuildingModel Arch() {
    BuildingModel m{"Building2", {"Body", {}, {}, false, {}}, {"Glow", {}, {}, true, {}}, 1};
    // The legs cover x 10 to 18 on either side and reach y 36, where the crosspiece begins. The
    // two strips below it span the opening from -10 to 10, so moving the legs means changing the
    // strips as well.
    for (float side : {-1.0f, 1.0f}) m.body.mesh.AddBox({side * 14, 18, 0}, {8, 36, 10});
    m.body.mesh.AddBox({0, 40, 0}, {38, 8, 10});
    for (float y : {30.0f, 33.0f}) m.glow.mesh.AddBeam({-10, y, -5.2f}, {10, y, -5.2f}, 0.6f);
    EdgeFrame(m.glow.mesh, {0, 36, 0}, {38.2f, 8, 10.2f}, 0.6f);
    return m;
}

// A tapering lattice mast with cross braces and a lit tip.
BuildingModel Pylon() {
    BuildingModel m{"Building3", {"Body", {}, {}, false, {}}, {"Glow", {}, {}, true, {}}, 2};
    const float height = 90, foot = 9, head = 1.5f;
    // Gives corner i at fraction t of the height, with the half-width shrinking from 9 to 1.5: at
    // t 0.5 it is 5.25 at y 45. The corners go round the square, as the brace loop needs for
    // neighbours.
    auto corner = [&](int i, float t) {
        float r = foot + (head - foot) * t;
        float sx = (i == 0 || i == 3) ? -1.0f : 1.0f, sz = i < 2 ? -1.0f : 1.0f;
        return V3{sx * r, t * height, sz * r};
    };
    for (int i = 0; i < 4; ++i) m.body.mesh.AddBeam(corner(i, 0), corner(i, 1), 1.2f);
    // Each level adds one diagonal per face, from a corner at its foot to the next corner at its
    // top, and a lit ring at the top only. Neighbouring levels share a height, so rings do not
    // double up, and the ground has none.
    for (int level = 0; level < 6; ++level) {
        float t0 = level / 6.0f, t1 = (level + 1) / 6.0f;
        for (int i = 0; i < 4; ++i) {
            m.body.mesh.AddBeam(corner(i, t0), corner((i + 1) % 4, t1), 0.5f);
            m.glow.mesh.AddBeam(corner(i, t1), corner((i + 1) % 4, t1), 0.45f);
        }
    }
    m.glow.mesh.AddBox({0, height + 2, 0}, {3, 4, 3});
    return m;
}

// A billboard on two posts; the whole panel glows.
BuildingModel Sign() {
    BuildingModel m{"Building4", {"Body", {}, {}, false, {}}, {"Glow", {}, {}, true, {}}, 0};
    for (float side : {-1.0f, 1.0f}) m.body.mesh.AddBox({side * 10, 14, 0}, {2, 28, 2});
    // The board spans y 28 to 44 and so rests on the posts, which end at 28. Its front is at z
    // 0.3, and the glowing panel ends at 0.1, clear of it on the -z side.
    m.body.mesh.AddBox({0, 36, 0.8f}, {34, 16, 1});
    m.glow.mesh.AddBox({0, 36, -0.2f}, {31, 13, 0.6f});
    return m;
}

// Stacked blocks, each narrower, and a needle.
BuildingModel Spire() {
    BuildingModel m{"Building5", {"Body", {}, {}, false, {}}, {"Glow", {}, {}, true, {}}, 1};
    float y = 0, width = 22;
    // Here y is the running floor of the next tier. The heights 22, 19, 16 and 13 add up to 70,
    // where the needle starts, and the widths go 22, 15.84, about 11.4 and about 8.2. Only the -z
    // roof edge of each tier is lit.
    for (int tier = 0; tier < 4; ++tier) {
        const float height = 22 - tier * 3.0f;
        m.body.mesh.AddBox({0, y + height / 2, 0}, {width, height, width});
        m.glow.mesh.AddBeam({-width / 2, y + height, -width / 2 - 0.2f},
                            {width / 2, y + height, -width / 2 - 0.2f}, 0.7f);
        y += height;
        width *= 0.72f;
    }
    m.glow.mesh.AddBeam({0, y, 0}, {0, y + 24, 0}, 0.8f);
    return m;
}

// A wide low block with roof units, for rhythm against the towers.
BuildingModel Block() {
    BuildingModel m{"Building6", {"Body", {}, {}, false, {}}, {"Glow", {}, {}, true, {}}, 2};
    m.body.mesh.AddBox({0, 11, 0}, {38, 22, 24});
    // Both roof units stand on the roof at y 22: centre 25 less half of 6, and centre 24 less half
    // of 4.
    m.body.mesh.AddBox({-9, 25, 2}, {8, 6, 8});
    m.body.mesh.AddBox({8, 24, -3}, {12, 4, 6});
    for (float y : {6.0f, 12.0f, 18.0f})
        m.glow.mesh.AddBeam({-19.2f, y, -12.2f}, {19.2f, y, -12.2f}, 0.5f);
    return m;
}

// Two towers joined by a bridge.
BuildingModel Twins() {
    BuildingModel m{"Building7", {"Body", {}, {}, false, {}}, {"Glow", {}, {}, true, {}}, 0};
    m.body.mesh.AddTaperedBox({-10, 0, 0}, {12, 72, 12}, 0.8f);
    m.body.mesh.AddTaperedBox({10, 0, 0}, {12, 58, 12}, 0.8f);
    // The bridge is 10 long though the towers' feet are only 8 apart, because their taper widens
    // the gap higher up.
    m.body.mesh.AddBox({0, 44, 0}, {10, 4, 6});
    m.glow.mesh.AddBeam({-4, 46.2f, -3.2f}, {4, 46.2f, -3.2f}, 0.6f);
    for (float side : {-1.0f, 1.0f}) {
        // These heights repeat those of the two tapered boxes above and must change with them. The
        // strips lean back from z -6.2 to -4.9 to follow the taper.
        float top = side < 0 ? 72.0f : 58.0f;
        m.glow.mesh.AddBeam({side * 10, 0, -6.2f}, {side * 10, top, -4.9f}, 0.6f);
    }
    return m;
}

}  // namespace

std::vector<ModelPart> BuildRoadObjects() {
    ModelPart note{"Note", {}, {}, false, {}}, trap{"Trap", {}, {}, false, {}},
        gate{"Gate", {}, {}, false, {}};
    // Upright, so a note reads from far down the road, and wider than deep.
    note.mesh.AddBox({0, 0.65f, 0}, {1.4f, 1.0f, 0.3f});
    trap.mesh.AddBox({0, 0.4f, 0}, {1.4f, 0.8f, 0.9f});
    // The three spikes start at y 0.8, the top of the trap's base.
    for (float x : {-0.45f, 0.0f, 0.45f})
        trap.mesh.AddTaperedBox({x, 0.8f, 0}, {0.4f, 0.55f, 0.5f}, 0.05f);
    for (float side : {-1.0f, 1.0f}) gate.mesh.AddBox({side * 5.0f, 1.6f, 0}, {0.3f, 3.2f, 0.3f});
    // The pane's edges at 4.85 meet the inner faces of the posts, which are 0.3 wide and centred
    // at 5.
    gate.mesh.AddQuad({-4.85f, 0.3f, 0}, {4.85f, 0.3f, 0}, {4.85f, 3.0f, 0}, {-4.85f, 3.0f, 0},
                      {0, 0, -1});
    return {note, trap, gate};
}

// The caller names each building's output folder after its name, so the names must stay distinct.
std::vector<BuildingModel> BuildBuildings() {
    return {Tower(), Arch(), Pylon(), Sign(), Spire(), Block(), Twins()};
}

}  // namespace tempolane::content

/*
 * Turns a fixed table of car designs into meshes and into the prefab text that places them.
 * BuildCars smooths each design's body and cabin profiles into stations, extrudes them, and has
 * the helpers add wheels, arches, trim and lights as separate coloured parts. The helpers share
 * one frame: x across the car, y up from the ground, z along it with the nose at minus half the
 * length. CarPrefab then takes a finished CarModel and refers to each part by name, so names given
 * in BuildCars become file names there.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <nlohmann/json.hpp>

#include "charting/car_reach.h"
#include "models.h"

namespace tempolane::content {
namespace {

// The casts keep the low eight bits after each shift, so 0xD9633A gives D9, 63 and 3A, and
// anything above 24 bits is dropped.
constexpr Rgb8 Hex(uint32_t rgb) {
    return {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
            static_cast<uint8_t>(rgb)};
}

// A profile along the car: at each z (as a fraction of the half length, -1 is
// the nose) the height of the underside and of the top, and the top's share
// of the half width.
struct Section {
    // Only z and topShare are fractions; bottom and top are heights in the car's own units, and
    // Stations passes them on unscaled.
    float z, bottom, top, topShare;
};

// Filled by position in Designs, so a field added or moved here must be added or moved in every
// entry there.
struct Design {
    char grade;
    float length, width;
    // Runs from nose to tail and must not be empty: Smoothed clamps its indices to the list, and
    // the trim and light helpers read the first and last sections.
    std::vector<Section> body;
    std::vector<Section> cabin;                // same fractions; the cabin sits on the body
    float cabinShare;                          // the cabin's bottom half width, of the body's
    // The hubs lie at plus and minus wheelBase times half the length, so 0.62 on a 3.4 long car
    // puts them 1.054 from the middle.
    float wheelRadius, wheelWidth, wheelBase;  // wheel base as a fraction of the half length
    Rgb8 paint, trim;
    int spoiler;  // 0 none, 1 lip, 2 wing on struts, 3 big wing
    bool fins, pods, lightBar, underglow, rollHoop;
};

// The profile drawn through a fixed number of sections: heights and the top's
// width follow a Catmull-Rom curve through the given ones (the ends held), so
// the body flows from nose to tail instead of breaking at each section, and
// every car's body has the same detail whatever its design's count.
std::vector<Section> Smoothed(const std::vector<Section>& sections) {
    // Both ends are included, so a profile comes out as 17 sections.
    constexpr int kSamples = 16;
    const int last = static_cast<int>(sections.size()) - 1;
    // Clamping the index repeats the end section where the curve asks for a neighbour beyond the
    // nose or the tail.
    auto at = [&](int i) { return sections[static_cast<size_t>(std::clamp(i, 0, last))]; };
    // Gives p1 at t = 0 and p2 at t = 1; p0 and p3 only shape the slope, so neighbouring spans
    // meet without a kink.
    auto curve = [](float p0, float p1, float p2, float p3, float t) {
        return 0.5f * (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t +
                       (3 * p1 - p0 - 3 * p2 + p3) * t * t * t);
    };
    std::vector<Section> out;
    for (int k = 0; k <= kSamples; ++k) {
        // Samples are spread evenly over the section index, not over z, so a short span gets as
        // much detail as a long one. With four sections, k = 8 gives u = 1.5, halfway between the
        // second and third. Inner sections are hit exactly only where u is whole: five sections
        // land on every fourth sample, while four sections have their inner ones passed between
        // samples.
        const float u = static_cast<float>(last) * static_cast<float>(k) / kSamples;
        // At the last sample u equals last; the limit keeps it in the final span with t = 1, which
        // lands on the tail section.
        const int i = std::min(static_cast<int>(u), last - 1);
        const float t = u - static_cast<float>(i);
        const Section a = at(i - 1), b = at(i), c = at(i + 1), d = at(i + 2);
        // z is interpolated in a straight line so that it keeps rising along the car. The curve
        // can overshoot its points, so the top's share is held to 0.05 to 1: the roof never
        // shrinks to nothing or grows wider than the given half width.
        out.push_back({b.z + (c.z - b.z) * t, curve(a.bottom, b.bottom, c.bottom, d.bottom, t),
                       curve(a.top, b.top, c.top, d.top, t),
                       std::clamp(curve(a.topShare, b.topShare, c.topShare, d.topShare, t), 0.05f,
                                  1.0f)});
    }
    return out;
}

// Scales the smoothed fractions to real size. The bottom keeps one width over the whole length,
// and only the top's width follows the profile.
std::vector<Station> Stations(const std::vector<Section>& sections, float halfLength,
                              float halfWidth, float bottomShare) {
    std::vector<Station> out;
    for (const Section& s : Smoothed(sections))
        out.push_back(
            {s.z * halfLength, s.bottom, s.top, halfWidth * bottomShare, halfWidth * s.topShare});
    return out;
}

// The order matters: BuildCars numbers the entries from 1, and that number goes into the prefab's
// name and mesh folder. Each cabin's first section has equal bottom and top heights, so the
// windscreen rises from nothing.
std::vector<Design> Designs() {
    return {
        // Metronome: an upright hatchback.
        {'C',
         3.4f,
         1.8f,
         {{-1, .30f, .58f, .90f},
          {-.85f, .24f, .74f, .95f},
          {.9f, .24f, .84f, .95f},
          {1, .32f, .78f, .9f}},
         {{-.3f, .8f, .8f, .78f},
          {-.05f, .8f, 1.40f, .72f},
          {.75f, .8f, 1.44f, .72f},
          {.96f, .8f, .86f, .74f}},
         .86f,
         .36f,
         .30f,
         .62f,
         Hex(0xE8E8F0),
         Hex(0x303848),
         0,
         false,
         false,
         false,
         false,
         false},
        // Bass Runner: a heavy pickup with a cab up front and an open bed.
        {'C',
         3.9f,
         1.95f,
         {{-1, .40f, .78f, .92f},
          {-.8f, .34f, .96f, .96f},
          {.95f, .34f, .96f, .96f},
          {1, .40f, .86f, .94f}},
         {{-.55f, .96f, .96f, .8f},
          {-.35f, .96f, 1.66f, .76f},
          {.12f, .96f, 1.7f, .76f},
          {.18f, .96f, .96f, .8f}},
         .9f,
         .48f,
         .42f,
         .66f,
         Hex(0xD9633A),
         Hex(0x2A2A2E),
         0,
         false,
         false,
         false,
         false,
         false},
        // Snare Dash: a small round coupe.
        {'C',
         3.0f,
         1.7f,
         {{-1, .30f, .52f, .80f},
          {-.8f, .24f, .70f, .92f},
          {-.4f, .22f, .78f, .96f},
          {.4f, .22f, .80f, .96f},
          {.8f, .24f, .74f, .92f},
          {1, .30f, .60f, .82f}},
         {{-.45f, .76f, .76f, .80f},
          {-.25f, .76f, 1.22f, .68f},
          {.1f, .76f, 1.32f, .62f},
          {.45f, .76f, 1.24f, .64f},
          {.72f, .76f, .80f, .76f}},
         .84f,
         .33f,
         .28f,
         .66f,
         Hex(0x46C6E8),
         Hex(0xF2F2F2),
         1,
         false,
         false,
         false,
         false,
         false},
        // Synth Wave: an eighties wedge with a lit bar across the nose.
        {'B',
         4.2f,
         2.0f,
         {{-1, .22f, .28f, .94f},
          {-.6f, .20f, .46f, .98f},
          {.75f, .20f, .70f, .98f},
          {1, .26f, .68f, .94f}},
         {{-.4f, .52f, .52f, .80f},
          {-.1f, .56f, .98f, .70f},
          {.45f, .66f, 1.0f, .70f},
          {.7f, .69f, .72f, .80f}},
         .84f,
         .36f,
         .34f,
         .68f,
         Hex(0xFF4F9A),
         Hex(0x1C1C28),
         2,
         false,
         false,
         true,
         false,
         false},
        // Echo Drifter: a muscular fastback with a long bonnet and a ducktail.
        {'B',
         4.1f,
         1.95f,
         {{-1, .30f, .58f, .92f},
          {-.7f, .24f, .80f, .97f},
          {.6f, .24f, .88f, .97f},
          {1, .30f, .86f, .92f}},
         {{-.15f, .84f, .84f, .82f},
          {.1f, .84f, 1.34f, .70f},
          {.35f, .86f, 1.30f, .68f},
          {.95f, .88f, .92f, .8f}},
         .84f,
         .40f,
         .36f,
         .64f,
         Hex(0xF2C230),
         Hex(0x202020),
         1,
         false,
         false,
         true,
         false,
         false},
        // Chorus Comet: a long-tailed grand tourer with twin fins.
        {'A',
         4.4f,
         2.0f,
         {{-1, .24f, .40f, .90f},
          {-.7f, .20f, .62f, .98f},
          {.5f, .20f, .70f, .98f},
          {.85f, .22f, .66f, .9f},
          {1, .28f, .56f, .80f}},
         {{-.35f, .64f, .64f, .80f},
          {-.1f, .66f, 1.10f, .66f},
          {.3f, .68f, 1.08f, .62f},
          {.7f, .68f, .72f, .7f}},
         .82f,
         .38f,
         .34f,
         .62f,
         Hex(0x7A5CFF),
         Hex(0xD8D8F0),
         2,
         true,
         true,
         true,
         false,
         false},
        // Encore: an open roadster with a roll hoop and a tall wing.
        {'A',
         3.9f,
         1.95f,
         {{-1, .24f, .36f, .90f},
          {-.7f, .20f, .58f, .97f},
          {.7f, .20f, .66f, .97f},
          {1, .26f, .60f, .9f}},
         {{-.2f, .56f, .56f, .80f}, {-.02f, .58f, .96f, .76f}, {.06f, .58f, .62f, .78f}},
         .84f,
         .37f,
         .36f,
         .66f,
         Hex(0xE8243C),
         Hex(0x111111),
         3,
         false,
         true,
         true,
         false,
         true},
        // Crescendo: a hypercar, low and wide, with a canopy, fins, pods, a
        // big wing and light strips all round.
        {'S',
         4.5f,
         2.1f,
         {{-1, .20f, .30f, .92f},
          {-.75f, .16f, .48f, .98f},
          {-.2f, .16f, .56f, 1.0f},
          {.5f, .16f, .62f, 1.0f},
          {.9f, .18f, .58f, .94f},
          {1, .24f, .50f, .88f}},
         {{-.45f, .52f, .52f, .60f},
          {-.2f, .54f, .92f, .50f},
          {.15f, .56f, .98f, .46f},
          {.5f, .58f, .84f, .44f},
          {.8f, .58f, .62f, .50f}},
         .62f,
         .38f,
         .40f,
         .64f,
         Hex(0x10E0B0),
         Hex(0x101418),
         3,
         true,
         true,
         true,
         true,
         false},
    };
}

// `waist`: the share of the height the sides rise straight before they round in.
MeshData Extruded(const std::vector<Section>& sections, float halfLength, float halfWidth,
                  float waist) {
    MeshData mesh;
    // A bottom share of 1 makes the underside the full half width passed in. For the cabin, that
    // width is already narrowed by the caller.
    mesh.AddRoundedExtrusion(Stations(sections, halfLength, halfWidth, 1.0f), waist);
    return mesh;
}

// A dark band over each wheel on the body's side, so the wheels sit in arches.
MeshData Arches(const Design& d) {
    // Eight steps over a half circle, 22.5 degrees each.
    constexpr int kSegments = 8;
    const float pi = 3.14159265f;
    MeshData mesh;
    // The band lies 0.01 outside the body's side so that the body does not hide it, and its radius
    // exceeds the wheel's by 0.07. z must stay the same expression as in Wheels, or the arches
    // leave their wheels. With width 1.8, length 3.4 and wheel radius 0.36, x is 0.91, z 1.054 and
    // r 0.43.
    const float x = d.width / 2 + 0.01f, z = d.wheelBase * d.length / 2,
                r = d.wheelRadius + 0.07f;
    for (float side : {-1.0f, 1.0f})
        for (float end : {-1.0f, 1.0f})
            for (int i = 0; i < kSegments; ++i) {
                // Point 0 is behind the hub at hub height, point 4 straight above it and point 8
                // in front.
                auto point = [&](int k) {
                    const float a = pi * static_cast<float>(k) / kSegments;
                    return V3{side * x, d.wheelRadius + std::sin(a) * r,
                              end * z + std::cos(a) * r};
                };
                // Each beam starts where the one before ended, so the band has no gaps.
                mesh.AddBeam(point(i), point(i + 1), 0.09f);
            }
    return mesh;
}

// Four wheels, each its own part around its hub so that it can turn: a tyre,
// and spokes standing out of its outer face to show it turning.
std::vector<ModelPart> Wheels(const Design& d) {
    // Puts the wheel's outer face 0.04 beyond the body's side. With width 1.8 and wheel width
    // 0.30, the hub is at 0.9 - 0.15 + 0.04 = 0.79.
    const float x = d.width / 2 - d.wheelWidth / 2 + 0.04f, z = d.wheelBase * d.length / 2;
    std::vector<ModelPart> wheels;
    // The order is front left, rear left, front right, rear right, which fixes which wheel gets
    // which number.
    for (float side : {-1.0f, 1.0f})
        for (float end : {-1.0f, 1.0f}) {
            MeshData mesh;
            // Built around the origin, with the hub's place kept in the part's offset; a mesh
            // built in place would swing around the car's middle when turned.
            mesh.AddWheel({0, 0, 0}, d.wheelRadius, d.wheelWidth, 16);
            // The sign of side picks the outer face, and the extra 0.02 lifts the spokes off the
            // tyre so they stay visible.
            const float face = side * (d.wheelWidth / 2 + 0.02f), spoke = d.wheelRadius * 0.72f;
            // Angles of 0, 60 and 120 degrees; each beam crosses the hub from rim side to rim
            // side, so three of them show as six spokes.
            for (float a : {0.0f, 1.0472f, 2.0944f})
                mesh.AddBeam({face, std::cos(a) * spoke, std::sin(a) * spoke},
                             {face, -std::cos(a) * spoke, -std::sin(a) * spoke}, 0.06f);
            // The number comes from the list's size before the push, giving Wheel1 to Wheel4. The
            // hub's height equals the wheel's radius, so the tyre touches the ground at 0.
            wheels.push_back({"Wheel" + std::to_string(wheels.size() + 1), std::move(mesh),
                              Hex(0x1C1C22), false, {side * x, d.wheelRadius, end * z}});
        }
    return wheels;
}

// Collects every extra that shares the trim colour into one mesh, which BuildCars names "Spoiler"
// even for a design without one.
MeshData Trim(const Design& d) {
    MeshData mesh;
    const float half = d.length / 2, w = d.width / 2;
    // Heights are taken from the last body section, and rear stops 8% of the half length short of
    // the tail, so a wing stays over the body.
    const float tailTop = d.body.back().top, rear = half * 0.92f;
    if (d.spoiler == 1) mesh.AddBox({0, tailTop + 0.04f, rear}, {d.width * 0.9f, 0.06f, 0.28f});
    if (d.spoiler >= 2) {
        // Both wings share the code below; only the height, the span and the blade's depth differ.
        // The big one is 1.02 of the car's width, so it reaches slightly past the sides.
        const float height = d.spoiler == 3 ? 0.55f : 0.3f,
                    span = d.spoiler == 3 ? d.width * 1.02f : d.width * 0.9f;
        // The struts start 0.05 below the tail's top, sunk into the body so that no gap shows, and
        // lean back by 0.1.
        for (float side : {-1.0f, 1.0f})
            mesh.AddBeam({side * w * 0.55f, tailTop - 0.05f, rear - 0.05f},
                         {side * w * 0.55f, tailTop + height, rear + 0.05f}, 0.07f);
        mesh.AddBox({0, tailTop + height + 0.03f, rear + 0.05f},
                    {span, 0.06f, d.spoiler == 3 ? 0.5f : 0.36f});
        for (float side : {-1.0f, 1.0f})
            mesh.AddBox({side * span / 2, tailTop + height, rear + 0.05f}, {0.05f, 0.22f, 0.5f});
    }
    if (d.fins) {
        for (float side : {-1.0f, 1.0f})
            mesh.AddTaperedBox({side * w * 0.62f, tailTop - 0.02f, half * 0.62f},
                               {0.06f, 0.55f, 1.1f}, 0.4f);
    }
    if (d.pods) {
        // Modelled once around x = 0 and appended twice. Its stations hold half widths, so it is
        // the same on both sides and needs no mirroring.
        MeshData pod;
        pod.AddExtrusion({{-half * 0.2f, 0.22f, 0.34f, 0.10f, 0.06f},
                          {half * 0.05f, 0.2f, 0.5f, 0.14f, 0.1f},
                          {half * 0.5f, 0.2f, 0.5f, 0.14f, 0.1f},
                          {half * 0.65f, 0.24f, 0.4f, 0.1f, 0.06f}});
        for (float side : {-1.0f, 1.0f}) mesh.Append(pod, {side * (w + 0.02f), 0, 0});
    }
    if (d.rollHoop) {
        // The posts lean inwards and back, from 0.5 to 0.42 of the half width, and the crossbar
        // reuses their top points so the hoop closes.
        const float z = half * 0.15f;
        for (float side : {-1.0f, 1.0f})
            mesh.AddBeam({side * w * 0.5f, 0.6f, z}, {side * w * 0.42f, 1.22f, z + 0.05f}, 0.09f);
        mesh.AddBeam({-w * 0.42f, 1.22f, z + 0.05f}, {w * 0.42f, 1.22f, z + 0.05f}, 0.09f);
    }
    // Reached by designs with no spoiler, fins, pods or hoop, such as the first two. A strip low
    // on the nose keeps the part from being an empty mesh.
    if (mesh.positions.empty())
        mesh.AddBox({0, d.body.front().bottom + 0.02f, -half * 0.96f},
                    {d.width * 0.7f, 0.08f, 0.12f});
    return mesh;
}

// Everything here shares one glowing colour. The lamps sit 0.04 above the middle of the nose
// section: heights of 0.22 and 0.28 give 0.29.
MeshData HeadLights(const Design& d) {
    MeshData mesh;
    const float half = d.length / 2, w = d.width / 2,
                y = (d.body.front().bottom + d.body.front().top) / 2 + 0.04f;
    // The bar comes in addition to the two lamps. Both stand just ahead of the nose, with the
    // lamps' centres 0.005 further forward than the bar's.
    if (d.lightBar) {
        mesh.AddBox({0, y, -half - 0.01f}, {d.width * 0.86f, 0.06f, 0.04f});
    }
    for (float side : {-1.0f, 1.0f})
        mesh.AddBox({side * w * 0.62f, y, -half - 0.015f}, {w * 0.42f, 0.1f, 0.05f});
    // The underglow belongs to this mesh because it needs the same glow, although it lies flat
    // under the car.
    if (d.underglow) mesh.AddBox({0, 0.1f, 0}, {d.width * 0.8f, 0.03f, d.length * 0.7f});
    return mesh;
}

MeshData TailLights(const Design& d) {
    MeshData mesh;
    const float half = d.length / 2, w = d.width / 2, y = d.body.back().top - 0.12f;
    // Grades above C get a strip across the tail behind the same pair of lamps.
    if (d.grade != 'C') {
        mesh.AddBox({0, y, half + 0.01f}, {d.width * 0.9f, 0.07f, 0.04f});
    }
    for (float side : {-1.0f, 1.0f})
        mesh.AddBox({side * w * 0.7f, y, half + 0.015f}, {w * 0.36f, 0.12f, 0.05f});
    return mesh;
}

// Colours the whole cabin, roof included, since the cabin is a single part.
Rgb8 Glass(const Design& d) {
    return d.grade == 'S' ? Hex(0x0A2A3A) : Hex(0x141A26);
}

}  // namespace

// Each car gets its parts in the same order with the same names. Names must be unique within a
// car, because CarPrefab derives each mesh file from them.
std::vector<CarModel> BuildCars() {
    std::vector<CarModel> cars;
    int id = 1;
    for (const Design& d : Designs()) {
        // The parts and the two trail points start empty and are filled in below.
        CarModel car{id++, d.grade, d.length, d.width, {}, d.wheelRadius, {}, {}};
        const float half = d.length / 2, w = d.width / 2;
        // The empty offset means the mesh is already in the car's frame; only wheels carry an
        // offset of their own.
        car.parts.push_back({"Body", Extruded(d.body, half, w, 0.45f), d.paint, false, {}});
        car.parts.push_back(
            {"Cabin", Extruded(d.cabin, half, w * d.cabinShare, 0.15f), Glass(d), false, {}});
        // Wheels returns a temporary that lives until the loop ends, so its meshes can be moved
        // out instead of copied.
        for (ModelPart& wheel : Wheels(d)) car.parts.push_back(std::move(wheel));
        car.parts.push_back({"Arches", Arches(d), Hex(0x0C0C10), false, {}});
        car.parts.push_back({"Spoiler", Trim(d), d.trim, false, {}});
        car.parts.push_back({"HeadLights", HeadLights(d), Hex(0xF4FBFF), true, {}});
        car.parts.push_back({"TailLights", TailLights(d), Hex(0xFF2A3A), true, {}});
        // The trails start at the tail, 0.3 in from each side and 0.3 up; a car 1.8 wide and 3.4
        // long gets x = -0.6 and 0.6, z = 1.7.
        car.trailLeft = {-(w - 0.3f), 0.3f, half};
        car.trailRight = {w - 0.3f, 0.3f, half};
        cars.push_back(std::move(car));
    }
    return cars;
}

// Only builds text and writes no file. The ordered JSON type keeps keys in the order given here,
// so the same car gives the same text.
std::string CarPrefab(const CarModel& car) {
    using Json = nlohmann::ordered_json;
    const std::string folder = "Assets/Models/Cars/car" + std::to_string(car.id) + "/";
    // Gives every part the same shader and starting values, so parts differ only in their colours.
    auto bend = [](Json colours) {
        return Json{{"shader", "Car"},
                    {"floats", {{"_Lit", 1}, {"_SwerveX", 0}, {"_SwerveY", 0}}},
                    {"colors", std::move(colours)}};
    };
    Json parts = Json::array();
    for (const ModelPart& part : car.parts) {
        Json colours = {{"_Color", ToHex(part.colour)}};
        // Lights shine whatever the key light does.
        if (part.glows) colours["_EmissionColor"] = ToHex(part.colour);
        Json material = bend(std::move(colours));
        // In this JSON library, a braced list made up only of pairs that start with a string
        // becomes an object, and other lists become arrays. The extra braces around the component
        // therefore make a list holding one object; dropping them changes the structure.
        parts.push_back({{"name", part.name},
                         {"position", {part.at.x, part.at.y, part.at.z}},
                         {"components",
                          {{{"type", "MeshRenderer"},
                            {"mesh", {{"file", folder + part.name + ".json"}}},
                            {"material", material}}}}});
    }
    // Both trails are written inactive, each with its own looping spark emitter as a child.
    auto trail = [&](const char* name, V3 at) {
        return Json{{"name", name},
                    {"position", {at.x, at.y, at.z}},
                    {"active", false},
                    {"components",
                     {{{"type", "TrailRenderer"},
                       {"time", 0.07},
                       {"minVertexDistance", 0.1},
                       {"material",
                        {{"shader", "Trail"}, {"floats", {{"_SwerveX", 0}, {"_SwerveY", 0}}}}}}}},
                    {"children",
                     {{{"name", "Sparks"},
                       {"components",
                        {{{"type", "ParticleSystem"},
                          {"duration", 1},
                          {"loop", true},
                          {"startLifetime", 0.2},
                          {"startSpeed", 1},
                          {"startSize", 0.1},
                          {"rateOverTime", 30},
                          {"material",
                           {{"shader", "Particle"},
                            {"floats", {{"_SwerveX", 0}, {"_SwerveY", 0}, {"_Additive", 1}}},
                            {"textures", {{"_MainTex", "Assets/Textures/Level/Hit0.png"}}}}}}}}}}}};
    };
    namespace reach = charting::reach;
    // The collider comes from the shared reach constants and not from the car's length or width,
    // so every car collides alike whatever its looks. The constants are halves, hence the
    // doubling; a height of 2 centred at 1 stands on the ground. The trails are siblings of the
    // model, not part of it.
    Json prefab = {{"name", "car" + std::to_string(car.id)},
                   {"tag", "Player"},
                   {"layer", 9},
                   {"components",
                    {{{"type", "BoxCollider"},
                      {"size", {2 * reach::kCarHalfWidth, 2, 2 * reach::kCarHalfLength}},
                      {"center", {0, 1, 0}}}}},
                   {"children",
                    {{{"name", "Model"},
                      {"components", {{{"type", "WheelSpin"}, {"radius", car.wheelRadius}}}},
                      {"children", parts}},
                     trail("Trail (1)", car.trailLeft),
                     trail("Trail (2)", car.trailRight)}}};
    return prefab.dump(1) + "\n";
}

}  // namespace tempolane::content

/*
 * Turns a scene into flat lists that can be drawn without walking the scene again. ExtractFrame
 * clears the frame, copies the look, then sends a Walker down the hierarchy to append draw items,
 * ribbon points, particles and camera views. Once the views are in drawing order, PlaceInViews
 * gives each one its own range of the item lists, culls by depth and sorts what is left. Items and
 * look hold raw pointers to meshes, materials and textures, so those must outlive the use of the
 * frame.
 */
#include "engine/render/frame_extraction.h"

#include <algorithm>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <typeinfo>
#include <unordered_map>

#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace engine {
namespace {

// The square every world sprite is drawn on, scaled to the sprite.
const Mesh& SpriteQuad() {
    // One mesh shared by all sprites, so those with the same shader and texture also get the same
    // batch key. Being static, it outlives the frames that point to it.
    static const std::shared_ptr<Mesh> quad = Mesh::Quad(1.0f, 1.0f);
    return *quad;
}

// The walk stops at objects waiting to be destroyed, so a component needs only its own mark.
bool Live(const Component& c) {
    return c.enabled() && !c.isMarkedForDestroy();
}

enum class Role : uint8_t { None, Mesh, Sprite, Trail, Particles, Camera };

// What a component is to the renderer, worked out once per dynamic type: one
// lookup per component instead of a cast for every kind.
Role RoleOf(Component& c) {
    // One map per thread, so lookups need no lock. Types with no role are stored too, which spares
    // them the chain of casts next time.
    thread_local std::unordered_map<const std::type_info*, Role> known;
    const std::type_info* type = &typeid(c);
    if (auto it = known.find(type); it != known.end()) return it->second;
    Role role = Role::None;
    // The casts accept derived classes as well, so a subclass of a renderer takes its base's role.
    // The first match wins, and Take relies on the role for its static_cast.
    if (dynamic_cast<MeshRenderer*>(&c)) {
        role = Role::Mesh;
    } else if (dynamic_cast<SpriteRenderer*>(&c)) {
        role = Role::Sprite;
    } else if (dynamic_cast<TrailRenderer*>(&c)) {
        role = Role::Trail;
    } else if (dynamic_cast<ParticleSystem*>(&c)) {
        role = Role::Particles;
    } else if (dynamic_cast<Camera*>(&c)) {
        role = Role::Camera;
    }
    known.emplace(type, role);
    return role;
}

// Collects what the cameras may see in one walk of the scene. World
// matrices are built parent to child on the way down instead of each object
// walking up its own chain.
class Walker {
  public:
    Walker(RenderFrame& frame, float aspect) : frame_(frame), aspect_(aspect) {}

    void Visit(GameObject& object, const glm::mat4& parentWorld) {
        // Testing the object's own flag is enough: the walk never goes below an inactive object,
        // so its children are left out with it.
        if (!object.activeSelf() || object.isMarkedForDestroy()) return;
        const glm::mat4 world = parentWorld * object.transform().localMatrix();
        // An object's components come before its children, so views are appended in hierarchy
        // order, which later settles ties between equal camera depths.
        for (size_t i = 0; i < object.componentCount(); ++i) Take(*object.component(i), world);
        for (size_t i = 0; i < object.childCount(); ++i) Visit(*object.child(i), world);
    }

  private:
    void Take(Component& c, const glm::mat4& world) {
        const Role role = RoleOf(c);
        if (role == Role::None || !Live(c)) return;
        switch (role) {
            case Role::Mesh:
                return TakeMesh(static_cast<MeshRenderer&>(c), world);
            case Role::Sprite:
                return TakeSprite(static_cast<SpriteRenderer&>(c), world);
            case Role::Trail:
                return TakeTrail(static_cast<TrailRenderer&>(c));
            case Role::Particles:
                return TakeParticles(static_cast<ParticleSystem&>(c), world);
            case Role::Camera:
                return TakeCamera(static_cast<Camera&>(c), world);
            case Role::None:
                return;
        }
    }

    void TakeMesh(const MeshRenderer& renderer, const glm::mat4& world) {
        if (!renderer.mesh || renderer.mesh->indices.empty()) return;
        DrawItem item;
        item.mesh = renderer.mesh.get();
        item.material = renderer.currentMaterial().get();
        item.model = world;
        item.sortingOrder = renderer.sortingOrder;
        // A mesh without a material goes with the opaque items; the null test also keeps
        // IsTransparent from being given nothing.
        Add(item, item.material && IsTransparent(*item.material));
    }

    void TakeSprite(const SpriteRenderer& renderer, const glm::mat4& world) {
        const Sprite* sprite = renderer.sprite.get();
        // A size of zero or less would divide by zero or mirror the sprite below.
        if (!sprite || sprite->pixelsPerUnit <= 0.0f) return;
        // Pixels become world units: a sprite 128 wide at 64 pixels per unit is 2 units wide, or
        // -2 when flipped, which mirrors the unit quad.
        const Vec3 size(sprite->width / sprite->pixelsPerUnit * (renderer.flipX ? -1.0f : 1.0f),
                        sprite->height / sprite->pixelsPerUnit * (renderer.flipY ? -1.0f : 1.0f),
                        1.0f);
        DrawItem item;
        item.mesh = &SpriteQuad();
        item.material = renderer.currentMaterial().get();
        // Set before Add, since BatchKey prefers this texture to the material's own.
        item.texture = sprite->texture.get();
        item.tint = renderer.color;
        item.model = glm::scale(world, size);
        item.sortingOrder = renderer.sortingOrder;
        // Sprites have soft edges; they always blend.
        Add(item, true);
    }

    void TakeTrail(const TrailRenderer& trail) {
        const auto& points = trail.points();
        // A ribbon needs two points to span a segment.
        if (points.size() < 2) return;
        DrawItem item;
        item.kind = DrawKind::Trail;
        item.material = trail.currentMaterial().get();
        item.sortingOrder = trail.sortingOrder;
        // The item names its points as a range, so first must be read before any are appended, and
        // nothing else may append until the loop ends.
        item.first = static_cast<uint32_t>(frame_.ribbonPoints.size());
        item.count = static_cast<uint32_t>(points.size());
        // Keeps the division below defined when the trail's time is zero.
        const float life = std::max(trail.time, 1e-6f);
        for (const TrailPoint& p : points) {
            // Age as a share of the trail's life: an age of 0.5 with a time of 2 gives 0.25, and
            // older points than the life allows stay at 1.
            const float place = std::clamp(p.age / life, 0.0f, 1.0f);
            frame_.ribbonPoints.push_back({p.position, trail.WidthAt(place), trail.ColorAt(place)});
        }
        // The points are passed on untransformed, so the model carries just a position by which
        // the whole trail is sorted.
        item.model = glm::translate(glm::mat4(1.0f), points.back().position);
        Add(item, true);
    }

    void TakeParticles(const ParticleSystem& system, const glm::mat4& world) {
        const auto& particles = system.particles();
        if (particles.empty()) return;
        DrawItem item;
        item.kind = DrawKind::Particles;
        item.material = system.renderer.currentMaterial().get();
        item.first = static_cast<uint32_t>(frame_.particles.size());
        item.count = static_cast<uint32_t>(particles.size());
        const bool local = system.simulationSpace == SimulationSpace::Local;
        for (const Particle& p : particles) {
            // Local particles are moved to world space here, so the list holds one space whatever
            // the system simulates in. The fourth component is 1 for positions and 0 for
            // velocities, so that the object's translation does not add to a velocity.
            const Vec3 at = local ? Vec3(world * Vec4(p.position, 1.0f)) : p.position;
            const Vec3 velocity = local ? Vec3(world * Vec4(p.velocity, 0.0f)) : p.velocity;
            frame_.particles.push_back({at, p.size, p.color, velocity});
        }
        // The particles are already placed; this gives the system a single depth, that of its
        // object's origin.
        item.model = world;
        Add(item, true);
    }

    void TakeCamera(const Camera& camera, const glm::mat4& world) {
        CameraView view;
        view.view = camera.worldToCameraMatrix();
        view.projection = camera.projectionMatrix(aspect_);
        view.position = Vec3(world[3]);
        // Normalized because the object's scale is still in the matrix, and DepthAlong measures
        // true distances only with a unit vector.
        view.forward = glm::normalize(Vec3(world * Vec4(kForward, 0.0f)));
        view.nearClip = camera.nearClipPlane;
        view.farClip = camera.farClipPlane;
        view.clearFlags = camera.clearFlags;
        view.backgroundColor = camera.backgroundColor;
        view.depth = camera.depth;
        frame_.views.push_back(view);
    }

    // Finishes an item and copies it into its list. The material, mesh and texture must be set by
    // then, as the batch key is made from them; the depth is left for Visible, because it differs
    // for each view.
    void Add(DrawItem& item, bool transparent) {
        item.batchKey = BatchKey(item.material, item.mesh, item.texture);
        (transparent ? frame_.transparent : frame_.opaque).push_back(item);
    }

    RenderFrame& frame_;
    float aspect_;
};

// Signed distance of the model's origin along the view direction. For a camera at the origin
// looking along +z, an object at (3, 0, 10) has depth 10; one behind the camera is negative.
float DepthAlong(const CameraView& view, const glm::mat4& model) {
    return glm::dot(Vec3(model[3]) - view.position, view.forward);
}

// Near before far, so that closer surfaces can hide later ones in the depth test before they are
// shaded. The sorting order plays no part here.
void SortOpaque(std::vector<DrawItem>& items, size_t first, size_t count) {
    std::sort(items.begin() + first, items.begin() + first + count,
              [](const DrawItem& a, const DrawItem& b) { return a.depth < b.depth; });
}

// Lower sorting orders first; within one order, far before near.
void SortTransparent(std::vector<DrawItem>& items, size_t first, size_t count) {
    std::sort(items.begin() + first, items.begin() + first + count,
              [](const DrawItem& a, const DrawItem& b) {
                  // An item of order 0 at depth 5 is thus drawn before one of order 1 at depth 50,
                  // although it is nearer.
                  if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
                  return a.depth > b.depth;
              });
}

// Whether the item lies wholly behind the camera's near plane or past its far
// one. The bend ahead moves vertices sideways and up, never along the view,
// so the distance ahead decides this alone.
bool OutOfDepth(const CameraView& view, const DrawItem& item) {
    // Trails and particles are always kept: their points may lie far from the model's origin, and
    // no radius is known for them.
    if (item.kind != DrawKind::Mesh || !item.mesh) return false;
    // The first three columns are the scaled axes; the longest one makes the sphere large enough
    // under uneven scale.
    const float scale =
        std::max({glm::length(Vec3(item.model[0])), glm::length(Vec3(item.model[1])),
                  glm::length(Vec3(item.model[2]))});
    const float reach = item.mesh->BoundingRadius() * scale;
    // With clip planes 0.3 and 1000 and a reach of 6, an item at depth -5 stays, since it extends
    // to 1, while one at -6 or at 1007 is dropped.
    return item.depth + reach < view.nearClip || item.depth - reach > view.farClip;
}

// Sets the depths of a view's items and moves the ones it cannot see past its
// count; returns how many it sees.
uint32_t Visible(const CameraView& view, std::vector<DrawItem>& items, uint32_t first,
                 uint32_t count) {
    // Depths come first, because the test in the partition reads them.
    for (uint32_t i = 0; i < count; ++i)
        items[first + i].depth = DepthAlong(view, items[first + i].model);
    auto begin = items.begin() + first;
    // Unseen items stay in the view's range behind the seen ones, so the ranges of other views do
    // not shift. The partition does not keep order, so sorting has to follow it.
    auto seen = std::partition(begin, begin + count,
                               [&view](const DrawItem& item) { return !OutOfDepth(view, item); });
    return static_cast<uint32_t>(seen - begin);
}

// Every camera after the first gets its own copy of the lists, with its own
// depths, and leaves out what lies wholly in front of or beyond its clip planes.
void PlaceInViews(RenderFrame& frame) {
    // Taken before the lists grow: these are the sizes of one view's share, used for every offset
    // and copy below.
    const auto opaqueCount = static_cast<uint32_t>(frame.opaque.size());
    const auto transparentCount = static_cast<uint32_t>(frame.transparent.size());
    for (size_t v = 0; v < frame.views.size(); ++v) {
        CameraView& view = frame.views[v];
        // With 10 opaque items, the views start at 0, 10 and 20.
        view.opaqueFirst = static_cast<uint32_t>(v * opaqueCount);
        view.transparentFirst = static_cast<uint32_t>(v * transparentCount);
        if (v == 0) continue;
        // Copies by index, since an iterator would not survive the list growing under it.
        for (uint32_t i = 0; i < opaqueCount; ++i) frame.opaque.push_back(frame.opaque[i]);
        for (uint32_t i = 0; i < transparentCount; ++i)
            frame.transparent.push_back(frame.transparent[i]);
    }
    for (CameraView& view : frame.views) {
        view.opaqueCount = Visible(view, frame.opaque, view.opaqueFirst, opaqueCount);
        view.transparentCount =
            Visible(view, frame.transparent, view.transparentFirst, transparentCount);
        SortOpaque(frame.opaque, view.opaqueFirst, view.opaqueCount);
        SortTransparent(frame.transparent, view.transparentFirst, view.transparentCount);
    }
}

// Most values are copied, but skybox and ready point into the settings, which must therefore
// outlive the use of the look.
FrameLook LookOf(const RenderSettings& settings) {
    FrameLook look;
    look.fog = settings.fog;
    look.fogColor = settings.fogColor;
    look.fogMode = settings.fogMode;
    look.fogDensity = settings.fogDensity;
    look.fogStart = settings.fogStartDistance;
    look.fogEnd = settings.fogEndDistance;
    look.fogHeight = settings.fogHeight;
    look.fogHeightFalloff = settings.fogHeightFalloff;
    look.glowStrength = settings.glowStrength;
    look.skybox = settings.skybox.get();
    look.ready = &settings.ready;
    look.ambientLight = settings.ambientLight;
    look.pulse = settings.pulse;
    return look;
}

}  // namespace

bool IsTransparent(const Material& material) {
    const std::string& shader = material.shader();
    if (shader == "Particle" || shader == "Trail" || shader == "UI") return true;
    if (material.HasColor(Material::kColor) && material.color().a < 1.0f) return true;
    // An unset parameter reads as 0, so the material counts as opaque.
    return material.GetFloat("_Transparent") == 1.0f;
}

uint64_t BatchKey(const Material* material, const Mesh* mesh, const Texture* texture) {
    const Texture* main = texture;
    // Reads the map directly, which avoids the shared_ptr copy that mainTexture() would make.
    if (!main && material) {
        auto it = material->textures().find(Material::kMainTex);
        if (it != material->textures().end()) main = it->second.get();
    }
    uint64_t key = material ? std::hash<std::string>{}(material->shader()) : 0;
    // Each step mixes the key so far into the next, so mesh and texture are not interchangeable.
    // The parts are addresses: keys can be compared within a run, but mean nothing when stored.
    for (const void* part : {static_cast<const void*>(mesh), static_cast<const void*>(main)}) {
        const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(part));
        key ^= bits + 0x9E3779B97F4A7C15ull + (key << 6) + (key >> 2);
    }
    return key;
}

void ExtractFrame(Scene& scene, const RenderSettings& settings, ScreenSize screen,
                  RenderFrame& frame) {
    frame.Clear();
    frame.width = screen.width;
    frame.height = screen.height;
    frame.look = LookOf(settings);
    // A screen of no height would divide by zero; it gets a square aspect instead.
    const float aspect = screen.height > 0
                             ? static_cast<float>(screen.width) / static_cast<float>(screen.height)
                             : 1.0f;
    Walker walker(frame, aspect);
    walker.Visit(scene.root(), glm::mat4(1.0f));
    // Cameras draw in increasing depth; equal depths keep hierarchy order.
    // The views are few; an insertion sort is stable and allocates nothing.
    auto& views = frame.views;
    for (size_t i = 1; i < views.size(); ++i)
        for (size_t j = i; j > 0 && views[j].depth < views[j - 1].depth; --j)
            std::swap(views[j], views[j - 1]);
    // Comes last, as it needs the full lists and the final order of the views to hand out ranges
    // by index.
    PlaceInViews(frame);
}

}  // namespace engine

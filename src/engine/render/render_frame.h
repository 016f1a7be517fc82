#pragma once
// One frame as a device draws it: flat lists of what each camera sees, the
// scene-wide look and the UI, taken from the scene by ExtractFrame (and the
// UI extraction) after LateUpdate. No scene objects appear here, so a device
// never walks the scene; the mesh, material and texture pointers stay good
// until the frame's deferred destroys, which come after Draw.
//
// The engine keeps one frame and refills it every frame; clearing keeps each
// vector's capacity, so a steady frame allocates nothing.

#include <cstdint>
#include <filesystem>
#include <glm/mat4x4.hpp>
#include <optional>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/camera.h"
#include "engine/render/render_settings.h"

namespace engine {

struct Mesh;
struct Texture;
class Material;

enum class DrawKind : uint8_t {
    Mesh,       // `mesh` with `model`
    Particles,  // `count` particle quads from `first` of the frame's particles
    Trail,      // `count` ribbon points from `first` of the frame's ribbon points
};

// One thing drawn once. `texture` and `tint` let a renderer that is not a
// plain mesh (a world sprite) reuse a shared material: texture replaces the
// material's "_MainTex" when set, tint multiplies its "_Color".
struct DrawItem {
    DrawKind kind = DrawKind::Mesh;
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    const Texture* texture = nullptr;
    Color tint = Color::White();
    glm::mat4 model{1.0f};
    float depth = 0.0f;  // distance ahead of the camera, along its forward axis
    int sortingOrder = 0;
    // Items with one key share shader, material and mesh, and may be drawn in one call.
    uint64_t batchKey = 0;
    uint32_t first = 0;
    uint32_t count = 0;
};

// A camera-facing square of a particle, in world space; its velocity lets a
// device draw it as a streak along its motion.
struct ParticleQuad {
    Vec3 position{0.0f};
    float size = 1.0f;
    Color color = Color::White();
    Vec3 velocity{0.0f};  // world units a second
};

// A trail's point, oldest first, in world space.
struct RibbonPoint {
    Vec3 position{0.0f};
    float width = 1.0f;
    Color color = Color::White();
};

// What one camera sees. Index ranges point into the frame's shared lists;
// opaque items run front to back, transparent ones (particles and trails
// among them) back to front.
struct CameraView {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    Vec3 position{0.0f};
    Vec3 forward{0.0f, 0.0f, 1.0f};
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor = Color::Black();
    float depth = 0.0f;  // the camera's: views draw in increasing depth
    uint32_t opaqueFirst = 0, opaqueCount = 0;
    uint32_t transparentFirst = 0, transparentCount = 0;
};

// The scene-wide look: fog, sky, ambient light, the flare of "_PulseColor" surfaces and the glow.
struct FrameLook {
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    FogMode fogMode = FogMode::ExponentialSquared;
    float fogDensity = 0.01f;
    float fogStart = 0.0f;
    float fogEnd = 300.0f;
    float fogHeight = 0.0f;         // the fog thins above this height
    float fogHeightFalloff = 0.0f;  // by exp(-falloff x height above it); 0: not at all
    const Material* skybox = nullptr;
    // The look's textures to hold ready (RenderSettings::ready), for this frame.
    const std::vector<std::shared_ptr<Texture>>* ready = nullptr;
    Color ambientLight{0.2f, 0.2f, 0.2f, 1.0f};
    float pulse = 0.0f;
    float glowStrength = 0.0f;  // how much of the bright parts' glow is added back; 0: none
};

struct PixelRect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
};

enum class UiFill { None, Horizontal, Vertical, Radial360 };

// An image of the UI. Pixels, origin at the bottom left of the screen, like
// the touch list. `corners` are bottom-left, top-left, top-right,
// bottom-right (a rotated or scaled object keeps its shape); `uvMin`/`uvMax`
// are the sprite's rectangle in the texture (v grows downwards, as rows are
// stored top to bottom).
struct UiImage {
    const Texture* texture = nullptr;  // null: a plain colour
    Vec2 corners[4]{};
    Vec2 uvMin{0.0f}, uvMax{1.0f};
    Color color = Color::White();  // group alpha multiplied in
    UiFill fill = UiFill::None;
    float fillAmount = 1.0f;
    int fillOrigin = 0;
    bool fillClockwise = true;
    // Nine-slice: the sprite's borders in texture pixels (left, bottom,
    // right, top) and the screen pixels one texture pixel covers; all zero
    // stretches the image whole.
    Vec4 border{0.0f};
    float borderScale = 1.0f;
};

// A glyph at its pen position on the baseline, in screen pixels.
struct UiGlyph {
    char32_t codepoint = 0;
    Vec2 pen{0.0f};
};

// A run of glyphs of one font, size and colour.
struct UiText {
    const std::filesystem::path* fontFile = nullptr;  // null: no font was found
    float pixelSize = 14.0f;
    Color color = Color::White();
    uint32_t firstGlyph = 0;
    uint32_t glyphCount = 0;
};

enum class UiItemKind { Image, Text };

struct UiItem {
    UiItemKind kind = UiItemKind::Image;
    uint32_t index = 0;  // into images or texts
    // Screen pixels; nothing outside it is drawn.
    std::optional<PixelRect> clip;
};

// Every UI item in draw order (back to front).
struct UiFrame {
    std::vector<UiItem> items;
    std::vector<UiImage> images;
    std::vector<UiText> texts;
    std::vector<UiGlyph> glyphs;

    void Clear() {
        items.clear();
        images.clear();
        texts.clear();
        glyphs.clear();
    }
};

struct RenderFrame {
    int width = 0;  // the screen in pixels
    int height = 0;
    FrameLook look;
    std::vector<CameraView> views;  // in the order they draw (camera depth)
    std::vector<DrawItem> opaque;
    std::vector<DrawItem> transparent;
    std::vector<ParticleQuad> particles;
    std::vector<RibbonPoint> ribbonPoints;
    UiFrame ui;

    void Clear() {
        views.clear();
        opaque.clear();
        transparent.clear();
        particles.clear();
        ribbonPoints.clear();
        ui.Clear();
    }
};

}  // namespace engine

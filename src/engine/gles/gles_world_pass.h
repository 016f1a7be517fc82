#pragma once
// One camera's share of the world: the clear its flags ask for, opaque
// meshes grouped by shader, texture and mesh and drawn instanced (each
// instance carries its own matrix, colour, rim, emission, flare colour and
// bend), the sky behind them, then transparent meshes, particles and trails
// back to front with blending. Everything a draw needs of a material comes
// from its resolved `surface()`; the sky, one a frame, reads "_Tint" (or
// "_Color"), "_MainTex" (an equirectangular image) or
// "_TopColor"/"_HorizonColor"/"_BottomColor".

#include <GLES3/gl3.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/gles/gles_programs.h"
#include "engine/gles/gles_resources.h"
#include "engine/render/render_device.h"
#include "engine/render/render_frame.h"

namespace engine {

// A streak is drawn at full strength once it is this many times as long as it is wide.
inline constexpr float kStreakFullLength = 4.0f;

class WorldPass {
  public:
    // What one world-shader instance carries (attribute slots 4..12).
    struct Instance {
        glm::mat4 model;
        Vec4 tint;
        Vec4 rim;
        Vec4 emission;
        Vec4 bend;
        Vec4 pulse;
    };
    struct BillboardVertex {
        Vec3 position;
        Vec2 uv;
        Color color;
    };

    WorldPass(GpuResources& resources, const Programs& programs)
        : resources_(resources), programs_(programs) {}
    void Create();
    void Release();

    void Draw(const RenderFrame& frame, const CameraView& view, RenderDevice::FrameStats& stats);

  private:
    // A draw of the transparent pass, in order.
    struct TransparentRun {
        uint32_t item = 0;   // the first item of the run
        uint32_t first = 0;  // instance or billboard vertex
        uint32_t count = 0;
        bool billboard = false;
    };
    struct Group {
        uint32_t first;
        uint32_t count;
    };
    static constexpr uint32_t kEmpty = UINT32_MAX;

    void Clear(const RenderFrame& frame, const CameraView& view);
    void UseWorldProgram(const Program& p, const RenderFrame& frame, const CameraView& view);
    void DrawSky(const Material& sky, const FrameLook& look);
    GLuint BindTexture(const Texture* texture, SamplerChoice sampler);
    uint32_t GroupOf(uint64_t key);
    void DrawOpaque(const RenderFrame& frame, const CameraView& view);
    const Program& WorldProgramFor(const DrawItem& item) const;
    void UploadInstances();
    void DrawInstances(const Program& p, const DrawItem& item, uint32_t first, uint32_t count);
    void DrawTransparent(const RenderFrame& frame, const CameraView& view);
    void DrawBillboards(const Program& p, const DrawItem& item, const TransparentRun& run);
    void Quad(const BillboardVertex (&v)[4]);
    void AppendParticles(const RenderFrame& frame, const DrawItem& item);
    void AppendRibbon(const RenderFrame& frame, const DrawItem& item, const CameraView& view);
    void Count(size_t triangles);

    GpuResources& resources_;
    const Programs& programs_;
    RenderDevice::FrameStats* stats_ = nullptr;
    GLuint skyVao_ = 0, billboardVao_ = 0, billboardBuffer_ = 0;
    glm::mat4 viewProjection_{1.0f};
    GLuint current_ = 0;  // the program in use
    Vec3 right_{1, 0, 0}, up_{0, 1, 0};
    // Reused every frame, so a steady frame allocates nothing.
    std::vector<std::pair<uint64_t, uint32_t>> table_;
    std::vector<Group> groups_;
    std::vector<uint32_t> itemGroups_, groupFirstItem_;
    std::vector<Instance> instances_;
    std::vector<BillboardVertex> billboard_;
    std::vector<TransparentRun> runs_;
};

// A vertex array over `buffer` (made here) with position, uv and colour at the given layout.
GLuint MakeVertexLayout(GLuint& buffer, GLsizei stride, GLint positionSize, size_t position,
                        size_t uv, size_t color);

}  // namespace engine

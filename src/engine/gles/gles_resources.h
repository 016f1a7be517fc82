#pragma once
// GPU copies of meshes and textures, made on first use. A mesh or texture
// keeps the slot of its copy in its `gpuHandle`, tagged with the device, and
// the slot remembers whose copy it holds, so a handle from another device or
// a slot since given to another object reads as a miss and never dangles.
// Copies unused for a while are freed (their owners may be gone); a later
// use uploads again. A catalog texture lets its CPU pixels go once uploaded,
// so its copy stays for as long as the device does: it could not be drawn
// again without a decode.

#include <GLES3/gl3.h>

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "engine/render/mesh.h"
#include "engine/render/texture.h"

namespace engine {

struct GpuMesh {
    GLuint vao = 0;
    GLuint vertices = 0;
    GLuint indices = 0;
    GLsizei indexCount = 0;
};

struct GpuTexture {
    GLuint id = 0;
};

// Filtering and wrapping that a material asks for with "_Filter" (0 nearest,
// 1 bilinear, the default, 2 trilinear) and "_Wrap" (0 repeat, the default,
// 1 clamp to the edge). A texture gets mipmaps only once a trilinear draw
// asks; bilinear is the default as a software renderer pays twice for trilinear.
struct SamplerChoice {
    int filter = 1;
    int wrap = 0;
};

class GpuResources {
  public:
    // Frames a copy may go unused before it is freed.
    static constexpr uint64_t kIdleFrames = 600;

    explicit GpuResources(uint8_t deviceTag) : tag_(deviceTag) {}
    void Create();
    void Release();

    // Null for a mesh that does not validate (with one warning).
    const GpuMesh* Mesh(const engine::Mesh& mesh);
    // A 1x1 white texture for null, empty or malformed textures, and for a
    // catalog texture whose pixels are still on their way (asked for here).
    // `mipmapped` adds the mip chain, once, for a trilinear sampler.
    GLuint Texture(const engine::Texture* texture, bool mipmapped = false);
    GLuint Sampler(SamplerChoice choice) const;
    GLuint instanceBuffer() const { return instanceBuffer_; }
    // What Texture gives for no texture (or one that cannot be drawn).
    GLuint whiteTexture() const { return white_; }

    void EndFrame();
    size_t meshCount() const;
    size_t textureCount() const;

  private:
    struct MeshSlot {
        const void* owner = nullptr;
        GpuMesh gpu;
        uint64_t lastUsed = 0;
    };
    struct TextureSlot {
        const void* owner = nullptr;
        GpuTexture gpu;
        uint64_t lastUsed = 0;
        bool kept = false;  // its owner's pixels are gone: never freed for idleness
        bool mipmapped = false;
    };
    template <class Slot>
    Slot* Find(std::vector<Slot>& slots, uint32_t handle, const void* owner);
    template <class Slot>
    uint32_t Claim(std::vector<Slot>& slots, const void* owner);
    // The texture's slot with its pixels uploaded, or null while it has none to upload.
    TextureSlot* NewTextureSlot(const engine::Texture& texture);

    uint8_t tag_;
    uint64_t frame_ = 1;
    std::vector<MeshSlot> meshes_;
    std::vector<TextureSlot> textures_;
    GLuint white_ = 0;
    GLuint samplers_[3][2] = {};
    GLuint instanceBuffer_ = 0;
    // Meshes and textures already warned about, so a bad one is named once, not every frame.
    std::unordered_set<const void*> warned_;
};

}  // namespace engine

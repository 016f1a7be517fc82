/*
 * Turns mesh and texture lookups into GL names through two slot vectors. A lookup tries the
 * object's stored handle with Find; on a miss it checks the data, takes a slot with Claim,
 * uploads, and writes a new handle back into the object. Find and Claim stamp the slot with the
 * frame counter, which EndFrame advances and uses to sweep idle copies. Create must run before the
 * first lookup, since Texture falls back on the white texture made there, and Release needs the GL
 * context still current.
 */
#include "engine/gles/gles_resources.h"

#include <algorithm>
#include <string>

#include "engine/gles/gles_programs.h"
#include "engine/log/log.h"

namespace engine {
namespace {

constexpr uint32_t kSlotBits = 24;
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;

// The tag fills the top 8 bits and slot + 1 the low 24, so zero low bits can mean no copy: tag 2
// with slot 0 gives 0x02000001.
uint32_t MakeHandle(uint8_t tag, uint32_t slot) {
    return (static_cast<uint32_t>(tag) << kSlotBits) | ((slot + 1) & kSlotMask);
}

// Interleaved position, normal, uv.
struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};

GpuMesh Upload(const engine::Mesh& mesh) {
    // Normals and uvs are read at each vertex index without a check, so the mesh must have been
    // validated first, as Mesh does with IsValid.
    std::vector<MeshVertex> vertices(mesh.vertexCount());
    for (size_t i = 0; i < vertices.size(); ++i)
        vertices[i] = {mesh.positions[i], mesh.normals[i], mesh.uvs[i]};
    GpuMesh gpu;
    glGenVertexArrays(1, &gpu.vao);
    glGenBuffers(1, &gpu.vertices);
    glGenBuffers(1, &gpu.indices);
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)),
                 vertices.data(), GL_STATIC_DRAW);
    // The index buffer binding is stored in the bound vertex array, so this has to follow
    // glBindVertexArray. The vertex buffer is captured by each glVertexAttribPointer call instead.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    glEnableVertexAttribArray(attrib::kPosition);
    glVertexAttribPointer(attrib::kPosition, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(attrib::kNormal);
    glVertexAttribPointer(attrib::kNormal, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(attrib::kUv);
    glVertexAttribPointer(attrib::kUv, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, uv)));
    glBindVertexArray(0);
    gpu.indexCount = static_cast<GLsizei>(mesh.indices.size());
    return gpu;
}

// One level: no shipped material samples mipmaps (bilinear is the default),
// and the driver would keep a third more for a chain. The texture's own
// filter says so before the upload, or Mesa allocates the whole chain.
GLuint UploadTexture(int width, int height, const uint8_t* pixels) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    return id;
}

// The chain below level 0, for a material that asks for trilinear filtering.
void AddMipmaps(GLuint id) {
    glBindTexture(GL_TEXTURE_2D, id);
    // glGenerateMipmap stops at the max level, so the 0 set at upload must be raised first or no
    // further level would be made. 1000 is GL's default.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1000);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glGenerateMipmap(GL_TEXTURE_2D);
}

void Free(GpuMesh& gpu) {
    glDeleteVertexArrays(1, &gpu.vao);
    glDeleteBuffers(1, &gpu.vertices);
    glDeleteBuffers(1, &gpu.indices);
    gpu = {};
}

}  // namespace

void GpuResources::Create() {
    const uint8_t white[4] = {255, 255, 255, 255};
    white_ = UploadTexture(1, 1, white);
    // Rows follow SamplerChoice::filter and columns follow its wrap, so Sampler can index with
    // them directly. Magnification has no mipmap modes, hence plain linear in the trilinear row.
    const GLint filters[3][2] = {
        {GL_NEAREST, GL_NEAREST}, {GL_LINEAR, GL_LINEAR}, {GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR}};
    const GLint wraps[2] = {GL_REPEAT, GL_CLAMP_TO_EDGE};
    for (int f = 0; f < 3; ++f) {
        for (int w = 0; w < 2; ++w) {
            GLuint& s = samplers_[f][w];
            glGenSamplers(1, &s);
            glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, filters[f][0]);
            glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, filters[f][1]);
            glSamplerParameteri(s, GL_TEXTURE_WRAP_S, wraps[w]);
            glSamplerParameteri(s, GL_TEXTURE_WRAP_T, wraps[w]);
        }
    }
    glGenBuffers(1, &instanceBuffer_);
}

void GpuResources::Release() {
    for (MeshSlot& slot : meshes_)
        if (slot.owner) Free(slot.gpu);
    for (TextureSlot& slot : textures_)
        if (slot.owner) glDeleteTextures(1, &slot.gpu.id);
    // With the vectors empty, handles still held by meshes and textures fail the range or owner
    // test in Find and lead to a new upload.
    meshes_.clear();
    textures_.clear();
    if (white_) glDeleteTextures(1, &white_);
    for (auto& row : samplers_) glDeleteSamplers(2, row);
    if (instanceBuffer_) glDeleteBuffers(1, &instanceBuffer_);
    white_ = instanceBuffer_ = 0;
}

template <class Slot>
Slot* GpuResources::Find(std::vector<Slot>& slots, uint32_t handle, const void* owner) {
    // Zero low bits must be caught here, because the subtraction below would wrap. The owner test
    // then rejects a slot that was freed or given away since the handle was written.
    if ((handle >> kSlotBits) != tag_ || (handle & kSlotMask) == 0) return nullptr;
    const uint32_t index = (handle & kSlotMask) - 1;
    if (index >= slots.size() || slots[index].owner != owner) return nullptr;
    slots[index].lastUsed = frame_;
    return &slots[index];
}

template <class Slot>
uint32_t GpuResources::Claim(std::vector<Slot>& slots, const void* owner) {
    uint32_t index = 0;
    while (index < slots.size() && slots[index].owner) ++index;
    // Growing the vector may move its slots, so a pointer obtained earlier into the same vector
    // must not be used after a Claim.
    if (index == slots.size()) slots.emplace_back();
    slots[index].owner = owner;
    slots[index].lastUsed = frame_;
    return index;
}

const GpuMesh* GpuResources::Mesh(const engine::Mesh& mesh) {
    if (MeshSlot* slot = Find(meshes_, mesh.gpuHandle, &mesh)) return &slot->gpu;
    if (!mesh.IsValid() || mesh.indices.empty()) {
        if (warned_.insert(&mesh).second)
            Log::Warning("Render: mesh '" + mesh.name +
                         "' is not drawable (its attributes or indices do not match); skipped");
        mesh.gpuHandle = 0;
        return nullptr;
    }
    const uint32_t index = Claim(meshes_, &mesh);
    meshes_[index].gpu = Upload(mesh);
    mesh.gpuHandle = MakeHandle(tag_, index);
    return &meshes_[index].gpu;
}

GLuint GpuResources::Texture(const engine::Texture* texture, bool mipmapped) {
    if (!texture) return white_;
    TextureSlot* slot = Find(textures_, texture->gpuHandle, texture);
    if (!slot) slot = NewTextureSlot(*texture);
    if (!slot) return white_;
    // The flag lives in the slot, so the chain is built at the first trilinear request and then
    // stays; a bilinear sampler simply reads level 0 of it.
    if (mipmapped && !slot->mipmapped) {
        AddMipmaps(slot->gpu.id);
        slot->mipmapped = true;
    }
    return slot->gpu.id;
}

GpuResources::TextureSlot* GpuResources::NewTextureSlot(const engine::Texture& texture) {
    if (!texture.hasPixels()) {
        // Pixels that can be loaded again are asked for without a warning. The null makes Texture
        // hand out white for now, and later lookups come back here until the pixels have arrived.
        if (texture.CanReload() && !texture.undecodable) {
            texture.RequestPixels();
            return nullptr;
        }
        if (warned_.insert(&texture).second)
            Log::Warning("Render: texture '" + texture.name + "' has " +
                         std::to_string(texture.pixels.size()) + " bytes for " +
                         std::to_string(texture.width) + "x" + std::to_string(texture.height) +
                         " pixels; drawn plain white");
        return nullptr;
    }
    const uint32_t index = Claim(textures_, &texture);
    TextureSlot& slot = textures_[index];
    slot.gpu.id = UploadTexture(texture.width, texture.height, texture.pixels.data());
    slot.kept = texture.CanReload();
    texture.gpuHandle = MakeHandle(tag_, index);
    texture.ReleasePixels();
    return &slot;
}

GLuint GpuResources::Sampler(SamplerChoice choice) const {
    return samplers_[std::clamp(choice.filter, 0, 2)][std::clamp(choice.wrap, 0, 1)];
}

void GpuResources::EndFrame() {
    ++frame_;
    // Sweeps happen only on multiples of kIdleFrames, so an idle copy goes 601 to 1200 frames
    // after its last use: one last used in frame 599 is freed at 1200, one used in frame 600 at
    // 1800.
    if (frame_ % kIdleFrames != 0) return;
    for (MeshSlot& slot : meshes_) {
        if (slot.owner && frame_ - slot.lastUsed > kIdleFrames) {
            Free(slot.gpu);
            slot.owner = nullptr;
        }
    }
    for (TextureSlot& slot : textures_) {
        if (slot.owner && !slot.kept && frame_ - slot.lastUsed > kIdleFrames) {
            glDeleteTextures(1, &slot.gpu.id);
            // Resetting the whole slot also clears mipmapped; if it stayed set, the next texture
            // placed here would not get its chain.
            slot = {};
        }
    }
}

size_t GpuResources::meshCount() const {
    size_t n = 0;
    for (const MeshSlot& slot : meshes_) n += slot.owner ? 1 : 0;
    return n;
}

size_t GpuResources::textureCount() const {
    size_t n = 0;
    for (const TextureSlot& slot : textures_) n += slot.owner ? 1 : 0;
    return n;
}

}  // namespace engine

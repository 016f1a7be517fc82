/*
 * Draws a RenderFrame with OpenGL ES 3. CreateGlesDevice checks the current context and runs Init;
 * after that Draw goes through the camera views in order and lays the UI over them. Within a view,
 * opaque items are grouped by batch key into instanced calls, the sky fills what is left, and
 * transparent items follow in the order given, merged only with direct neighbours. The passes
 * share one CPU instance list and one GL instance buffer, so each pass uploads before it draws.
 * They also share current_, which is reset at the start of a pass so that the view's uniforms are
 * set again. The GL context must be current for every call, destruction included.
 */
#include "engine/gles/gles_device.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>
#include <glm/gtc/type_ptr.hpp>
#include <string>

#include "engine/gles/gles_glyphs.h"
#include "engine/gles/gles_resources.h"
#include "engine/log/log.h"
#include "engine/render/material.h"
#include "engine/render/render_frame.h"
#include "engine/render/ui_geometry.h"

namespace engine {
namespace {

// What one world-shader instance carries (attribute slots 4..11).
struct Instance {
    // Must stay the first member: DrawInstances finds the four matrix columns from the start of
    // the instance, without an offsetof.
    glm::mat4 model;
    Vec4 tint;
    // Colour already multiplied by its strength, with the rim power in w.
    Vec4 rim;
    // Colour in xyz; w is 1 for a lit material and 0 otherwise.
    Vec4 emission;
    Vec4 swerve;
    Vec4 pulse;
};

// World-space corner shared by particles and ribbons. MakeVertexLayout describes these members to
// GL as floats, so a changed type needs a changed layout there.
struct BillboardVertex {
    Vec3 position;
    Vec2 uv;
    Color color;
};

// A draw of the transparent pass, in order.
struct TransparentRun {
    // Counts from the start of frame.transparent, not from the view's first item.
    uint32_t item = 0;   // the first item of the run
    uint32_t first = 0;  // instance or billboard vertex
    uint32_t count = 0;
    bool billboard = false;
};

// A stretch of uiVertices_ that one draw call can cover, because its texture and clip are the same
// throughout. Without a clip it is drawn with the scissor test off.
struct UiBatch {
    GLuint texture = 0;
    std::optional<PixelRect> clip;
    uint32_t first = 0;
    uint32_t count = 0;
};

Vec4 ToVec4(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}

bool Lit(const Material* material) {
    return material && (material->shader() == "Car" || material->shader() == "CarRim");
}

// Only these pay for the rim, emission and light; everything else takes the plain world shader.
bool HasSurfaceEffects(const Material* material) {
    return material && (Lit(material) || material->HasColor("_RimColor") ||
                        material->HasColor("_EmissionColor") || material->HasColor("_PulseColor"));
}

Instance InstanceOf(const DrawItem& item) {
    Instance out;
    out.model = item.model;
    const Material* m = item.material;
    Color tint = m ? m->GetColor(Material::kColor) : Color::White();
    out.tint = ToVec4(tint) * ToVec4(item.tint);
    // Without a rim colour the rim is black, so only the power in w keeps a value.
    out.rim = Vec4(0.0f, 0.0f, 0.0f, 2.0f);
    out.emission = Vec4(0.0f, 0.0f, 0.0f, Lit(m) ? 1.0f : 0.0f);
    out.swerve = Vec4(0.0f);
    out.pulse = Vec4(0.0f);
    if (!m) return out;
    if (m->HasColor("_RimColor")) {
        const Color rim = m->GetColor("_RimColor");
        // Alpha acts as the strength: a rim of (1, 0.5, 0) with alpha 0.5 is sent as (0.5, 0.25,
        // 0), which frees w for the power.
        out.rim = Vec4(rim.r * rim.a, rim.g * rim.a, rim.b * rim.a, m->GetFloat("_RimPower", 2.0f));
    }
    if (m->HasColor("_EmissionColor")) {
        const Color e = m->GetColor("_EmissionColor");
        // Keeps w, which holds the lit flag set above; the emission colour's own alpha is not
        // used.
        out.emission = Vec4(e.r, e.g, e.b, out.emission.a);
    }
    if (m->HasColor("_PulseColor")) out.pulse = ToVec4(m->GetColor("_PulseColor"));
    out.swerve = Vec4(m->GetFloat("_SwerveX"), m->GetFloat("_SwerveY"), 0.0f, 0.0f);
    return out;
}

SamplerChoice SamplerOf(const Material* material) {
    if (!material) return {};
    return {static_cast<int>(material->GetFloat("_Filter", 1.0f)),
            static_cast<int>(material->GetFloat("_Wrap", 0.0f))};
}

// The item's own texture wins over the material's. Null means neither has one, and callers pass
// that on to BindTexture.
const Texture* MainTexture(const DrawItem& item) {
    if (item.texture) return item.texture;
    if (!item.material) return nullptr;
    auto it = item.material->textures().find(Material::kMainTex);
    return it == item.material->textures().end() ? nullptr : it->second.get();
}

// Drops errors left by earlier calls, so the next check sees only its own.
void ClearGlErrors() {
    // The cap ends the loop when glGetError keeps returning an error, as it may without a usable
    // context.
    for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

uint8_t NextDeviceTag() {
    static uint8_t tag = 0;
    // Runs 1, 2, up to 255 and then 1 again, since 255 % 255 + 1 is 1; a device never gets 0.
    tag = static_cast<uint8_t>(tag % 255 + 1);
    return tag;
}

class GlesDevice final : public RenderDevice {
  public:
    GlesDevice() : resources_(NextDeviceTag()) {}
    ~GlesDevice() override {
        resources_.Release();
        atlas_.Release();
        programs_.Release();
        // GL ignores the name 0 in these deletes, so a device whose Init stopped before making
        // them can still be destroyed.
        glDeleteBuffers(1, &billboardBuffer_);
        glDeleteBuffers(1, &uiBuffer_);
        glDeleteVertexArrays(1, &billboardVao_);
        glDeleteVertexArrays(1, &uiVao_);
        glDeleteVertexArrays(1, &skyVao_);
    }

    bool Init(ScreenSize drawable, const std::vector<ShaderSource>& replacements) {
        Resize(drawable);
        // Errors left by the host's earlier calls would otherwise fail the check at the end of
        // Init.
        ClearGlErrors();
        if (!programs_.Build(replacements)) return false;
        resources_.Create();
        atlas_.Create();
        // Has no attributes on purpose, but is still bound for the sky draw, which reads no vertex
        // buffer.
        glGenVertexArrays(1, &skyVao_);
        billboardVao_ = MakeVertexLayout(billboardBuffer_, true);
        uiVao_ = MakeVertexLayout(uiBuffer_, false);
        // Layouts without instance data read an identity matrix (the fallback program uses it).
        for (GLuint c = 0; c < 4; ++c)
            glVertexAttrib4f(attrib::kModel + c, c == 0, c == 1, c == 2, c == 3);
        return glGetError() == GL_NO_ERROR;
    }

    bool drawsFrames() const override { return true; }

    void Draw(const RenderFrame& frame) override {
        CountFrame();
        stats() = {};
        const int width = frame.width > 0 ? frame.width : screenSize().width;
        const int height = frame.height > 0 ? frame.height : screenSize().height;
        glViewport(0, 0, width, height);
        // glClear obeys the scissor rectangle and the depth mask, so both are reset before the
        // whole target is cleared.
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (const CameraView& view : frame.views) DrawView(frame, view);
        DrawUi(frame.ui, width, height);
        resources_.EndFrame();
        // Remembered for ReadPixels, which must read the size that was drawn even if the screen
        // size changes afterwards.
        drawn_ = {width, height};
    }

    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) override {
        // Stays zero until the first Draw, so there is nothing to read before it.
        if (drawn_.width <= 0) return false;
        width = drawn_.width;
        height = drawn_.height;
        const size_t row = static_cast<size_t>(width) * 4;
        rgba.resize(row * static_cast<size_t>(height));
        ClearGlErrors();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        // GL rows run bottom to top.
        flip_.resize(row);
        // Swaps rows from the outside in. With a height of 3, rows 0 and 2 change places and row 1
        // stays; going past the middle would undo the swaps.
        for (int y = 0; y < height / 2; ++y) {
            uint8_t* a = rgba.data() + row * static_cast<size_t>(y);
            uint8_t* b = rgba.data() + row * static_cast<size_t>(height - 1 - y);
            std::memcpy(flip_.data(), a, row);
            std::memcpy(a, b, row);
            std::memcpy(b, flip_.data(), row);
        }
        return glGetError() == GL_NO_ERROR;
    }

  private:
    static GLuint MakeVertexLayout(GLuint& buffer, bool world) {
        GLuint vao = 0;
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &buffer);
        glBindVertexArray(vao);
        // Must be bound before the Attribute calls, because each of them records the current array
        // buffer in the vertex array. Refilling the buffer later keeps its name, so the layout
        // stays valid.
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        if (world) {
            const auto stride = static_cast<GLsizei>(sizeof(BillboardVertex));
            Attribute(attrib::kPosition, 3, stride, offsetof(BillboardVertex, position));
            Attribute(attrib::kUv, 2, stride, offsetof(BillboardVertex, uv));
            Attribute(attrib::kColor, 4, stride, offsetof(BillboardVertex, color));
        } else {
            const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
            Attribute(attrib::kPosition, 2, stride, offsetof(UiVertex, position));
            Attribute(attrib::kUv, 2, stride, offsetof(UiVertex, uv));
            Attribute(attrib::kColor, 4, stride, offsetof(UiVertex, color));
        }
        glBindVertexArray(0);
        return vao;
    }

    static void Attribute(GLuint slot, GLint size, GLsizei stride, size_t offset) {
        // With a buffer bound, GL takes the last argument as a byte offset into it, hence the cast
        // from a number to a pointer.
        glEnableVertexAttribArray(slot);
        glVertexAttribPointer(slot, size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset));
    }

    void Count(size_t triangles) {
        ++stats().drawCalls;
        stats().triangles += static_cast<int>(triangles);
    }

    // --- One camera ------------------------------------------------------

    void DrawView(const RenderFrame& frame, const CameraView& view) {
        // Kept as a member because UseWorldProgram and DrawSky read it later in the same view.
        viewProjection_ = view.projection * view.view;
        switch (view.clearFlags) {
            case CameraClearFlags::Skybox:
            case CameraClearFlags::SolidColor: {
                // Under fog the background takes the fog colour, so whatever the sky leaves
                // uncovered matches distant objects that have faded into the fog.
                const Color c = view.clearFlags == CameraClearFlags::Skybox && frame.look.fog
                                    ? frame.look.fogColor
                                    : view.backgroundColor;
                glClearColor(c.r, c.g, c.b, 1.0f);
                // Clears depth only while the depth mask is on, which is why each view turns it
                // back on after its transparent pass.
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                break;
            }
            case CameraClearFlags::Depth:
                // Keeps the colours of earlier views, so this camera draws over them whatever
                // their depth was.
                glClear(GL_DEPTH_BUFFER_BIT);
                break;
            case CameraClearFlags::Nothing:
                break;
        }
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        // Meshes wind clockwise seen from the front (the left-handed frame).
        glFrontFace(GL_CW);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        DrawOpaque(frame, view);
        // After the opaque pass, so the depth test skips every pixel they cover.
        if (view.clearFlags == CameraClearFlags::Skybox && frame.look.skybox)
            DrawSky(*frame.look.skybox);
        glEnable(GL_BLEND);
        // Transparent items are still hidden by opaque ones, but write no depth, so they cannot
        // cut holes in those drawn after them.
        glDepthMask(GL_FALSE);
        DrawTransparent(frame, view);
        glDepthMask(GL_TRUE);
        glDisable(GL_CULL_FACE);
    }

    void UseWorldProgram(const Program& p, const RenderFrame& frame, const CameraView& view) {
        glUseProgram(p.id);
        glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection_));
        glUniform3fv(p.cameraPosition, 1, glm::value_ptr(view.position));
        glUniform3fv(p.cameraForward, 1, glm::value_ptr(view.forward));
        const FrameLook& look = frame.look;
        // The shader's fog number: 0 for no fog, 1 for linear, 2 for exponential and 3 for any
        // other mode.
        int mode = 0;
        if (look.fog) {
            mode = look.fogMode == FogMode::Linear        ? 1
                   : look.fogMode == FogMode::Exponential ? 2
                                                          : 3;
        }
        glUniform1i(p.fogMode, mode);
        glUniform3f(p.fogColor, look.fogColor.r, look.fogColor.g, look.fogColor.b);
        // Uniform values stay with the program, so while current_ matches, later draws of this
        // pass can skip the whole setup.
        current_ = p.id;
        glUniform3f(p.fogParams, look.fogDensity, look.fogStart, look.fogEnd);
        glUniform3f(p.ambient, look.ambientLight.r, look.ambientLight.g, look.ambientLight.b);
        glUniform1i(p.mainTex, 0);
        glUniform1f(p.pulse, look.pulse);
    }

    // At the far plane, where nothing opaque was drawn.
    void DrawSky(const Material& sky) {
        const Program& p = programs_.Get(ProgramKind::Sky);
        // The cleared depth is 1, the same as the far plane, so the test must accept equal values;
        // a strict less-than would reject the sky everywhere.
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glUseProgram(p.id);
        current_ = p.id;
        const glm::mat4 inverse = glm::inverse(viewProjection_);
        glUniformMatrix4fv(p.inverseViewProjection, 1, GL_FALSE, glm::value_ptr(inverse));
        const Texture* texture = sky.mainTexture().get();
        // A texture comes first (2), then a gradient when the material has a top colour (1), else
        // the plain colour (0).
        const int mode = texture ? 2 : sky.HasColor("_TopColor") ? 1 : 0;
        glUniform1i(p.skyMode, mode);
        const Color tint = sky.GetColor("_Tint", sky.GetColor(Material::kColor));
        glUniform4fv(p.color, 1, glm::value_ptr(ToVec4(tint)));
        glUniform4fv(p.topColor, 1, glm::value_ptr(ToVec4(sky.GetColor("_TopColor"))));
        glUniform4fv(p.horizonColor, 1, glm::value_ptr(ToVec4(sky.GetColor("_HorizonColor"))));
        glUniform4fv(p.bottomColor, 1, glm::value_ptr(ToVec4(sky.GetColor("_BottomColor"))));
        glUniform1i(p.mainTex, 0);
        BindTexture(texture, SamplerOf(&sky));
        glBindVertexArray(skyVao_);
        // One triangle with no vertex data: the corners can differ only by their vertex index. A
        // single triangle can cover the screen by reaching past its edges.
        glDrawArrays(GL_TRIANGLES, 0, 3);
        Count(1);
    }

    // The GL texture bound.
    GLuint BindTexture(const Texture* texture, SamplerChoice sampler) {
        const GLuint handle = resources_.Texture(texture);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, handle);
        // A bound sampler object overrides the texture's own filter and wrap settings, so one
        // texture can be used with different choices in the same frame.
        glBindSampler(0, resources_.Sampler(sampler));
        return handle;
    }

    // --- Opaque: every item of one key in one instanced call -----------------

    // The group of each key, in the order keys first appear (nearest first).
    uint32_t GroupOf(uint64_t key) {
        // Open addressing with linear probing. The mask works only for a power-of-two size, and
        // the search ends only because DrawOpaque keeps at least half of the slots free. In a
        // table of 16, keys 19 and 35 both start at slot 3, so the second one moves on to slot 4.
        const size_t mask = table_.size() - 1;
        for (size_t at = static_cast<size_t>(key) & mask;; at = (at + 1) & mask) {
            auto& [k, group] = table_[at];
            if (group == kEmpty) {
                k = key;
                // The new group's number is its index in groups_, taken before the push below.
                group = static_cast<uint32_t>(groups_.size());
                groups_.push_back({0, 0});
                return group;
            }
            if (k == key) return group;
        }
    }

    void DrawOpaque(const RenderFrame& frame, const CameraView& view) {
        const uint32_t n = view.opaqueCount;
        if (n == 0) return;
        // The size doubles until it holds twice the items, the worst case being a key for each: 10
        // items need 20 slots and get 32.
        size_t side = 16;
        while (side < n * 2u) side *= 2;
        table_.assign(side, {0, kEmpty});
        groups_.clear();
        itemGroups_.resize(n);
        groupFirstItem_.clear();
        for (uint32_t i = 0; i < n; ++i) {
            const DrawItem& item = frame.opaque[view.opaqueFirst + i];
            const uint32_t g = GroupOf(item.batchKey);
            // The group number equals the list's size only when GroupOf has just made that group,
            // so groupFirstItem_ stays in step with groups_.
            if (g == groupFirstItem_.size()) groupFirstItem_.push_back(view.opaqueFirst + i);
            itemGroups_[i] = g;
            ++groups_[g].count;
        }
        // Turns counts into starting places: counts 2, 1, 3 give starts 0, 2, 3. The counts go
        // back to zero because the next loop uses them as fill positions and ends with the full
        // counts again.
        uint32_t offset = 0;
        for (Group& g : groups_) {
            g.first = offset;
            offset += g.count;
            g.count = 0;
        }
        instances_.resize(n);
        for (uint32_t i = 0; i < n; ++i) {
            Group& g = groups_[itemGroups_[i]];
            // Items with keys A, B, A, C land as A, A, B, C, so each group is one unbroken range
            // of instances and keeps its items in frame order.
            instances_[g.first + g.count++] = InstanceOf(frame.opaque[view.opaqueFirst + i]);
        }
        UploadInstances();
        // No program has the name 0, so the first draw sets the uniforms again; they may still
        // hold another view's camera.
        current_ = 0;
        for (size_t g = 0; g < groups_.size(); ++g) {
            // One item supplies the mesh, texture, sampler and program for the whole group. Items
            // that differ in any of these must therefore not share a batch key; only what Instance
            // carries may vary.
            const DrawItem& item = frame.opaque[groupFirstItem_[g]];
            DrawInstances(UseProgramFor(item, frame, view), item, groups_[g].first,
                          groups_[g].count);
        }
    }

    const Program& WorldProgramFor(const DrawItem& item) const {
        return programs_.Get(HasSurfaceEffects(item.material) ? ProgramKind::WorldEffects
                                                              : ProgramKind::World);
    }

    const Program& UseProgramFor(const DrawItem& item, const RenderFrame& frame,
                                 const CameraView& view) {
        const Program& p = WorldProgramFor(item);
        if (p.id != current_) UseWorldProgram(p, frame, view);
        return p;
    }

    void UploadInstances() {
        glBindBuffer(GL_ARRAY_BUFFER, resources_.instanceBuffer());
        const auto bytes = static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance));
        // A fresh store each time, so the driver need not wait for the last frame's draws.
        glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, instances_.data());
    }

    void DrawInstances(const Program& p, const DrawItem& item, uint32_t first, uint32_t count) {
        const GpuMesh* mesh = item.mesh ? resources_.Mesh(*item.mesh) : nullptr;
        // An item without a usable mesh is skipped without being counted, and its instances simply
        // stay unread in the buffer.
        if (!mesh || count == 0) return;
        const GLuint texture = BindTexture(MainTexture(item), SamplerOf(item.material));
        // Comparing with the white texture tells the shader whether there is a real texture to
        // sample.
        glUniform1i(p.textured, texture != resources_.whiteTexture());
        glBindVertexArray(mesh->vao);
        // The array buffer binding is not part of the vertex array, so it is set here for the
        // attribute pointers below to record.
        glBindBuffer(GL_ARRAY_BUFFER, resources_.instanceBuffer());
        const auto stride = static_cast<GLsizei>(sizeof(Instance));
        // OpenGL ES 3.0 has no draw call that starts at a later instance, so the attributes are
        // pointed at the run instead: one starting at instance 5 begins 5 * sizeof(Instance) bytes
        // in.
        const size_t base = static_cast<size_t>(first) * sizeof(Instance);
        for (GLuint c = 0; c < 4; ++c)
            InstanceAttribute(attrib::kModel + c, 4, stride, base + sizeof(Vec4) * c);
        InstanceAttribute(attrib::kTint, 4, stride, base + offsetof(Instance, tint));
        InstanceAttribute(attrib::kRim, 4, stride, base + offsetof(Instance, rim));
        InstanceAttribute(attrib::kEmission, 4, stride, base + offsetof(Instance, emission));
        // Only the used components are sent, two here and three for the pulse, so the pulse
        // colour's alpha never reaches the shader.
        InstanceAttribute(attrib::kSwerve, 2, stride, base + offsetof(Instance, swerve));
        InstanceAttribute(attrib::kPulse, 3, stride, base + offsetof(Instance, pulse));
        glDrawElementsInstanced(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(count));
        // Triangles are counted over all instances: 36 indices drawn 10 times make 120.
        Count(static_cast<size_t>(mesh->indexCount / 3) * count);
    }

    static void InstanceAttribute(GLuint slot, GLint size, GLsizei stride, size_t offset) {
        glEnableVertexAttribArray(slot);
        glVertexAttribPointer(slot, size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset));
        // Moves on once per instance instead of once per vertex.
        glVertexAttribDivisor(slot, 1);
    }

    // --- Transparent: back to front, neighbours of one key merged ------------

    void DrawTransparent(const RenderFrame& frame, const CameraView& view) {
        if (view.transparentCount == 0) return;
        // Takes over the list the opaque pass filled; those draws have already been issued, so the
        // new upload does not disturb them.
        instances_.clear();
        billboard_.clear();
        runs_.clear();
        // The first two rows of the view matrix's rotation are the camera's right and up in world
        // space. glm indexes by column first, so a row is gathered across three columns.
        right_ = Vec3(view.view[0][0], view.view[1][0], view.view[2][0]);
        up_ = Vec3(view.view[0][1], view.view[1][1], view.view[2][1]);
        for (uint32_t i = 0; i < view.transparentCount; ++i) {
            const uint32_t index = view.transparentFirst + i;
            const DrawItem& item = frame.transparent[index];
            if (item.kind == DrawKind::Mesh) {
                // Looks only at the run just before, because joining across another item would
                // change the blending order: keys A, A, B, A give three runs of 2, 1 and 1.
                if (!runs_.empty() && !runs_.back().billboard &&
                    frame.transparent[runs_.back().item].batchKey == item.batchKey) {
                    ++runs_.back().count;
                } else {
                    // Taken before the push below, so it is the index of this very instance.
                    runs_.push_back({index, static_cast<uint32_t>(instances_.size()), 1, false});
                }
                instances_.push_back(InstanceOf(item));
                continue;
            }
            const auto first = static_cast<uint32_t>(billboard_.size());
            if (item.kind == DrawKind::Particles) {
                AppendParticles(frame, item);
            } else {
                AppendRibbon(frame, item, view);
            }
            // Each particle or ribbon item keeps its own run, since its tint and swerve are
            // uniforms and not vertex data.
            runs_.push_back({index, first, static_cast<uint32_t>(billboard_.size()) - first, true});
        }
        // Everything is uploaded before the first run is drawn, so runs can switch between meshes
        // and billboards without touching the buffers' contents.
        if (!instances_.empty()) UploadInstances();
        if (!billboard_.empty()) {
            glBindBuffer(GL_ARRAY_BUFFER, billboardBuffer_);
            const auto bytes = static_cast<GLsizeiptr>(billboard_.size() * sizeof(BillboardVertex));
            glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
            glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, billboard_.data());
        }
        const Program& billboard = programs_.Get(ProgramKind::Billboard);
        current_ = 0;
        for (const TransparentRun& run : runs_) {
            const DrawItem& item = frame.transparent[run.item];
            const Program& p = run.billboard ? billboard : WorldProgramFor(item);
            if (p.id != current_) UseWorldProgram(p, frame, view);
            const bool additive = item.material && item.material->GetFloat("_Additive") == 1.0f;
            // Additive items add their colour to what is there, the others mix with it by alpha.
            // It is set for each run because the one before may have used the other.
            glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
            if (!run.billboard) {
                DrawInstances(p, item, run.first, run.count);
                continue;
            }
            DrawBillboards(p, item, run);
        }
    }

    void DrawBillboards(const Program& p, const DrawItem& item, const TransparentRun& run) {
        const Material* m = item.material;
        const Color tint = m ? m->GetColor(Material::kColor) : Color::White();
        glUniform4f(p.color, tint.r, tint.g, tint.b, tint.a);
        glUniform2f(p.swerve, m ? m->GetFloat("_SwerveX") : 0.0f,
                    m ? m->GetFloat("_SwerveY") : 0.0f);
        BindTexture(MainTexture(item), SamplerOf(m));
        glBindVertexArray(billboardVao_);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
        Count(run.count / 3);
    }

    void Quad(const BillboardVertex (&v)[4]) {
        // Splits the quad into triangles 0-1-2 and 0-2-3, so the corners must come in order around
        // the edge.
        for (int i : {0, 1, 2, 0, 2, 3}) billboard_.push_back(v[i]);
    }

    void AppendParticles(const RenderFrame& frame, const DrawItem& item) {
        for (uint32_t i = item.first; i < item.first + item.count; ++i) {
            const ParticleQuad& q = frame.particles[i];
            // The size is the full edge length: a particle of size 2 reaches 1 unit from its
            // centre along each camera axis.
            const Vec3 r = right_ * (q.size * 0.5f), u = up_ * (q.size * 0.5f);
            Quad({{q.position - r - u, {0, 1}, q.color},
                  {q.position - r + u, {0, 0}, q.color},
                  {q.position + r + u, {1, 0}, q.color},
                  {q.position + r - u, {1, 1}, q.color}});
        }
    }

    // Each segment turned to face the camera, its width from the points' widths.
    void AppendRibbon(const RenderFrame& frame, const DrawItem& item, const CameraView& view) {
        const RibbonPoint* p = frame.ribbonPoints.data() + item.first;
        auto side = [&](uint32_t i) {
            // The direction at a point runs from the point before to the point after, clamped at
            // the ends. Of four points, point 1 uses 0 and 2, while point 3 uses 2 and 3.
            const uint32_t a = i == 0 ? 0 : i - 1;
            const uint32_t b = std::min(i + 1, item.count - 1);
            const Vec3 along = p[b].position - p[a].position;
            // Perpendicular to both the ribbon and the line to the camera, which is what turns the
            // strip to face the viewer.
            Vec3 s = glm::cross(along, view.position - p[i].position);
            const float length = glm::length(s);
            // Points that coincide, or a ribbon seen end-on, give no direction; it then narrows to
            // nothing instead of dividing by zero.
            return length > 1e-6f ? s * (0.5f * p[i].width / length) : Vec3(0.0f);
        };
        const float last = static_cast<float>(std::max(item.count - 1, 1u));
        // Fewer than two points add no vertices. Neighbouring segments use the same side vector at
        // their shared point, so no gap opens between them.
        for (uint32_t i = 0; i + 1 < item.count; ++i) {
            const Vec3 s0 = side(i), s1 = side(i + 1);
            // The texture is stretched once over the ribbon by point number, not by length: with 5
            // points, segment 1 covers 0.25 to 0.5.
            const float u0 = static_cast<float>(i) / last, u1 = static_cast<float>(i + 1) / last;
            Quad({{p[i].position - s0, {u0, 1}, p[i].color},
                  {p[i].position + s0, {u0, 0}, p[i].color},
                  {p[i + 1].position + s1, {u1, 0}, p[i + 1].color},
                  {p[i + 1].position - s1, {u1, 1}, p[i + 1].color}});
        }
    }

    // --- UI -----------------------------------------------------------------

    void DrawUi(const UiFrame& ui, int width, int height) {
        if (ui.items.empty()) return;
        BuildUi(ui);
        if (uiVertices_.empty()) return;
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        // Alpha is blended separately so that an opaque target stays opaque: 0.5 over 1 gives 0.5
        // + 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        const Program& p = programs_.Get(ProgramKind::Ui);
        glUseProgram(p.id);
        glUniform2f(p.screen, static_cast<float>(width), static_cast<float>(height));
        glUniform1i(p.mainTex, 0);
        glBindVertexArray(uiVao_);
        glBindBuffer(GL_ARRAY_BUFFER, uiBuffer_);
        const auto bytes = static_cast<GLsizeiptr>(uiVertices_.size() * sizeof(UiVertex));
        glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, uiVertices_.data());
        glActiveTexture(GL_TEXTURE0);
        glBindSampler(0, resources_.Sampler({1, 1}));
        for (const UiBatch& batch : uiBatches_) {
            if (batch.clip) {
                glEnable(GL_SCISSOR_TEST);
                const PixelRect& c = *batch.clip;
                // Sizes are rounded, so a width of 10.6 becomes 11, and negative ones become 0,
                // because GL reports an error for a negative scissor size.
                glScissor(static_cast<GLint>(c.x), static_cast<GLint>(c.y),
                          static_cast<GLsizei>(std::max(c.width, 0.0f) + 0.5f),
                          static_cast<GLsizei>(std::max(c.height, 0.0f) + 0.5f));
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            glBindTexture(GL_TEXTURE_2D, batch.texture);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(batch.first),
                         static_cast<GLsizei>(batch.count));
            Count(batch.count / 3);
        }
        glDisable(GL_SCISSOR_TEST);
    }

    void BuildUi(const UiFrame& ui) {
        // A restart of the atlas mid-way moves glyphs placed earlier; build once more.
        for (int attempt = 0; attempt < 2; ++attempt) {
            // Compared after the items are placed: if it changed on the way, texture coordinates
            // already written may point at the wrong glyphs, so the lists are cleared and filled
            // again.
            const uint64_t generation = atlas_.generation();
            uiVertices_.clear();
            uiBatches_.clear();
            for (const UiItem& item : ui.items) {
                const auto first = static_cast<uint32_t>(uiVertices_.size());
                GLuint texture = atlas_.texture();
                if (item.kind == UiItemKind::Image) {
                    texture = AppendImage(ui.images[item.index]);
                } else {
                    AppendText(ui, ui.texts[item.index]);
                }
                AddToBatch(texture, item.clip, first);
            }
            if (atlas_.generation() == generation) return;
        }
    }

    GLuint AppendImage(const UiImage& image) {
        const size_t first = uiVertices_.size();
        AppendImageTriangles(image, uiVertices_);
        if (image.texture) return resources_.Texture(image.texture);
        // Plain colours sample the atlas's white corner, so they batch with text.
        for (size_t i = first; i < uiVertices_.size(); ++i)
            uiVertices_[i].uv = GlyphAtlas::whiteUv();
        return atlas_.texture();
    }

    void AppendText(const UiFrame& ui, const UiText& text) {
        if (!text.fontFile) return;
        // Glyphs are looked up by whole pixel sizes: 17.6 asks for 18.
        const int size = static_cast<int>(text.pixelSize + 0.5f);
        for (uint32_t i = text.firstGlyph; i < text.firstGlyph + text.glyphCount; ++i) {
            const UiGlyph& g = ui.glyphs[i];
            const AtlasGlyph* glyph = atlas_.Find(*text.fontFile, size, g.codepoint);
            // Skipping a glyph with nothing to draw does not shift the rest, as each one brings
            // its own pen position.
            if (!glyph || glyph->size.x <= 0.0f) continue;
            // Whole-pixel pen positions keep the glyph's texels on screen pixels, which keeps the
            // text sharp.
            const Vec2 topLeft(std::round(g.pen.x) + glyph->offset.x,
                               std::round(g.pen.y) + glyph->offset.y);
            const Vec2 lo(topLeft.x, topLeft.y - glyph->size.y);
            const Vec2 hi(topLeft.x + glyph->size.x, topLeft.y);
            auto v = [&](Vec2 at, Vec2 uv) { uiVertices_.push_back({at, uv, text.color}); };
            // The screen's y grows upwards here while the glyph's v grows downwards, so the bottom
            // corners take uvMax.y.
            v(lo, {glyph->uvMin.x, glyph->uvMax.y});
            v({lo.x, hi.y}, glyph->uvMin);
            v(hi, {glyph->uvMax.x, glyph->uvMin.y});
            v(lo, {glyph->uvMin.x, glyph->uvMax.y});
            v(hi, {glyph->uvMax.x, glyph->uvMin.y});
            v({hi.x, lo.y}, glyph->uvMax);
        }
    }

    static bool SameClip(const std::optional<PixelRect>& a, const std::optional<PixelRect>& b) {
        if (a.has_value() != b.has_value()) return false;
        // Two missing clips count as equal; otherwise the four values must match exactly.
        return !a ||
               (a->x == b->x && a->y == b->y && a->width == b->width && a->height == b->height);
    }

    void AddToBatch(GLuint texture, const std::optional<PixelRect>& clip, uint32_t first) {
        const auto count = static_cast<uint32_t>(uiVertices_.size()) - first;
        if (count == 0) return;
        // Only the last batch may grow. Its vertices end where the new ones start, so a larger
        // count is enough, and the painting order is kept.
        if (!uiBatches_.empty() && uiBatches_.back().texture == texture &&
            SameClip(uiBatches_.back().clip, clip)) {
            uiBatches_.back().count += count;
            return;
        }
        uiBatches_.push_back({texture, clip, first, count});
    }

    struct Group {
        uint32_t first;
        uint32_t count;
    };
    // A free slot is marked by its group and not by its key, so every key value can be used, 0
    // included.
    static constexpr uint32_t kEmpty = UINT32_MAX;

    GpuResources resources_;
    Programs programs_;
    GlyphAtlas atlas_;
    GLuint skyVao_ = 0, billboardVao_ = 0, billboardBuffer_ = 0, uiVao_ = 0, uiBuffer_ = 0;
    glm::mat4 viewProjection_{1.0f};
    GLuint current_ = 0;  // the program in use
    Vec3 right_{1, 0, 0}, up_{0, 1, 0};
    ScreenSize drawn_{0, 0};
    // Reused every frame, so a steady frame allocates nothing.
    std::vector<std::pair<uint64_t, uint32_t>> table_;
    std::vector<Group> groups_;
    std::vector<uint32_t> itemGroups_, groupFirstItem_;
    // Filled by the opaque pass and then again by the transparent pass of each view; its contents
    // are valid only until the next pass.
    std::vector<Instance> instances_;
    std::vector<BillboardVertex> billboard_;
    std::vector<TransparentRun> runs_;
    std::vector<UiVertex> uiVertices_;
    std::vector<UiBatch> uiBatches_;
    std::vector<uint8_t> flip_;
};

}  // namespace

std::unique_ptr<RenderDevice> CreateGlesDevice(ScreenSize drawable,
                                               std::vector<ShaderSource> replacements) {
    // glGetString returns null when no context is current, which the check below reports as
    // missing.
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // Compares the first 11 characters, so "OpenGL ES 3.2" passes, while "OpenGL ES 2.0" and a
    // desktop version that starts with its number do not.
    if (!version || std::strncmp(version, "OpenGL ES 3", 11) != 0) {
        Log::Error(std::string("Render: OpenGL ES 3 is needed; the current context is ") +
                   (version ? version : "missing"));
        return nullptr;
    }
    auto device = std::make_unique<GlesDevice>();
    // On failure the unique_ptr destroys the half-made device, which frees its GL objects while
    // the context is still current.
    if (!device->Init(drawable, replacements)) {
        Log::Error("Render: the OpenGL ES 3 device could not be set up");
        return nullptr;
    }
    return device;
}

}  // namespace engine

/*
 * Draws one camera view in a fixed order: clear, opaque meshes, sky, then transparent items.
 * Opaque items are grouped by batch key through a small hash table and drawn instanced, while
 * transparent ones keep their given order and merge only with a direct neighbour. Both paths fill
 * CPU arrays first, upload them, and then draw by offset into the buffers. Draw sets the
 * view-projection matrix and the stats pointer that the helpers read, and current_ tracks the
 * program in use so uniforms are sent only on a switch.
 */
#include "engine/gles/gles_world_pass.h"

#include <algorithm>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/material.h"

namespace engine {
namespace {

Vec4 ToVec4(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}

const MaterialSurface& SurfaceOf(const Material* material) {
    // One shared default surface stands in for a null material, so callers need no null check and
    // the reference stays valid.
    static const MaterialSurface plain;
    return material ? material->surface() : plain;
}

WorldPass::Instance InstanceOf(const DrawItem& item) {
    const MaterialSurface& s = SurfaceOf(item.material);
    WorldPass::Instance out;
    out.model = item.model;
    out.tint = ToVec4(s.color) * ToVec4(item.tint);
    // The rim colour is multiplied by its alpha here, which frees w to carry the power. Without a
    // rim the colour is black, so it has nothing to add.
    out.rim = s.hasRim ? Vec4(Vec3(s.rim.r, s.rim.g, s.rim.b) * s.rim.a, s.rimPower)
                       : Vec4(0.0f, 0.0f, 0.0f, 2.0f);
    const Vec3 emission = s.hasEmission ? Vec3(s.emission.r, s.emission.g, s.emission.b) : Vec3(0);
    out.emission = Vec4(emission, s.lit ? 1.0f : 0.0f);
    out.bend = Vec4(s.bend, 0.0f, 0.0f);
    out.pulse = s.hasPulse ? ToVec4(s.pulse) : Vec4(0.0f);
    return out;
}

SamplerChoice SamplerOf(const Material* material) {
    const MaterialSurface& s = SurfaceOf(material);
    return {s.filter, s.wrap};
}

const Texture* MainTexture(const DrawItem& item) {
    return item.texture ? item.texture : SurfaceOf(item.material).mainTexture;
}

void Attribute(GLuint slot, GLint size, GLsizei stride, size_t offset) {
    glEnableVertexAttribArray(slot);
    glVertexAttribPointer(slot, size, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offset));
}

void InstanceAttribute(GLuint slot, GLint size, GLsizei stride, size_t offset) {
    Attribute(slot, size, stride, offset);
    // Divisor 1 advances the attribute once per instance instead of once per vertex. It is stored
    // in the bound vertex array, so the mesh's own must be bound before this.
    glVertexAttribDivisor(slot, 1);
}

}  // namespace

// Creates the buffer as well as the vertex array and hands it out through buffer; the caller owns
// both and deletes them. The buffer gets no storage here, since the layout records only its name
// and byte offsets.
GLuint MakeVertexLayout(GLuint& buffer, GLsizei stride, GLint positionSize, size_t position,
                        size_t uv, size_t color) {
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &buffer);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    Attribute(attrib::kPosition, positionSize, stride, position);
    Attribute(attrib::kUv, 2, stride, uv);
    Attribute(attrib::kColor, 4, stride, color);
    glBindVertexArray(0);
    return vao;
}

void WorldPass::Create() {
    glGenVertexArrays(1, &skyVao_);
    billboardVao_ = MakeVertexLayout(billboardBuffer_, sizeof(BillboardVertex), 3,
                                     offsetof(BillboardVertex, position),
                                     offsetof(BillboardVertex, uv), offsetof(BillboardVertex, color));
}

void WorldPass::Release() {
    glDeleteBuffers(1, &billboardBuffer_);
    glDeleteVertexArrays(1, &billboardVao_);
    glDeleteVertexArrays(1, &skyVao_);
    billboardBuffer_ = billboardVao_ = skyVao_ = 0;
}

void WorldPass::Count(size_t triangles) {
    ++stats_->drawCalls;
    stats_->triangles += static_cast<int>(triangles);
}

void WorldPass::Clear(const RenderFrame& frame, const CameraView& view) {
    switch (view.clearFlags) {
        case CameraClearFlags::Skybox:
        case CameraClearFlags::SolidColor: {
            // With fog on, a skybox view clears to the fog colour, so pixels that no sky covers
            // match fully fogged meshes.
            const Color c = view.clearFlags == CameraClearFlags::Skybox && frame.look.fog
                                ? frame.look.fogColor
                                : view.backgroundColor;
            glClearColor(c.r, c.g, c.b, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        case CameraClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Nothing:
            break;
    }
}

void WorldPass::Draw(const RenderFrame& frame, const CameraView& view,
                     RenderDevice::FrameStats& stats) {
    stats_ = &stats;
    viewProjection_ = view.projection * view.view;
    Clear(frame, view);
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
        DrawSky(*frame.look.skybox, frame.look);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    DrawTransparent(frame, view);
    // glClear obeys the depth mask too, so the next view's Clear would leave old depths in place
    // if this stayed off.
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
}

// Uniform values belong to a program, so the whole set is sent after each switch. World and
// billboard programs share this method: a uniform that one of them lacks has location -1, which GL
// ignores.
void WorldPass::UseWorldProgram(const Program& p, const RenderFrame& frame,
                                const CameraView& view) {
    glUseProgram(p.id);
    current_ = p.id;
    glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection_));
    glUniform3fv(p.cameraPosition, 1, glm::value_ptr(view.position));
    glUniform3fv(p.cameraForward, 1, glm::value_ptr(view.forward));
    const FrameLook& look = frame.look;
    int mode = 0;
    if (look.fog) {
        mode = look.fogMode == FogMode::Linear        ? 1
               : look.fogMode == FogMode::Exponential ? 2
                                                      : 3;
    }
    glUniform1i(p.fogMode, mode);
    glUniform3f(p.fogColor, look.fogColor.r, look.fogColor.g, look.fogColor.b);
    glUniform3f(p.fogParams, look.fogDensity, look.fogStart, look.fogEnd);
    glUniform2f(p.fogHeight, look.fogHeight, look.fogHeightFalloff);
    glUniform3f(p.ambient, look.ambientLight.r, look.ambientLight.g, look.ambientLight.b);
    glUniform1i(p.mainTex, 0);
    glUniform1f(p.pulse, look.pulse);
}

// At the far plane, where nothing opaque was drawn.
void WorldPass::DrawSky(const Material& sky, const FrameLook& look) {
    const Program& p = programs_.Get(ProgramKind::Sky);
    // Less-or-equal lets the sky pass where its depth equals the cleared far value; GL_LESS would
    // reject it there.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(p.id);
    current_ = p.id;
    const glm::mat4 inverse = glm::inverse(viewProjection_);
    glUniformMatrix4fv(p.inverseViewProjection, 1, GL_FALSE, glm::value_ptr(inverse));
    const Texture* texture = sky.surface().mainTexture;
    // A texture wins over a gradient, and a sky with neither gets mode 0.
    const int mode = texture ? 2 : sky.HasColor("_TopColor") ? 1 : 0;
    glUniform1i(p.skyMode, mode);
    glUniform1i(p.fogMode, look.fog ? 1 : 0);
    glUniform3f(p.fogColor, look.fogColor.r, look.fogColor.g, look.fogColor.b);
    const Color tint = sky.GetColor("_Tint", sky.GetColor(Material::kColor));
    glUniform4fv(p.color, 1, glm::value_ptr(ToVec4(tint)));
    glUniform4fv(p.topColor, 1, glm::value_ptr(ToVec4(sky.GetColor("_TopColor"))));
    glUniform4fv(p.horizonColor, 1, glm::value_ptr(ToVec4(sky.GetColor("_HorizonColor"))));
    glUniform4fv(p.bottomColor, 1, glm::value_ptr(ToVec4(sky.GetColor("_BottomColor"))));
    glUniform1i(p.mainTex, 0);
    BindTexture(texture, SamplerOf(&sky));
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    Count(1);
}

// The GL texture bound.
GLuint WorldPass::BindTexture(const Texture* texture, SamplerChoice sampler) {
    // Looked up before the bind calls, as a first use uploads the texture and changes the binding
    // itself. Filters of 2 and up ask for mipmaps, in line with Sampler's clamp to trilinear.
    const GLuint handle = resources_.Texture(texture, sampler.filter >= 2);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, handle);
    glBindSampler(0, resources_.Sampler(sampler));
    return handle;
}

// --- Opaque: every item of one key in one instanced call -----------------

// The group of each key, in the order keys first appear (nearest first).
uint32_t WorldPass::GroupOf(uint64_t key) {
    // Linear probing in a table whose size is a power of two, so a mask replaces the modulo: with
    // 16 entries key 35 starts at 3 and, if key 19 sits there, moves on to 4. An entry is free
    // when its group is kEmpty, so a key of 0 works too. The table must keep a free entry, or a
    // new key would loop forever; DrawOpaque sizes it for that.
    const size_t mask = table_.size() - 1;
    for (size_t at = static_cast<size_t>(key) & mask;; at = (at + 1) & mask) {
        auto& [k, group] = table_[at];
        if (group == kEmpty) {
            k = key;
            group = static_cast<uint32_t>(groups_.size());
            groups_.push_back({0, 0});
            return group;
        }
        if (k == key) return group;
    }
}

void WorldPass::DrawOpaque(const RenderFrame& frame, const CameraView& view) {
    const uint32_t n = view.opaqueCount;
    if (n == 0) return;
    // At least twice as many entries as items, which keeps probes short: 10 items get 32, and 8 or
    // fewer get 16.
    size_t side = 16;
    while (side < n * 2u) side *= 2;
    table_.assign(side, {0, kEmpty});
    groups_.clear();
    itemGroups_.resize(n);
    groupFirstItem_.clear();
    // A counting sort by group: count the items, turn the counts into start offsets, then place
    // each instance. For keys A B A C B A the counts are 3, 2, 1 and the starts 0, 3, 5, so the
    // instances end up as A A A B B C.
    for (uint32_t i = 0; i < n; ++i) {
        const DrawItem& item = frame.opaque[view.opaqueFirst + i];
        const uint32_t g = GroupOf(item.batchKey);
        // g equals the size only when GroupOf has just made the group, so this list stays parallel
        // to groups_.
        if (g == groupFirstItem_.size()) groupFirstItem_.push_back(view.opaqueFirst + i);
        itemGroups_[i] = g;
        ++groups_[g].count;
    }
    uint32_t offset = 0;
    for (Group& g : groups_) {
        g.first = offset;
        offset += g.count;
        // The count restarts as the fill position within the group and is back at its full value
        // after the next loop.
        g.count = 0;
    }
    instances_.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        Group& g = groups_[itemGroups_[i]];
        instances_[g.first + g.count++] = InstanceOf(frame.opaque[view.opaqueFirst + i]);
    }
    UploadInstances();
    // Zero names no program object, so the first group sends its uniforms even if the same program
    // last served another view.
    current_ = 0;
    for (size_t g = 0; g < groups_.size(); ++g) {
        // The first item supplies mesh, texture, sampler and program for the whole group, so items
        // may share a batchKey only if these agree. Tint, rim, emission, bend and pulse may
        // differ, as they travel per instance.
        const DrawItem& item = frame.opaque[groupFirstItem_[g]];
        const Program& p = WorldProgramFor(item);
        if (p.id != current_) UseWorldProgram(p, frame, view);
        DrawInstances(p, item, groups_[g].first, groups_[g].count);
    }
}

// Only surfaces with effects pay for the rim, emission and light.
const Program& WorldPass::WorldProgramFor(const DrawItem& item) const {
    return programs_.Get(SurfaceOf(item.material).effects() ? ProgramKind::WorldEffects
                                                            : ProgramKind::World);
}

void WorldPass::UploadInstances() {
    glBindBuffer(GL_ARRAY_BUFFER, resources_.instanceBuffer());
    const auto bytes = static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance));
    // A fresh store each time, so the driver need not wait for the last frame's draws.
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, instances_.data());
}

void WorldPass::DrawInstances(const Program& p, const DrawItem& item, uint32_t first,
                              uint32_t count) {
    const GpuMesh* mesh = item.mesh ? resources_.Mesh(*item.mesh) : nullptr;
    if (!mesh || count == 0) return;
    const GLuint texture = BindTexture(MainTexture(item), SamplerOf(item.material));
    glUniform1i(p.textured, texture != resources_.whiteTexture());
    glBindVertexArray(mesh->vao);
    glBindBuffer(GL_ARRAY_BUFFER, resources_.instanceBuffer());
    const auto stride = static_cast<GLsizei>(sizeof(Instance));
    // GL ES 3.0 draws take no base instance, so the run's start goes into the attribute offsets:
    // with first = 5 the model columns begin at 5 * sizeof(Instance). The offsets are stored in
    // the mesh's vertex array and have to be set again for each draw.
    const size_t base = static_cast<size_t>(first) * sizeof(Instance);
    for (GLuint c = 0; c < 4; ++c)
        InstanceAttribute(attrib::kModel + c, 4, stride, base + sizeof(Vec4) * c);
    InstanceAttribute(attrib::kTint, 4, stride, base + offsetof(Instance, tint));
    InstanceAttribute(attrib::kRim, 4, stride, base + offsetof(Instance, rim));
    InstanceAttribute(attrib::kEmission, 4, stride, base + offsetof(Instance, emission));
    InstanceAttribute(attrib::kSwerve, 2, stride, base + offsetof(Instance, bend));
    InstanceAttribute(attrib::kPulse, 3, stride, base + offsetof(Instance, pulse));
    glDrawElementsInstanced(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(count));
    Count(static_cast<size_t>(mesh->indexCount / 3) * count);
}

// --- Transparent: back to front, neighbours of one key merged ------------

void WorldPass::DrawTransparent(const RenderFrame& frame, const CameraView& view) {
    if (view.transparentCount == 0) return;
    instances_.clear();
    billboard_.clear();
    runs_.clear();
    // The first two rows of the view matrix are the camera's right and up axes in world space. glm
    // indexes the column first, so a row is read across the columns.
    right_ = Vec3(view.view[0][0], view.view[1][0], view.view[2][0]);
    up_ = Vec3(view.view[0][1], view.view[1][1], view.view[2][1]);
    for (uint32_t i = 0; i < view.transparentCount; ++i) {
        const uint32_t index = view.transparentFirst + i;
        const DrawItem& item = frame.transparent[index];
        if (item.kind == DrawKind::Mesh) {
            // Blending depends on the order, so a mesh joins only the run directly before it, and
            // a particle or ribbon item in between starts a new one. A run's first counts
            // instances for meshes but vertices of billboard_ for billboards.
            if (!runs_.empty() && !runs_.back().billboard &&
                frame.transparent[runs_.back().item].batchKey == item.batchKey) {
                ++runs_.back().count;
            } else {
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
        runs_.push_back({index, first, static_cast<uint32_t>(billboard_.size()) - first, true});
    }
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
        const bool additive = SurfaceOf(item.material).additive;
        // An additive surface leaves the background at full weight and so only brightens it;
        // others dim it by their alpha. Set for each run, as neighbours may differ.
        glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        if (!run.billboard) {
            DrawInstances(p, item, run.first, run.count);
            continue;
        }
        DrawBillboards(p, item, run);
    }
}

void WorldPass::DrawBillboards(const Program& p, const DrawItem& item, const TransparentRun& run) {
    const MaterialSurface& s = SurfaceOf(item.material);
    glUniform4fv(p.color, 1, glm::value_ptr(ToVec4(s.color)));
    glUniform2f(p.swerve, s.bend.x, s.bend.y);
    BindTexture(MainTexture(item), SamplerOf(item.material));
    glBindVertexArray(billboardVao_);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
    Count(run.count / 3);
}

void WorldPass::Quad(const BillboardVertex (&v)[4]) {
    // The corners come in order around the quad, and the two triangles share the diagonal from 0
    // to 2.
    for (int i : {0, 1, 2, 0, 2, 3}) billboard_.push_back(v[i]);
}

// Squares facing the camera; with a "_Stretch" material, streaks instead: long
// along the particle's motion (its speed times the stretch in seconds), as
// wide as its size across, and fading in as they lengthen, so slow ones
// barely show.
void WorldPass::AppendParticles(const RenderFrame& frame, const DrawItem& item) {
    const float stretch = SurfaceOf(item.material).stretch;
    const Vec3 toCamera = glm::cross(right_, up_);
    for (uint32_t i = item.first; i < item.first + item.count; ++i) {
        const ParticleQuad& q = frame.particles[i];
        Vec3 r = right_ * (q.size * 0.5f), u = up_ * (q.size * 0.5f);
        Color color = q.color;
        if (stretch > 0.0f) {
            // The motion seen across the view; a particle coming straight at the camera stays square.
            const Vec3 across = q.velocity - toCamera * glm::dot(q.velocity, toCamera);
            const float length = glm::length(across) * stretch;
            // Keeps a near-zero vector out of the division and normalize below; a particle under
            // the limit stays square with its own alpha.
            if (length > 1e-4f) {
                const Vec3 along = across / glm::length(across);
                // Half the streak's length, along the motion. With size 0.2, a speed across the
                // view of 10 and a stretch of 0.05, length is 0.5, so the streak is 0.7 long and
                // 0.2 wide.
                u = along * (0.5f * (q.size + length));
                r = glm::normalize(glm::cross(along, toCamera)) * (q.size * 0.5f);
                color.a *= std::min(1.0f, length / (kStreakFullLength * q.size));
            }
        }
        Quad({{q.position - r - u, {0, 1}, color},
              {q.position - r + u, {0, 0}, color},
              {q.position + r + u, {1, 0}, color},
              {q.position + r - u, {1, 1}, color}});
    }
}

// Each segment turned to face the camera, its width from the points' widths.
void WorldPass::AppendRibbon(const RenderFrame& frame, const DrawItem& item,
                             const CameraView& view) {
    const RibbonPoint* p = frame.ribbonPoints.data() + item.first;
    // Gives half the ribbon's width at a point as a vector across both the ribbon and the line of
    // sight. The direction runs between the point's two neighbours, or to the single one at an
    // end, and adjoining segments use the same result, so their quads meet without a gap. A width
    // of 0.4 gives a vector 0.2 long. Where the ribbon points straight at the camera or its points
    // coincide, the cross product vanishes and the width becomes zero.
    auto side = [&](uint32_t i) {
        const uint32_t a = i == 0 ? 0 : i - 1;
        const uint32_t b = std::min(i + 1, item.count - 1);
        const Vec3 along = p[b].position - p[a].position;
        Vec3 s = glm::cross(along, view.position - p[i].position);
        const float length = glm::length(s);
        return length > 1e-6f ? s * (0.5f * p[i].width / length) : Vec3(0.0f);
    };
    const float last = static_cast<float>(std::max(item.count - 1, 1u));
    // Written as i + 1 < count because count - 1 would wrap for an empty ribbon; fewer than two
    // points add nothing. With 5 points last is 4, so segment 1 spans u from 0.25 to 0.5.
    for (uint32_t i = 0; i + 1 < item.count; ++i) {
        const Vec3 s0 = side(i), s1 = side(i + 1);
        const float u0 = static_cast<float>(i) / last, u1 = static_cast<float>(i + 1) / last;
        Quad({{p[i].position - s0, {u0, 1}, p[i].color},
              {p[i].position + s0, {u0, 0}, p[i].color},
              {p[i + 1].position + s1, {u1, 0}, p[i + 1].color},
              {p[i + 1].position - s1, {u1, 1}, p[i + 1].color}});
    }
}

}  // namespace engine

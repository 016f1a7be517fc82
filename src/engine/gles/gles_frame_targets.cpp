/*
 * Owns the off-screen targets the world is drawn into and turns them into the window's picture.
 * Configure chooses one of three routes: multisampled buffers resolved into a texture, that
 * texture drawn into directly, or the window itself when no effect needs a copy. BeginWorld binds
 * the start of the route and EndWorld finishes it with resolve, glow and final pass. Both branch
 * on samples_, glow_ and edgeFilter_, so a change to one has to be matched in the other. Configure
 * must run before them, and again after Release.
 */
#include "engine/gles/gles_frame_targets.h"

#include <algorithm>
#include <string>

#include "engine/log/log.h"

namespace engine {
namespace {

void Count(RenderDevice::FrameStats& stats) {
    ++stats.screenPasses;
}

}  // namespace

void FrameTargets::Configure(ScreenSize size, int samples, bool edgeFilter, bool glow) {
    samples = std::max(samples, 1);
    // Compares with the count asked for, not the one obtained. If 8 were wanted and the driver
    // gave 4, comparing with samples_ would rebuild every target on every frame.
    if (configured_ && size == size_ && samples == wanted_ && edgeFilter == wantedEdgeFilter_ &&
        glow == glow_)
        return;
    // Has to come before the fields are set, since it resets configured_, samples_ and
    // edgeFilter_.
    Release();
    configured_ = true;
    size_ = size;
    wanted_ = samples;
    wantedEdgeFilter_ = edgeFilter;
    glow_ = glow;
    samples_ = 1;
    // The screen passes read no vertex buffers; a vertex array of their own keeps other meshes'
    // attribute set-up out of them.
    glGenVertexArrays(1, &screenVao_);
    // A bound sampler overrides the texture's own filter and wrap. MakeLevel leaves those at GL's
    // defaults, where wrapping repeats and would bleed one screen edge into the opposite one.
    glGenSamplers(1, &linearSampler_);
    glSamplerParameteri(linearSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(linearSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(linearSampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(linearSampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // On failure samples_ stays 1, so the rest of the set-up goes on along the single-sample
    // route.
    if (wanted_ > 1 && !MakeMultisampled()) {
        Log::Warning("Render: " + std::to_string(wanted_) +
                     "x multisampling is not available; edges are drawn without it");
    }
    // Multisampled edges are smooth already.
    edgeFilter_ = edgeFilter && samples_ == 1;
    // Nothing needs the world as a texture, so no target is made and BeginWorld binds the window.
    if (!glow_ && !edgeFilter_ && samples_ == 1) return;
    // Multisamples resolve only into a target of their own format, never the window's.
    resolved_ = MakeLevel(size.width, size.height);
    if (samples_ == 1) {
        // The world is drawn into the resolved texture itself, so it needs a depth buffer.
        glGenRenderbuffers(1, &resolvedDepth_);
        glBindRenderbuffer(GL_RENDERBUFFER, resolvedDepth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.width, size.height);
        glBindFramebuffer(GL_FRAMEBUFFER, resolved_.framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  resolvedDepth_);
    }
    // The first level is a quarter of the window each way and each later one half of the level
    // before: 720x1280 gives 180x320, 90x160 and 45x80. The floor of 1 matters for tiny windows,
    // where 3 / 4 would be 0 and texture storage cannot have a zero side.
    int w = size.width, h = size.height;
    for (Level& level : glowLevels_) {
        if (!glow_) break;
        w = std::max(1, w / (&level == glowLevels_ ? 4 : 2));
        h = std::max(1, h / (&level == glowLevels_ ? 4 : 2));
        level = MakeLevel(w, h);
    }
    // MakeLevel leaves its own framebuffer bound.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Makes the colour and depth buffers with one shared sample count, which a complete framebuffer
// requires. The request is cut to the driver's limit: 8 wanted with a limit of 4 gives 4, and
// anything under 2 counts as unavailable.
bool FrameTargets::MakeMultisampled() {
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    const int samples = std::min(wanted_, static_cast<int>(most));
    if (samples < 2) return false;
    glGenRenderbuffers(1, &msColor_);
    glBindRenderbuffer(GL_RENDERBUFFER, msColor_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, size_.width,
                                     size_.height);
    glGenRenderbuffers(1, &msDepth_);
    glBindRenderbuffer(GL_RENDERBUFFER, msDepth_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, size_.width,
                                     size_.height);
    glGenFramebuffers(1, &msFramebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, msFramebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth_);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        glDeleteFramebuffers(1, &msFramebuffer_);
        glDeleteRenderbuffers(1, &msColor_);
        glDeleteRenderbuffers(1, &msDepth_);
        // Zeroed so that a later Release does not delete names GL may have given to other objects
        // by then.
        msFramebuffer_ = msColor_ = msDepth_ = 0;
        return false;
    }
    // Set only once the framebuffer is complete, as this value switches BeginWorld and EndWorld to
    // the multisampled route.
    samples_ = samples;
    return true;
}

// Makes a colour texture with a framebuffer around it, without depth, and leaves that framebuffer
// bound.
FrameTargets::Level FrameTargets::MakeLevel(int width, int height) {
    Level level;
    level.width = width;
    level.height = height;
    glGenTextures(1, &level.texture);
    glBindTexture(GL_TEXTURE_2D, level.texture);
    // The same RGBA8 as the multisampled colour buffer, because a multisample resolve needs
    // matching formats. This storage cannot be resized, so a new size means a new texture.
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, width, height);
    glGenFramebuffers(1, &level.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, level.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, level.texture, 0);
    return level;
}

// Can be called repeatedly: names are set to 0 after deletion, and GL ignores 0 when deleting.
// Clearing configured_ makes the next Configure rebuild even for the same settings.
void FrameTargets::Release() {
    auto drop = [](Level& level) {
        glDeleteFramebuffers(1, &level.framebuffer);
        glDeleteTextures(1, &level.texture);
        level = {};
    };
    glDeleteFramebuffers(1, &msFramebuffer_);
    glDeleteRenderbuffers(1, &msColor_);
    glDeleteRenderbuffers(1, &msDepth_);
    glDeleteRenderbuffers(1, &resolvedDepth_);
    msFramebuffer_ = msColor_ = msDepth_ = resolvedDepth_ = 0;
    drop(resolved_);
    for (Level& level : glowLevels_) drop(level);
    glDeleteVertexArrays(1, &screenVao_);
    glDeleteSamplers(1, &linearSampler_);
    screenVao_ = linearSampler_ = 0;
    configured_ = false;
    samples_ = 1;
    edgeFilter_ = false;
}

void FrameTargets::BeginWorld() const {
    // Multisampling is tested first because resolved_ exists then too, but only as the destination
    // of the resolve.
    const GLuint target = samples_ > 1                  ? msFramebuffer_
                          : glow_ || edgeFilter_ ? resolved_.framebuffer
                                                        : 0;
    glBindFramebuffer(GL_FRAMEBUFFER, target);
}

void FrameTargets::EndWorld(const Programs& programs, float glowStrength,
                            RenderDevice::FrameStats& stats) {
    // Copies colour only, between equal rectangles, as a multisample resolve requires.
    auto blit = [this, &stats](GLuint from, GLuint to) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
        glBlitFramebuffer(0, 0, size_.width, size_.height, 0, 0, size_.width, size_.height,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        Count(stats);
    };
    if (samples_ > 1) {
        blit(msFramebuffer_, resolved_.framebuffer);
        // Resolved once; the samples and depth are not kept, so a driver need not write them back.
        static constexpr GLenum kDone[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT};
        // Must follow the blit, since invalidating earlier would discard the very samples it
        // reads.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msFramebuffer_);
        glInvalidateFramebuffer(GL_READ_FRAMEBUFFER, 2, kDone);
    } else if (glow_ || edgeFilter_) {
        // Only depth is dropped here; the colour is the texture that the glow and the final pass
        // are about to read.
        static constexpr GLenum kDepth[] = {GL_DEPTH_ATTACHMENT};
        glBindFramebuffer(GL_READ_FRAMEBUFFER, resolved_.framebuffer);
        glInvalidateFramebuffer(GL_READ_FRAMEBUFFER, 1, kDepth);
    }
    if (glow_ || edgeFilter_) {
        // At strength 0 the glow passes are skipped, though their targets stay allocated for a
        // later frame.
        const bool glowing = glow_ && glowStrength > 0.0f;
        // Each pass has to write its whole target. Depth testing, culling, scissoring or blending
        // left on by the world would drop or mix pixels. None of these is switched back on here,
        // so later drawing sets what it needs.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        glBindVertexArray(screenVao_);
        glBindSampler(0, linearSampler_);
        // Comes before Compose, which reads the levels filled here.
        if (glowing) DrawGlow(programs, stats);
        Compose(programs, glowing ? glowStrength : 0.0f, stats);
    } else if (samples_ > 1) {
        // Reached with multisampling alone: the resolved picture still has to be copied to the
        // window. With no effect at all the world is there already.
        blit(resolved_.framebuffer, 0);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// One screen triangle into `target`, reading `source` of the given size.
void FrameTargets::Pass(const Program& p, const Level& target, GLuint source, int sourceWidth,
                        int sourceHeight, RenderDevice::FrameStats& stats) const {
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(0, 0, target.width, target.height);
    glUseProgram(p.id);
    glUniform1i(p.source, 0);
    // The size of one source pixel in texture coordinates, so it follows the texture read and not
    // the target: a source 180 wide gives 1/180.
    glUniform2f(p.texel, 1.0f / static_cast<float>(sourceWidth),
                1.0f / static_cast<float>(sourceHeight));
    glUniform1f(p.threshold, kGlowThreshold);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, source);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    Count(stats);
}

// Fills the levels as a chain: the first takes the picture, and each later one takes the level
// before it. The order therefore matters, and no pass reads the texture it is writing.
void FrameTargets::DrawGlow(const Programs& programs, RenderDevice::FrameStats& stats) {
    Pass(programs.Get(ProgramKind::GlowBright), glowLevels_[0], resolved_.texture,
         resolved_.width, resolved_.height, stats);
    for (int i = 1; i < kGlowLevels; ++i) {
        const Level& from = glowLevels_[i - 1];
        Pass(programs.Get(ProgramKind::GlowDown), glowLevels_[i], from.texture, from.width,
             from.height, stats);
    }
}

// The final pass onto the window: the picture, its edges smoothed when the
// filter is on, and the glow levels added back when there is a glow (with the
// glow on at strength 0 the levels are read and weigh nothing).
void FrameTargets::Compose(const Programs& programs, float glowStrength,
                           RenderDevice::FrameStats& stats) {
    // Without the edge filter this is always true, because EndWorld comes here only with glow or
    // filter on, and the plain Composite program is given the levels even at strength 0. With the
    // filter, strength 0.5 selects CompositeEdges and strength 0 the cheaper EdgeFilter, which is
    // given no glow inputs.
    const bool addsGlow = glow_ && (glowStrength > 0.0f || !edgeFilter_);
    const ProgramKind kind = !edgeFilter_ ? ProgramKind::Composite
                             : addsGlow   ? ProgramKind::CompositeEdges
                                          : ProgramKind::EdgeFilter;
    const Program& composite = programs.Get(kind);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, size_.width, size_.height);
    glUseProgram(composite.id);
    glUniform1i(composite.source, 0);
    glUniform2f(composite.texel, 1.0f / static_cast<float>(size_.width),
                1.0f / static_cast<float>(size_.height));
    // Units 1, 2 and 3 hold the glow levels, read filtered.
    static constexpr GLint kGlowUnits[kGlowLevels] = {1, 2, 3};
    if (addsGlow) {
        glUniform1iv(composite.glow, kGlowLevels, kGlowUnits);
        glUniform1f(composite.strength, glowStrength);
        for (int i = 0; i < kGlowLevels; ++i) {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(kGlowUnits[i]));
            glBindTexture(GL_TEXTURE_2D, glowLevels_[i].texture);
            glBindSampler(static_cast<GLuint>(kGlowUnits[i]), linearSampler_);
        }
    }
    // The loop above leaves the last glow unit active; binding without this switch would replace
    // that level with the picture.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, resolved_.texture);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    Count(stats);
    if (!addsGlow) return;
    // A sampler left on these units would override the filtering of whatever texture is bound
    // there next.
    for (GLint unit : kGlowUnits) glBindSampler(static_cast<GLuint>(unit), 0);
}

}  // namespace engine

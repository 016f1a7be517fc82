#pragma once
// Where the world is drawn before it reaches the window: a multisampled
// target for smooth edges, resolved into a texture (or, without
// multisampling, the world drawn straight into that texture) that the glow and
// the edge filter read in the final pass onto the window, or that is copied
// there; and the glow's chain of small targets (a quarter of the window and
// two halvings below it). With no multisampling, no edge filter and no glow
// the world goes straight to the window.

#include <GLES3/gl3.h>

#include "engine/gles/gles_programs.h"
#include "engine/render/render_device.h"

namespace engine {

class FrameTargets {
  public:
    static constexpr int kGlowLevels = 3;
    // Of each pixel, what lies above this (in its brightest channel) glows.
    static constexpr float kGlowThreshold = 0.8f;

    // `samples` 1 draws without multisampling; more asks for that many, and
    // falls back to fewer or none (one log line) where the driver has not got them.
    // `edgeFilter` smooths the single-sampled picture's edges in the final pass.
    void Configure(ScreenSize size, int samples, bool edgeFilter, bool glow);
    void Release();

    // Binds the target the world is drawn into.
    void BeginWorld() const;
    // Resolves the world, smooths its edges, adds its glow (strength 0 adds
    // none) and leaves the window's framebuffer bound for the UI.
    void EndWorld(const Programs& programs, float glowStrength, RenderDevice::FrameStats& stats);

    int samples() const { return samples_; }
    bool glows() const { return glow_; }
    bool filtersEdges() const { return edgeFilter_; }

  private:
    struct Level {
        GLuint framebuffer = 0, texture = 0;
        int width = 0, height = 0;
    };
    bool MakeMultisampled();
    static Level MakeLevel(int width, int height);
    void Pass(const Program& p, const Level& target, GLuint source, int sourceWidth,
              int sourceHeight, RenderDevice::FrameStats& stats) const;
    void DrawGlow(const Programs& programs, RenderDevice::FrameStats& stats);
    void Compose(const Programs& programs, float glowStrength, RenderDevice::FrameStats& stats);

    ScreenSize size_{0, 0};
    int wanted_ = 0;
    bool wantedEdgeFilter_ = false;
    int samples_ = 1;
    bool glow_ = false;
    bool edgeFilter_ = false;
    bool configured_ = false;
    GLuint msFramebuffer_ = 0, msColor_ = 0, msDepth_ = 0;
    Level resolved_;
    GLuint resolvedDepth_ = 0;  // for drawing straight into the resolved target
    Level glowLevels_[kGlowLevels];
    GLuint screenVao_ = 0, linearSampler_ = 0;
};

}  // namespace engine

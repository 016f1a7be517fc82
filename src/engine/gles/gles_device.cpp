/*
 * Draws frames with OpenGL ES 3 by running the world pass, the frame targets and the UI batcher in
 * a fixed order over shared GPU resources and programs. CreateGlesDevice checks the context and
 * runs Init; the first Prepare or Draw then renders one throwaway frame. Render draws the cameras
 * into the targets, lets them finish onto the window and puts the UI on top. The size of the last
 * real picture is kept in drawn_, which ReadPixels depends on. The context must be current for all
 * of this, destruction included.
 */
#include "engine/gles/gles_device.h"

#include <GLES3/gl3.h>

#include <cstring>
#include <string>

#include "engine/gles/gles_frame_targets.h"
#include "engine/gles/gles_resources.h"
#include "engine/gles/gles_ui_batcher.h"
#include "engine/gles/gles_world_pass.h"
#include "engine/log/log.h"
#include "engine/render/render_frame.h"

namespace engine {
namespace {

// Drops errors left by earlier calls, so the next check sees only its own.
void ClearGlErrors() {
    // The count is bounded because glGetError can go on reporting an error when no usable context
    // is current.
    for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

bool ClearsWhole(const CameraView& view) {
    return view.clearFlags == CameraClearFlags::Skybox ||
           view.clearFlags == CameraClearFlags::SolidColor;
}

// Tags run from 1 to 255 and then start again at 1 (255 % 255 + 1), so 0 is never handed out.
uint8_t NextDeviceTag() {
    static uint8_t tag = 0;
    tag = static_cast<uint8_t>(tag % 255 + 1);
    return tag;
}

class GlesDevice final : public RenderDevice {
  public:
    explicit GlesDevice(GlesOptions options)
        : options_(std::move(options)),
          resources_(NextDeviceTag()),
          world_(resources_, programs_),
          ui_(resources_, programs_) {}
    // The users of the shared resources and programs let go first, then the shared objects
    // themselves. The GL names are deleted here, so the context has to be current still.
    ~GlesDevice() override {
        targets_.Release();
        world_.Release();
        ui_.Release();
        resources_.Release();
        programs_.Release();
    }

    // Old errors are dropped up front, so the single check at the end covers every GL call in
    // between, the frame targets included. On false the caller destroys the half-built device.
    bool Init(ScreenSize drawable) {
        Resize(drawable);
        ClearGlErrors();
        if (!programs_.Build(options_.replacements)) return false;
        resources_.Create();
        world_.Create();
        ui_.Create();
        // Layouts without instance data read an identity matrix (the fallback program uses it).
        for (GLuint c = 0; c < 4; ++c)
            glVertexAttrib4f(attrib::kModel + c, c == 0, c == 1, c == 2, c == 3);
        ConfigureTargets(drawable);
        return glGetError() == GL_NO_ERROR;
    }

    bool drawsFrames() const override { return true; }
    int samples() const { return targets_.samples(); }
    bool filtersEdges() const { return targets_.filtersEdges(); }

    void Prepare() override {
        if (warm_) return;
        // Set before the work, so the warm-up happens once; WarmUp calls Render directly and does
        // not come back through Draw.
        warm_ = true;
        WarmUp(screenSize());
    }

    void Draw(const RenderFrame& frame) override {
        Prepare();
        // Counted after Prepare, which keeps the warm-up frame out of the count.
        CountFrame();
        Render(frame);
    }

    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) override {
        // No real frame has been drawn yet: drawn_ is zero at the start and is set back to zero
        // after the warm-up.
        if (drawn_.width <= 0) return false;
        width = drawn_.width;
        height = drawn_.height;
        const size_t row = static_cast<size_t>(width) * 4;
        rgba.resize(row * static_cast<size_t>(height));
        ClearGlErrors();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        // GL rows run bottom to top.
        flip_.resize(row);
        // Rows are swapped in pairs from the outside in. With a height of 5, rows 0 and 4 then 1
        // and 3 change places, and row 2 stays where it is.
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
    void ConfigureTargets(ScreenSize size) {
        // The sample count matters only under multisampling; the other modes ask for 1, and just
        // one of the two smoothing methods is requested at a time.
        const AntiAliasing aa = options_.antiAliasing;
        targets_.Configure(size, aa == AntiAliasing::Multisampling ? options_.samples : 1,
                           aa == AntiAliasing::EdgeFilter, options_.glow);
    }

    void Render(const RenderFrame& frame) {
        stats() = {};
        const int width = frame.width > 0 ? frame.width : screenSize().width;
        const int height = frame.height > 0 ? frame.height : screenSize().height;
        // Costs little on most frames, as Configure returns early while size and options are
        // unchanged.
        ConfigureTargets({width, height});
        if (frame.look.ready)
            for (const auto& texture : *frame.look.ready) resources_.Texture(texture.get());
        // glClear and framebuffer blits obey the scissor test, so a rectangle left on from earlier
        // drawing would limit them.
        glDisable(GL_SCISSOR_TEST);
        if (frame.views.empty()) {
            DrawUiOnly(frame, width, height);
            return;
        }
        // The world's target is cleared whole (by the first camera when it
        // clears colour and depth itself; a multisampled clear is not free);
        // the final pass or the resolve then covers the window.
        targets_.BeginWorld();
        glViewport(0, 0, width, height);
        // glClear leaves depth untouched while depth writes are masked off.
        glDepthMask(GL_TRUE);
        if (frame.views.empty() || !ClearsWhole(frame.views.front())) {
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        for (const CameraView& view : frame.views) world_.Draw(frame, view, stats());
        targets_.EndWorld(programs_, frame.look.glowStrength, stats());
        glViewport(0, 0, width, height);
        ui_.Draw(frame.ui, width, height, stats());
        resources_.EndFrame();
        drawn_ = {width, height};
    }

    // A frame without a camera (a menu over no world) is its UI on black: the
    // world's targets, their resolve and the glow would only copy black about.
    void DrawUiOnly(const RenderFrame& frame, int width, int height) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ui_.Draw(frame.ui, width, height, stats());
        resources_.EndFrame();
        drawn_ = {width, height};
    }

    // Drivers finish compiling a program when it first draws (llvmpipe: some
    // 70 ms for these); one small frame with a mesh of each world kind, a
    // particle, a sky and the glow pays for that behind the loading screen,
    // while the set-up's loads run on the workers.
    void WarmUp(ScreenSize drawable) {
        // Static because draw items hold a plain pointer to the mesh; later devices use the same
        // one.
        static const std::shared_ptr<Mesh> quad = Mesh::Quad(1.0f, 1.0f);
        Material plain, effects, sky("Skybox");
        effects.SetColor("_EmissionColor", Color::White());
        sky.SetColor("_Tint", Color::White());
        RenderFrame frame;
        frame.width = drawable.width;
        frame.height = drawable.height;
        frame.look.fog = true;
        frame.look.skybox = &sky;
        // Any strength above 0 makes EndWorld run the glow passes, provided the options have glow
        // on.
        frame.look.glowStrength = 1.0f;
        CameraView view;
        // The counts must match the lists filled below: two opaque items and one transparent.
        view.opaqueCount = 2;
        view.transparentCount = 1;
        frame.views.push_back(view);
        for (const Material* m : {&plain, &effects}) {
            DrawItem item;
            item.mesh = quad.get();
            // A plain pointer to a local material, which outlives the Render call below.
            item.material = m;
            frame.opaque.push_back(item);
        }
        DrawItem particles;
        particles.kind = DrawKind::Particles;
        particles.count = 1;
        frame.transparent.push_back(particles);
        frame.particles.push_back({});
        frame.ui.items.push_back({UiItemKind::Image, 0, std::nullopt});
        frame.ui.images.push_back({});
        Render(frame);
        // Waits for the GPU, so the cost is paid here and not in the first visible frame.
        glFinish();
        // Forgets the throwaway picture, so ReadPixels refuses to return it and its passes do not
        // show up in the statistics.
        drawn_ = {0, 0};
        stats() = {};
    }

    GlesOptions options_;
    // Declared ahead of world_ and ui_, whose constructors take both: members are initialised in
    // declaration order.
    GpuResources resources_;
    Programs programs_;
    WorldPass world_;
    UiBatcher ui_;
    FrameTargets targets_;
    ScreenSize drawn_{0, 0};
    bool warm_ = false;
    std::vector<uint8_t> flip_;
};

}  // namespace

std::unique_ptr<RenderDevice> CreateGlesDevice(ScreenSize drawable, GlesOptions options) {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // Compares the first 11 characters: "OpenGL ES 3.2" passes, while a desktop version string
    // starting with "4.6" does not. A null string means there is no current context.
    if (!version || std::strncmp(version, "OpenGL ES 3", 11) != 0) {
        Log::Error(std::string("Render: OpenGL ES 3 is needed; the current context is ") +
                   (version ? version : "missing"));
        return nullptr;
    }
    auto device = std::make_unique<GlesDevice>(std::move(options));
    if (!device->Init(drawable)) {
        Log::Error("Render: the OpenGL ES 3 device could not be set up");
        return nullptr;
    }
    return device;
}

std::unique_ptr<RenderDevice> CreateGlesDevice(ScreenSize drawable,
                                               std::vector<ShaderSource> replacements) {
    // The remaining options keep their defaults, so this overload gives edge filtering with glow
    // on.
    GlesOptions options;
    options.replacements = std::move(replacements);
    return CreateGlesDevice(drawable, std::move(options));
}

int GlesSamples(const RenderDevice& device) {
    // The class is private to this file, so the cast is how outside code learns its settings;
    // another kind of device reports 1.
    const auto* gles = dynamic_cast<const GlesDevice*>(&device);
    return gles ? gles->samples() : 1;
}

bool GlesFiltersEdges(const RenderDevice& device) {
    const auto* gles = dynamic_cast<const GlesDevice*>(&device);
    return gles && gles->filtersEdges();
}

}  // namespace engine

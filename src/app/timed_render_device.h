#pragma once
// A render device that times another one: how long each Draw took, for the
// frame log. Everything else passes straight through.

#include <chrono>
#include <memory>

#include "engine/render/render_device.h"

namespace tempolane {

class TimedRenderDevice final : public engine::RenderDevice {
  public:
    explicit TimedRenderDevice(std::unique_ptr<engine::RenderDevice> inner)
        : inner_(std::move(inner)) {
        Resize(inner_->screenSize());
    }

    bool drawsFrames() const override { return inner_->drawsFrames(); }
    void Prepare() override { inner_->Prepare(); }
    void Draw(const engine::RenderFrame& frame) override {
        auto start = std::chrono::steady_clock::now();
        inner_->Draw(frame);
        lastDrawSeconds_ =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        stats() = inner_->lastFrameStats();
        CountFrame();
    }
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) override {
        return inner_->ReadPixels(rgba, width, height);
    }
    // Seconds the last Draw took; the caller resets it to tell a frame without one.
    double TakeDrawSeconds() {
        double seconds = lastDrawSeconds_;
        lastDrawSeconds_ = 0.0;
        return seconds;
    }

  protected:
    void OnResize() override { inner_->Resize(screenSize()); }

  private:
    std::unique_ptr<engine::RenderDevice> inner_;
    double lastDrawSeconds_ = 0.0;
};

}  // namespace tempolane

#pragma once
// What the game asks of the device: a unique identifier, the screen size, the
// vibrator and opening an address in the browser or store. A platform backend
// can take over the parts it has; without one each request is logged and
// answered safely, so a desktop or headless run never fails on them.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/math/math.h"

namespace engine {

class Preferences;

class Device {
  public:
    struct Backend {
        std::function<void(int64_t milliseconds)> vibrate;
        std::function<bool(const std::string& url)> openUrl;
    };

    // The identifier is made once and kept in the preferences.
    explicit Device(Preferences* prefs) : prefs_(prefs) {}

    std::string uniqueId();
    Vec2 screenSize() const { return screenSize_; }
    void SetScreenSize(Vec2 pixels) { screenSize_ = pixels; }
    float refreshRate() const { return refreshRate_; }
    void SetRefreshRate(float hz) { refreshRate_ = hz; }

    // Vibrates for `milliseconds`; a device without a vibrator does nothing.
    void Vibrate(int64_t milliseconds);
    // Opens an http(s) address outside the game; anything else is refused.
    bool OpenUrl(const std::string& url);

    void SetBackend(Backend backend) { backend_ = std::move(backend); }
    int64_t vibrationCount() const { return vibrations_; }
    const std::string& lastOpenedUrl() const { return lastUrl_; }

  private:
    Preferences* prefs_;
    Backend backend_;
    std::string id_;
    Vec2 screenSize_{720.0f, 1280.0f};
    float refreshRate_ = 60.0f;
    int64_t vibrations_ = 0;
    // What the device lacks is logged the first time it matters, not every time.
    bool saidNoVibrator_ = false;
    bool saidNoBrowser_ = false;
    std::string lastUrl_;
};

}  // namespace engine

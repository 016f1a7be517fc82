/*
 * Gives the game a lasting device id, vibration and opening of web addresses. The two platform
 * actions go through optional backend functions, and without one the call is logged instead. The
 * id is looked up in memory, then in the preferences, and made only when both are empty.
 */
#include "engine/device/device.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <string_view>
#include <utility>

#include "engine/log/log.h"
#include "engine/prefs/preferences.h"

namespace engine {
namespace {

// Changing this key would give each device a new id.
constexpr const char* kDeviceIdKey = "engine.deviceId";

std::string NewId() {
    std::random_device entropy;
    std::mt19937_64 generator((static_cast<uint64_t>(entropy()) << 32) ^ entropy());
    static const char* kHex = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 32; ++i) id += kHex[generator() % 16];
    return id;
}

}  // namespace

std::string Device::uniqueId() {
    if (!id_.empty()) return id_;
    if (prefs_) {
        if (auto saved = prefs_->Get(kDeviceIdKey); saved && !saved->empty()) return id_ = *saved;
    }
    id_ = NewId();
    // Without preferences the id lasts only as long as this object.
    if (prefs_) prefs_->Set(kDeviceIdKey, id_);
    return id_;
}

void Device::Vibrate(int64_t milliseconds) {
    ++vibrations_;
    if (backend_.vibrate) {
        backend_.vibrate(milliseconds);
        return;
    }
    // A device does not grow a vibrator: said once, not at every hit.
    if (std::exchange(saidNoVibrator_, true)) return;
    // Written in place: the first vibration comes in the middle of a level.
    char line[96];
    const int length = std::snprintf(
        line, sizeof line,
        "vibrate %lld ms (no vibrator on this device; later vibrations are not logged)",
        static_cast<long long>(milliseconds));
    // snprintf returns the length it wanted, which can pass the buffer, or a negative number on
    // failure, so it is held to the 95 characters that fit.
    Log::Info(std::string_view(line, static_cast<size_t>(std::clamp(length, 0, 95))));
}

bool Device::OpenUrl(const std::string& url) {
    // rfind from position 0 tests only the start of the text, and case counts.
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        Log::Warning("OpenUrl refused an address that is not http(s): " + url);
        return false;
    }
    lastUrl_ = url;
    if (backend_.openUrl) return backend_.openUrl(url);
    Log::Info("open address: " + url +
              (std::exchange(saidNoBrowser_, true) ? std::string()
                                                   : std::string(" (no browser on this device)")));
    return false;
}

}  // namespace engine

#pragma once
// Build constants of this game build: the distribution channel, the platform
// master switch and the version texts.

namespace tempolane {

enum class AppChannel { Google = 2 };

enum class BuildType { Base = 0, Alpha = 1, Beta = 2, RC = 3, Release = 4 };

struct AppConfig {
    static constexpr AppChannel CHANNEL = AppChannel::Google;
    // Off, every platform service takes its fallback even where a bridge exists.
    static constexpr bool SDK_ON = true;
    static constexpr const char* VERSION = "1.0.0";
    static constexpr BuildType BUILD_TYPE = BuildType::Release;
    static constexpr const char* BUILD_DATE_TIME = "230710";
    // The letters the version code carries for CHANNEL and BUILD_TYPE.
    static constexpr const char* CHANNEL_CODE = "g";
    static constexpr const char* BUILD_TYPE_CODE = "r";
};

}  // namespace tempolane

#pragma once
// Makes platform classes by their class-name text ("Brisol.GoogleSdkInstance"),
// so the facade can build whichever bridge this build carries without knowing
// it. The registry is process-wide, like the classes it names; the facade's
// own receivers ("Brisol.BrisolSdkPayResult", "Brisol.BrisolSdkGiftResult")
// are there from the start.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/sdk_interfaces.h"

namespace tempolane {

class BridgeRegistry {
  public:
    // Takes the master switch; classes made without arguments ignore it.
    using Factory = std::function<std::unique_ptr<BridgeObject>(bool sdkOn)>;

    // Replaces an earlier factory of that name.
    static void Register(std::string name, Factory factory);
    // T is made with the switch when it takes a bool, else with no arguments.
    template <class T>
    static void Register(std::string name) {
        Register(std::move(name), [](bool sdkOn) -> std::unique_ptr<BridgeObject> {
            if constexpr (std::is_constructible_v<T, bool>)
                return std::make_unique<T>(sdkOn);
            else
                return std::make_unique<T>();
        });
    }
    static void Unregister(std::string_view name);
    static bool Has(std::string_view name);
    // The factory of that name, or an empty one.
    static Factory Find(std::string_view name);
    // A new object of the named class; null when none is registered or the
    // factory failed (logged as an error).
    static std::unique_ptr<BridgeObject> Create(std::string_view name, bool sdkOn);
};

}  // namespace tempolane

#pragma once
// The base of the Android bridge: calls public methods of the host activity by
// name through the engine's bridge to the Android runtime. While not enabled,
// or when the game runs in no host activity, a call does nothing and a query
// gives its type's default (false, or no text).

#include <memory>
#include <string>
#include <type_traits>

#include "engine/android/host_activity.h"

namespace tempolane {

class AndroidSdk {
  public:
    // Takes the engine's current host activity when enabled; logs that it was made.
    explicit AndroidSdk(bool isEnable);
    virtual ~AndroidSdk() = default;

    bool IsEnable = false;

  protected:
    // Up to three text or boolean arguments, no result.
    template <class... A>
    void Call(const std::string& methodName, const A&... params) {
        static_assert(sizeof...(A) <= 3, "host methods take at most three arguments");
        if (!Usable()) return;
        activity_->Call(methodName, {Arg(params)...});
    }

    // The same for a static method of the activity's class.
    template <class... A>
    void CallStatic(const std::string& methodName, const A&... params) {
        static_assert(sizeof...(A) <= 3, "host methods take at most three arguments");
        if (!Usable()) return;
        activity_->CallStatic(methodName, {Arg(params)...});
    }

    // A boolean or a text result.
    template <class T, class... A>
    T CallReturn(const std::string& methodName, const A&... params) {
        static_assert(sizeof...(A) <= 1, "host queries take at most one argument");
        if (!Usable()) return T{};
        if constexpr (std::is_same_v<T, bool>)
            return activity_->CallBool(methodName, {Arg(params)...});
        else
            return activity_->CallText(methodName, {Arg(params)...}).value_or(std::string());
    }

  private:
    static engine::HostArg Arg(const std::string& text) { return engine::HostArg(text); }
    static engine::HostArg Arg(const char* text) { return engine::HostArg(std::string(text)); }
    static engine::HostArg Arg(bool flag) { return engine::HostArg(flag); }
    bool Usable() const { return IsEnable && activity_; }

    std::shared_ptr<engine::HostActivity> activity_;
};

}  // namespace tempolane

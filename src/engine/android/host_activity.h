#pragma once
// The host activity as the engine's bridge to the Android runtime sees it: its
// public instance methods, called by name with text or boolean arguments (or
// none), answering nothing, a boolean or a text. On a device JNI serves it; on
// the desktop a simulated activity does. A method the activity does not have
// is reported by the activity itself, and the call gives the type's default.

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

using HostArg = std::variant<std::string, bool>;
using HostArgs = std::vector<HostArg>;

class HostActivity {
  public:
    virtual ~HostActivity() = default;

    virtual void Call(const std::string& method, const HostArgs& args) = 0;
    // A static method of the activity's class, no result.
    virtual void CallStatic(const std::string& method, const HostArgs& args) = 0;
    virtual bool CallBool(const std::string& method, const HostArgs& args) = 0;
    // Nothing when the method answers no text.
    virtual std::optional<std::string> CallText(const std::string& method,
                                                const HostArgs& args) = 0;
};

}  // namespace engine

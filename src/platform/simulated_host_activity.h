#pragma once
// A host activity for the desktop and for tests: it plays the native platform
// library from a JSON description (whether adverts are ready and how they end,
// what purchases answer, which remote configuration comes back and when, the
// country and the network kind), logs every call it receives, and answers
// through the same engine-message path that a real library uses. Delays are in
// game time, so a run under a fixed step stays repeatable.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/android/android_runtime.h"
#include "engine/android/host_activity.h"
#include "engine/json/json.h"

namespace engine {
class TaskScheduler;
}

namespace tempolane {

struct PlatformSimConfig {
    enum class PayAnswer { Success, Failure, None };

    bool videoReady = true;
    bool videoRewarded = true;  // "ends": "rewarded" or "failed"
    float videoSeconds = 1.0f;
    bool intersReady = true;
    float intersCloseSeconds = 1.0f;
    PayAnswer payDefault = PayAnswer::Success;
    std::map<std::string, PayAnswer, std::less<>> payAnswers;
    float paySeconds = 0.5f;
    std::optional<std::string> remoteConfig;  // the reply's text; none: never answered
    float remoteConfigSeconds = 0.5f;
    std::string country = "US";
    std::string network = "wifi";
    bool supportsExit = false;
    std::string productInfo = "[]";      // the answer of "getProductInfo"
    std::string subscriptions = "{}";    // the answer of "getAllPaySubInfo"

    // Members that are absent keep the defaults above; a member of the wrong
    // kind keeps it too, with a warning naming it.
    static PlatformSimConfig From(const engine::Json& object, const std::string& where);
    // Nothing, with a log line, when the file is missing, unreadable or not a JSON object.
    static std::optional<PlatformSimConfig> Load(const std::filesystem::path& file);
};

class SimulatedHostActivity : public engine::HostActivity,
                              public std::enable_shared_from_this<SimulatedHostActivity> {
  public:
    SimulatedHostActivity(PlatformSimConfig config, engine::AndroidRuntime& runtime,
                          engine::TaskScheduler& tasks);

    void Call(const std::string& method, const engine::HostArgs& args) override;
    // The simulated library has no static methods; each call is logged as an error.
    void CallStatic(const std::string& method, const engine::HostArgs& args) override;
    bool CallBool(const std::string& method, const engine::HostArgs& args) override;
    std::optional<std::string> CallText(const std::string& method,
                                        const engine::HostArgs& args) override;

    struct HostCall {
        std::string method;
        engine::HostArgs args;
        // As logged: `showVideo("revive")`.
        std::string Describe() const;
    };
    // Every call received, in order.
    const std::vector<HostCall>& calls() const { return calls_; }
    PlatformSimConfig& config() { return config_; }

  private:
    using Answer = std::variant<std::monostate, bool, std::string>;
    Answer Handle(const std::string& method, const engine::HostArgs& args);
    void Reply(const std::string& method, const std::string& text, float seconds);
    void AnswerPay(const engine::HostArgs& args);

    PlatformSimConfig config_;
    engine::AndroidRuntime& runtime_;
    engine::TaskScheduler& tasks_;
    std::vector<HostCall> calls_;
};

}  // namespace tempolane

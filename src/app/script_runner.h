#pragma once
// A small step language that drives the game through the player's own paths,
// headless or in the window, one step a line ('#' starts a comment):
//   tap PATH         touch a control found by its object path or name
//   key NAME         press and release a key (left, right, up, down, a, d,
//                    space, enter, escape, f11) or a pad button (pad-a,
//                    pad-b, pad-start, pad-left, pad-right, pad-up, pad-down)
//   wait SECONDS     let the game run
//   expect VIEW      the view is shown; otherwise fail naming the views that are
//   screenshot FILE  write the frame as PNG (window only)
//   quit             stop here, every step so far having passed

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/key_input.h"
#include "engine/math/math.h"

namespace tempolane {

class MainSession;

struct ScriptStep {
    enum class Kind { Tap, Key, Wait, Expect, Screenshot, Quit };
    Kind kind = Kind::Quit;
    int line = 0;
    std::string argument;
    double seconds = 0.0;
};

struct ParsedScript {
    std::vector<ScriptStep> steps;
    std::string error;  // "line N: why" when the text is not a script
};

ParsedScript ParseScript(const std::string& text);

class ScriptRunner {
  public:
    enum class Status { Running, Passed, Failed };
    // Writes the last drawn frame; false (saying why) when it cannot.
    using Screenshot = std::function<bool(const std::filesystem::path&, std::string& why)>;

    ScriptRunner(std::vector<ScriptStep> steps, Screenshot screenshot)
        : steps_(std::move(steps)), screenshot_(std::move(screenshot)) {}

    // Called before each frame: feeds that frame's touches and keys and
    // checks what the steps ask. `now` is the game's unscaled time.
    Status BeforeFrame(MainSession& session, engine::KeyInput& keys, double now);

    Status status() const { return status_; }
    int failedLine() const { return failedLine_; }
    const std::string& failure() const { return failure_; }

  private:
    // True when the step is done and the next may run in the same frame.
    bool Run(const ScriptStep& step, MainSession& session, engine::KeyInput& keys, double now);
    bool Tap(const std::string& path, MainSession& session);
    void Fail(const ScriptStep& step, std::string why);

    std::vector<ScriptStep> steps_;
    Screenshot screenshot_;
    size_t next_ = 0;
    Status status_ = Status::Running;
    int failedLine_ = 0;
    std::string failure_;
    // What the current step left for the next frame.
    std::optional<double> waitUntil_;
    std::optional<engine::Vec2> lift_;
    std::optional<engine::Key> keyUp_;
    std::optional<engine::PadButton> buttonUp_;
};

}  // namespace tempolane

#pragma once
// Frame timing: the frame time (scaled by the time scale), engine time since
// start, and an optional fixed step under which a run is reproducible.
//
// A frame longer than kMaxStep is simulated in even steps no longer than
// that, so a slow frame plays as several quick ones: while a step runs, the
// frame times read as that step's share and `time()` stands at its end.

#include <cstdint>
#include <optional>

namespace engine {

class Time {
  public:
    // Scaled time of the current step, in seconds.
    float deltaTime() const { return deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    // The scaled frame time before the rate trim and catch-up below.
    float untrimmedDeltaTime() const { return untrimmedDeltaTime_; }
    // Scaled seconds since the engine started.
    double time() const { return time_; }
    double unscaledTime() const { return unscaledTime_; }
    uint64_t frameCount() const { return frameCount_; }
    // Steps run since start: a frame runs one or more.
    uint64_t stepCount() const { return stepCount_; }
    // The current step of this frame, from 0, and how many the frame runs.
    int step() const { return step_; }
    int steps() const { return steps_; }

    float timeScale() const { return timeScale_; }
    void SetTimeScale(float scale) { timeScale_ = scale < 0.0f ? 0.0f : scale; }

    // A small correction of the scaled frame time from the next frame on, so
    // that a game clock can follow a song (1 = none; kept within 0.5..1.5).
    float rateTrim() const { return rateTrim_; }
    void SetRateTrim(float trim);
    // Added once to the next frame's scaled time: a clock that fell behind
    // its song after a stall jumps forward by this much (never backwards).
    // Asked more than once before that frame, the largest counts.
    void AddCatchUp(float seconds);

    // With a fixed step every frame lasts exactly `step` seconds, whatever the wall clock says.
    void SetFixedStep(std::optional<float> step) { fixedStep_ = step; }
    std::optional<float> fixedStep() const { return fixedStep_; }

    // The frame rate the game asks the platform to hold (0: the display's pace).
    // The window paces its frames to it; a fixed step does not depend on it.
    int targetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps > 0 ? fps : 0; }

    // Longest frame a slow wall clock may produce (a stall never skips whole seconds of play).
    static constexpr float kMaxFrame = 0.1f;
    // Longest step of the simulation, and the most steps one frame runs (a
    // frame of catch-up after a stall runs longer steps, not more of them).
    static constexpr float kMaxStep = 1.0f / 120.0f;
    static constexpr int kMaxSteps = 12;
    static_assert(kMaxSteps * kMaxStep >= kMaxFrame * 0.999f, "the longest frame fits its steps");
    // How many steps a frame of `seconds` runs, and how long each is.
    static int StepsFor(float seconds);
    static float StepOf(float seconds) { return seconds / static_cast<float>(StepsFor(seconds)); }
    // Whether a long frame runs in steps (the default) or as one step whatever
    // its length (for code that counts frames and never meets a long one).
    void SetSubSteps(bool on) { subSteps_ = on; }

    // Starts a frame that lasted `wallSeconds` (ignored under a fixed step),
    // and its first step.
    void BeginFrame(float wallSeconds);
    // Goes on to the frame's next step; false once every step has run.
    bool NextStep();
    // Seconds since the current step's time stood on the wall clock (always 0
    // under a fixed step). A clock read late in a frame stands where the frame
    // began, and a step before the frame's last earlier still, by the steps
    // to come, so whatever it is compared with must be read as of then.
    double secondsIntoFrame() const;

  private:
    void BeginStep();

    // The whole frame's times; the step's are their share.
    float frameDelta_ = 0.0f;
    float frameUntrimmed_ = 0.0f;
    float frameUnscaled_ = 0.0f;
    int step_ = 0;
    int steps_ = 1;
    bool subSteps_ = true;
    uint64_t stepCount_ = 0;
    float deltaTime_ = 0.0f;
    float untrimmedDeltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    double time_ = 0.0;
    double unscaledTime_ = 0.0;
    uint64_t frameCount_ = 0;
    double frameBegan_ = 0.0;  // steady seconds
    float timeScale_ = 1.0f;
    float rateTrim_ = 1.0f;
    float catchUp_ = 0.0f;
    std::optional<float> fixedStep_;
    int targetFrameRate_ = 0;
};

}  // namespace engine

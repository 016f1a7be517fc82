#pragma once
// Frame timing: the frame time (scaled by the time scale), engine time since
// start, and an optional fixed step under which a run is reproducible.

#include <cstdint>
#include <optional>

namespace engine {

class Time {
  public:
    // Scaled frame time of the current frame, in seconds.
    float deltaTime() const { return deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    // The scaled frame time before the rate trim and catch-up below.
    float untrimmedDeltaTime() const { return untrimmedDeltaTime_; }
    // Scaled seconds since the engine started.
    double time() const { return time_; }
    double unscaledTime() const { return unscaledTime_; }
    uint64_t frameCount() const { return frameCount_; }

    float timeScale() const { return timeScale_; }
    void SetTimeScale(float scale) { timeScale_ = scale < 0.0f ? 0.0f : scale; }

    // A small correction of the scaled frame time from the next frame on, so
    // that a game clock can follow a song (1 = none; kept within 0.5..1.5).
    float rateTrim() const { return rateTrim_; }
    void SetRateTrim(float trim);
    // Added once to the next frame's scaled time: a clock that fell behind
    // its song after a stall jumps forward by this much (never backwards).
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

    // Starts a frame that lasted `wallSeconds` (ignored under a fixed step).
    void BeginFrame(float wallSeconds);
    // Steady seconds since this frame began (always 0 under a fixed step).
    // A clock read late in a frame stands where the frame began, so whatever
    // it is compared with must be read as of then.
    double secondsIntoFrame() const;

  private:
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

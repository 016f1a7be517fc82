#pragma once
// Keyframed clips on a UI tree (show and hide motions of a screen, a pulsing
// banner), written as data in a template. A clip is a list of tracks; each
// track drives one property of one object below the Animation's own object
// (by path, "" for itself) through keyframes, eased between each pair. Named
// events fire as the playhead passes them, and onEnd fires once when a clip
// that does not loop reaches its end. Clips are sampled once a frame, in
// Update.
//
//   { "type": "Animation", "clips": [ { "name": "Show", "events": [{ "time": 0.3, "name": "OnShow"
//   }],
//       "tracks": [ { "path": "ViewNode", "property": "localScale", "ease": "OutBack",
//                     "keys": [ { "time": 0, "value": [0.5, 0.5, 1] }, { "time": 0.3, "value": [1,
//                     1, 1] } ] } ] } ] }

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/json.h"
#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/signal.h"
#include "engine/tween/ease.h"

namespace engine {

enum class AnimatedProperty {
    LocalPosition,     // Vec3, the Transform
    LocalScale,        // Vec3
    LocalEulerAngles,  // Vec3, degrees
    AnchoredPosition,  // Vec2, the RectTransform
    SizeDelta,         // Vec2
    Alpha,             // float, the AlphaGroup
    Color,             // Color, the Image or Text
    FillAmount,        // float, the Image
    Active,            // on or off (a value of 0.5 and more is on), held until the next key
};

struct AnimationKey {
    float time = 0.0f;
    // Up to four numbers: x for a float, xy, xyz, or rgba for a colour.
    Vec4 value{0.0f};
};

struct AnimationTrack {
    std::string path;  // from the Animation's object; "" is the object itself
    AnimatedProperty property = AnimatedProperty::LocalScale;
    Ease ease = Ease::Linear;
    std::vector<AnimationKey> keys;  // by time

    // The value at `time`: the first key's before it, the last key's after it.
    Vec4 Sample(float time) const;
};

struct AnimationEvent {
    float time = 0.0f;
    std::string name;
};

struct AnimationClip {
    std::string name;
    bool loop = false;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;
    // Unset: the time of the last key or event.
    std::optional<float> length;

    float Length() const;
    // Null, with warnings naming `context`, when the shape is wrong.
    static std::optional<AnimationClip> FromJson(const Json& json, const std::string& context);
};

class Animation : public ComponentOf<Animation> {
  public:
    // What Play() without a name plays (the first clip when empty).
    std::string defaultClip;
    bool playOnEnable = false;
    // Runs on unscaled time, so it moves while the game is paused.
    bool unscaledTime = false;
    // The event names of the playing clip, as the playhead passes them.
    Signal<const std::string&> onEvent;
    // The clip's name, once, when a clip that does not loop ends (Stop does not fire it).
    Signal<const std::string&> onEnd;

    void AddClip(AnimationClip clip);
    const AnimationClip* clip(std::string_view name) const;
    size_t clipCount() const { return clips_.size(); }

    // Starts the clip from its beginning (the first frame shows its start
    // values at once). False, with a warning, for a clip it does not have.
    bool Play(std::string_view name);
    bool Play();
    // Halts where it is; onEnd is not called.
    void Stop();
    bool isPlaying() const { return playing_ != nullptr; }
    bool IsPlaying(std::string_view name) const;
    // Seconds into the playing clip.
    float time() const { return time_; }

    // Reads "clips" (see above), "defaultClip", "playOnEnable", "unscaledTime".
    void Describe(FieldVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDisable() override { Stop(); }
    void Update(float dt) override;

  private:
    // False when applying it stopped or restarted the animation.
    bool Apply(const AnimationClip& clip, float time);
    void ApplyTrack(const AnimationClip& clip, size_t index, float time);
    // Fires the events in (from, to]; false when a listener started or stopped a clip.
    bool FireEvents(const AnimationClip& clip, float from, float to);

    // Shared, read-only: copies of the object share them, and a clip stays
    // alive while it plays even if a listener replaces it.
    std::vector<std::shared_ptr<const AnimationClip>> clips_;
    std::shared_ptr<const AnimationClip> playing_;
    float time_ = 0.0f;
    bool firstFrame_ = false;
    std::vector<bool> warned_;  // by track of the playing clip: its target is missing
    uint64_t run_ = 0;  // counts Play and Stop calls, so listeners that change the clip are seen
};

}  // namespace engine

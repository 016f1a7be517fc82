/*
 * Loads keyframed clips from JSON and plays one at a time on the component's object and those
 * below it. Play shows the pose at time 0; Update then moves the time on, writes the tracks and
 * fires the events passed. Tracks and listeners can start or stop clips meanwhile, so Play, Stop
 * and a clip's own end raise run_, and code that has called out gives up when run_ has changed.
 */
#include "engine/ui/animation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/json/fields.h"
#include "engine/log/log.h"
#include "engine/scene/field_visitor.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/time/time.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_props.h"

namespace engine {
namespace {

// A clip that loops this many times in one frame has its extra loops skipped (a stall).
constexpr int kMaxLoopsPerFrame = 8;

struct PropertyInfo {
    std::string_view name;
    AnimatedProperty property;
    int components;  // numbers in a value; 4 is a colour, 0 a switch
};

// A new AnimatedProperty needs a row here and a case in ApplyTrack: without the row, FindProperty
// rejects its name and InfoOf falls back to the first row.
constexpr PropertyInfo kProperties[] = {
    {"localPosition", AnimatedProperty::LocalPosition, 3},
    {"localScale", AnimatedProperty::LocalScale, 3},
    {"localEulerAngles", AnimatedProperty::LocalEulerAngles, 3},
    {"anchoredPosition", AnimatedProperty::AnchoredPosition, 2},
    {"sizeDelta", AnimatedProperty::SizeDelta, 2},
    {"alpha", AnimatedProperty::Alpha, 1},
    {"color", AnimatedProperty::Color, 4},
    {"fillAmount", AnimatedProperty::FillAmount, 1},
    {"active", AnimatedProperty::Active, 0},
};

const PropertyInfo* FindProperty(std::string_view name) {
    for (const PropertyInfo& info : kProperties)
        if (info.name == name) return &info;
    return nullptr;
}

const PropertyInfo& InfoOf(AnimatedProperty property) {
    for (const PropertyInfo& info : kProperties)
        if (info.property == property) return info;
    return kProperties[0];
}

std::optional<Ease> FindEase(std::string_view name) {
    for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i)
        if (name == EaseName(static_cast<Ease>(i))) return static_cast<Ease>(i);
    return std::nullopt;
}

// A member that the caller checks itself (and warns about as a whole): no warning here.
template <class T>
std::optional<T> ReadOptional(const Fields& fields, std::string_view key) {
    const Json* value = fields.Find(key);
    return value ? Read<T>(*value) : std::nullopt;
}
std::optional<std::string> ReadOptionalText(const Fields& fields, std::string_view key) {
    return ReadOptional<std::string>(fields, key);
}

// Packs the value into a Vec4 so that Sample can treat all tracks alike. The layout has to match
// what ApplyTrack unpacks; the padding of shorter values is dropped there.
std::optional<Vec4> ReadValue(const Json& value, const PropertyInfo& info) {
    if (info.components == 0) {
        if (auto flag = ReadBool(value)) return Vec4(*flag ? 1.0f : 0.0f);
        if (auto number = ReadFloat(value)) return Vec4(*number);
        return std::nullopt;
    }
    if (info.components == 1) {
        if (auto number = ReadFloat(value)) return Vec4(*number, 0.0f, 0.0f, 0.0f);
        return std::nullopt;
    }
    if (info.components == 4) {
        auto color = ColorFromJson(value);
        if (!color) return std::nullopt;
        return Vec4(color->r, color->g, color->b, color->a);
    }
    if (info.components == 2) {
        auto v = ReadVec2(value);
        return v ? std::optional<Vec4>(Vec4(v->x, v->y, 0.0f, 1.0f)) : std::nullopt;
    }
    auto v = ReadVec3(value);
    return v ? std::optional<Vec4>(Vec4(v->x, v->y, v->z, 1.0f)) : std::nullopt;
}

// Reads a track whole or not at all: a single bad key or an unknown ease rejects it.
std::optional<AnimationTrack> ReadTrack(const Json& json, const std::string& context) {
    auto warn = [&](const std::string& what) {
        Log::Warning(context + ": " + what + "; the track is skipped");
        return std::nullopt;
    };
    if (!json.is_object()) return warn("a track should be an object");
    const Fields fields(json, context);
    AnimationTrack track;
    const Json* path = fields.Find("path");
    if (path && !path->is_string()) return warn("\"path\" should be text");
    track.path = fields.Text("path");
    std::optional<std::string> property = ReadOptionalText(fields, "property");
    const PropertyInfo* info = property ? FindProperty(*property) : nullptr;
    if (!info) {
        std::string known;
        for (const auto& p : kProperties)
            known += (known.empty() ? "" : ", ") + std::string(p.name);
        return warn("\"property\" should be one of " + known);
    }
    track.property = info->property;
    if (const Json* ease = fields.Find("ease")) {
        std::optional<std::string> name = ReadText(*ease);
        auto parsed = name ? FindEase(*name) : std::nullopt;
        if (!parsed) return warn("\"ease\" " + Preview(*ease) + " is not an ease name");
        track.ease = *parsed;
    }
    const Json* keys = fields.Find("keys");
    if (!keys || !keys->is_array() || keys->empty())
        return warn("\"keys\" should be a list of at least one { \"time\", \"value\" }");
    for (const Json& key : *keys) {
        const Fields keyFields(key, context);
        std::optional<float> time = ReadOptional<float>(keyFields, "time");
        const Json* value = keyFields.Find("value");
        if (!key.is_object() || !time || !value)
            return warn("a key should be { \"time\": seconds, \"value\": ... }");
        auto read = ReadValue(*value, *info);
        if (!read)
            return warn("key value " + Preview(*value) + " does not suit \"" +
                        std::string(info->name) + "\"");
        track.keys.push_back({*time, *read});
    }
    // Sample searches by time. Keys of equal time keep their file order, which makes a jump: with
    // 0 at 0 s, then 5 and 9 both at 1 s, and 9 at 2 s, the value nears 5 and is 9 from 1 s on.
    std::stable_sort(track.keys.begin(), track.keys.end(),
                     [](const AnimationKey& a, const AnimationKey& b) { return a.time < b.time; });
    return track;
}

}  // namespace

// The keys must be in time order, as ReadTrack leaves them. Times before the first key or after
// the last hold that key's value, and a track without keys gives zeros.
Vec4 AnimationTrack::Sample(float time) const {
    if (keys.empty()) return Vec4(0.0f);
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // The checks above put time strictly between the first and last key, so next and prev both
    // exist. For keys at 0, 1 and 3 and time 2, they are the keys at 3 and 1, and the ease gets (2
    // - 1) / 2 = 0.5.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const AnimationKey& k) { return t < k.time; });
    auto prev = next - 1;
    if (property == AnimatedProperty::Active) return prev->value;
    const float span = next->time - prev->time;
    const float t = span > 0.0f ? EvaluateEase(ease, (time - prev->time) / span) : 1.0f;
    // The ease runs anew between each pair of keys, not once over the track. Its result may leave
    // 0..1, so the value can pass beyond both keys.
    return prev->value + (next->value - prev->value) * t;
}

// A set length wins even when shorter than the content; keys and events past it are not reached.
// Otherwise the last key or event ends the clip, and an empty clip has length 0.
float AnimationClip::Length() const {
    if (length) return *length;
    float end = 0.0f;
    for (const auto& track : tracks)
        if (!track.keys.empty()) end = std::max(end, track.keys.back().time);
    for (const auto& event : events) end = std::max(end, event.time);
    return end;
}

std::optional<AnimationClip> AnimationClip::FromJson(const Json& json, const std::string& context) {
    const Fields fields(json, context);
    std::optional<std::string> name = ReadOptionalText(fields, "name");
    if (!json.is_object() || !name) {
        Log::Warning(context + ": a clip should be an object with a \"name\"; it is skipped");
        return std::nullopt;
    }
    AnimationClip clip;
    clip.name = *name;
    const std::string where = context + " clip '" + clip.name + "'";
    const Fields clipFields(json, where);
    clip.loop = clipFields.Bool("loop", clip.loop);
    if (auto length = clipFields.Get<float>("length")) clip.length = std::max(0.0f, *length);
    if (const Json* tracks = clipFields.Find("tracks"); tracks && tracks->is_array()) {
        int index = 0;
        for (const Json& track : *tracks)
            if (auto read = ReadTrack(track, where + " track " + std::to_string(index++)))
                clip.tracks.push_back(std::move(*read));
    }
    if (const Json* events = clipFields.Find("events"); events && events->is_array()) {
        for (const Json& event : *events) {
            const Fields eventFields(event, where);
            std::optional<float> time = ReadOptional<float>(eventFields, "time");
            std::optional<std::string> eventName = ReadOptionalText(eventFields, "name");
            if (!time || !eventName) {
                Log::Warning(where +
                             ": an event should be { \"time\": seconds, \"name\": text }; "
                             "it is skipped");
                continue;
            }
            clip.events.push_back({*time, *eventName});
        }
    }
    // FireEvents goes through the list in order, so sorting makes events fire in time order; those
    // at the same time keep file order.
    std::stable_sort(
        clip.events.begin(), clip.events.end(),
        [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    return clip;
}

void Animation::AddClip(AnimationClip clip) {
    std::stable_sort(
        clip.events.begin(), clip.events.end(),
        [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    // Update wraps a looping clip by subtracting its length. With length 0 that would get nowhere,
    // and the fmod by 0 would turn time_ into NaN.
    if (clip.loop && clip.Length() <= 0.0f) {
        Log::Warning(ui_detail::Describe("Animation", *this) + ": clip '" + clip.name +
                     "' loops but has no length; it plays once");
        clip.loop = false;
    }
    // Shared and const, so a clip replaced while it plays lives on unchanged: the run goes on with
    // the old version, and the new one shows at the next Play.
    auto shared = std::make_shared<const AnimationClip>(std::move(clip));
    for (auto& existing : clips_) {
        if (existing->name != shared->name) continue;
        existing = std::move(shared);  // the same name replaces the old clip
        return;
    }
    clips_.push_back(std::move(shared));
}

// The pointer is borrowed: AddClip with the same name can destroy the clip it points to.
const AnimationClip* Animation::clip(std::string_view name) const {
    for (const auto& c : clips_)
        if (c->name == name) return c.get();
    return nullptr;
}

// Starts the clip from 0, also when it is already playing. An unknown name leaves the current clip
// running.
bool Animation::Play(std::string_view name) {
    auto it =
        std::find_if(clips_.begin(), clips_.end(), [&](const auto& c) { return c->name == name; });
    if (it == clips_.end()) {
        Log::Warning(ui_detail::Describe("Animation", *this) + ": no clip named '" +
                     std::string(name) + "'");
        return false;
    }
    // Raised before Apply, so that an Update or FireEvents further up the stack sees that its run
    // is over.
    ++run_;
    playing_ = *it;
    time_ = 0.0f;
    // Events are left to the next Update; this flag lets its window include those at time 0.
    firstFrame_ = true;
    warned_.assign(playing_->tracks.size(), false);
    const std::shared_ptr<const AnimationClip> held = playing_;  // Apply may stop it
    Apply(*held, 0.0f);
    return true;
}

bool Animation::Play() {
    if (!defaultClip.empty()) return Play(defaultClip);
    if (clips_.empty()) {
        Log::Warning(ui_detail::Describe("Animation", *this) + ": it has no clips to play");
        return false;
    }
    return Play(clips_.front()->name);
}

// Leaves the objects in their current pose and does not call onEnd.
void Animation::Stop() {
    if (!playing_) return;
    ++run_;
    playing_.reset();
}

bool Animation::IsPlaying(std::string_view name) const {
    return playing_ && playing_->name == name;
}

void Animation::OnEnable() {
    if (playOnEnable) Play();
}

void Animation::Update(float dt) {
    if (!playing_) return;
    if (const Time* time = scene().Get<Time>(); unscaledTime && time)
        dt = time->unscaledDeltaTime();
    // Listeners and tracks may reset or swap playing_; this copy keeps the clip alive until the
    // return.
    const std::shared_ptr<const AnimationClip> held = playing_;
    const AnimationClip& clip = *held;
    const float length = clip.Length();
    // FireEvents leaves out the start of its window, so starting from time_ (0) would miss events
    // at 0.
    float from = firstFrame_ ? -std::numeric_limits<float>::infinity() : time_;
    firstFrame_ = false;
    float to = time_ + dt;
    if (!clip.loop) {
        // With length 1, time_ 0.95 and dt 0.1, to is 1.05: the pose is taken at 1 and events in
        // (0.95, 1] fire. After a changed run, time_ belongs to the new run and must not be
        // touched.
        time_ = std::min(to, length);
        if (!Apply(clip, time_) || !FireEvents(clip, from, time_) || to < length) return;
        const std::string name = clip.name;
        // Cleared before onEnd, so that the listener sees nothing playing and may start the next
        // clip without this code stopping it.
        playing_.reset();
        ++run_;
        onEnd(name);
        return;
    }
    // With length 1, time_ 0.9 and dt 1.3, to is 2.2: events in (0.9, 1] fire, then those of a
    // whole loop, and 0.2 is left. Tracks are written once, below, so these events fire before the
    // new pose.
    for (int loops = 0; to >= length; ++loops) {
        if (loops < kMaxLoopsPerFrame && !FireEvents(clip, from, length)) return;
        to -= length;
        from = -std::numeric_limits<float>::infinity();
        // The ninth pass fires nothing; the remainder keeps the phase and, being below length,
        // ends the loop.
        if (loops >= kMaxLoopsPerFrame) to = std::fmod(to, length);
    }
    // Stored before the calls out, since a listener that starts a clip sets time_ itself and a
    // later write would spoil it.
    time_ = to;
    if (Apply(clip, to)) FireEvents(clip, from, to);
}

// The window leaves out from and includes to, so an event on the border of two frames fires once.
// When a listener starts or stops a clip, the events still due are dropped.
bool Animation::FireEvents(const AnimationClip& clip, float from, float to) {
    const uint64_t run = run_;
    // Copied: a listener may replace the clips.
    std::vector<std::string> due;
    for (const auto& event : clip.events)
        if (event.time > from && event.time <= to) due.push_back(event.name);
    for (const std::string& name : due) {
        onEvent(name);
        if (run_ != run) return false;
    }
    return true;
}

// Writes the tracks in list order, so of two on the same property the later one wins.
bool Animation::Apply(const AnimationClip& clip, float time) {
    const uint64_t run = run_;
    for (size_t i = 0; i < clip.tracks.size(); ++i) {
        ApplyTrack(clip, i, time);
        // Switching an object off can stop this very animation.
        if (run_ != run) return false;
    }
    return true;
}

// Looks up the object and its component anew on each call, so ones added later are picked up.
void Animation::ApplyTrack(const AnimationClip& clip, size_t index, float time) {
    const AnimationTrack& track = clip.tracks[index];
    GameObject* target = track.path.empty() ? gameObject() : gameObject()->Find(track.path);
    auto missing = [&](const std::string& what) {
        if (index < warned_.size() && warned_[index]) return;
        if (index < warned_.size()) warned_[index] = true;
        Log::Warning(ui_detail::Describe("Animation", *this) + ": track '" +
                     std::string(InfoOf(track.property).name) + "' of '" + clip.name + "' " + what +
                     "; the track does nothing");
    };
    if (!target) return missing("names '" + track.path + "', which is not below it");
    const Vec4 v = track.Sample(time);
    Transform& t = target->transform();
    switch (track.property) {
        case AnimatedProperty::LocalPosition:
            t.SetLocalPosition(Vec3(v));
            break;
        case AnimatedProperty::LocalScale:
            t.SetLocalScale(Vec3(v));
            break;
        case AnimatedProperty::LocalEulerAngles:
            t.SetLocalEulerAngles(Vec3(v));
            break;
        case AnimatedProperty::AnchoredPosition:
        case AnimatedProperty::SizeDelta:
            if (auto* rt = target->GetComponent<RectTransform>()) {
                (track.property == AnimatedProperty::SizeDelta ? rt->sizeDelta
                                                               : rt->anchoredPosition) = Vec2(v);
            } else {
                missing("needs a RectTransform on '" + target->name() + "'");
            }
            break;
        case AnimatedProperty::Alpha:
            // SetAlpha clamps, so an ease that overshoots cannot push alpha out of [0, 1].
            if (auto* group = target->GetComponent<AlphaGroup>())
                group->SetAlpha(v.x);
            else
                missing("needs an AlphaGroup on '" + target->name() + "'");
            break;
        case AnimatedProperty::Color:
            if (auto* graphic = target->GetComponent<Graphic>())
                graphic->SetColor({v.r, v.g, v.b, v.a});
            else
                missing("needs an Image or Text on '" + target->name() + "'");
            break;
        case AnimatedProperty::FillAmount:
            if (auto* image = target->GetComponent<Image>())
                image->SetFillAmount(v.x);
            else
                missing("needs an Image on '" + target->name() + "'");
            break;
        case AnimatedProperty::Active:
            target->SetActive(v.x >= 0.5f);
            break;
    }
}

void Animation::Describe(FieldVisitor& v) {
    v.Field("defaultClip", defaultClip);
    v.Field("playOnEnable", playOnEnable);
    v.Field("unscaledTime", unscaledTime);
    v.Nested("clips", [this](const Json& clips, const Fields&) {
        const std::string who = ui_detail::Describe("Animation", *this);
        if (!clips.is_array()) {
            Log::Warning(who + ": \"clips\" should be a list of clips; it has none");
            return;
        }
        for (const Json& json : clips)
            if (auto parsed = AnimationClip::FromJson(json, who)) AddClip(std::move(*parsed));
    });
}

}  // namespace engine

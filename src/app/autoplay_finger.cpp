#include "app/autoplay_finger.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/scene/scene.h"
#include "core/global.h"
#include "charting/car_reach.h"
#include "game/level/control_manager.h"
#include "game/level/game_manager.h"
#include "game/level/note.h"
#include "game/level/note_manager.h"
#include "game/level/player.h"

namespace tempolane {

namespace {

constexpr float kScreenWidth = 1080.0f;
constexpr float kFingerY = 600.0f;
constexpr float kFingerMargin = 120.0f;
// How fast the finger steers, in road units a second.
constexpr float kSteerSpeed = 30.0f;
// How far ahead the finger looks, and how long a row counts as not yet passed.
constexpr float kLookAhead = 140.0f;
constexpr float kPassed =
    charting::reach::kCarHalfLength + charting::reach::kObjectHalfLength + 0.1f;
// Margins inside the car's reach, so the finger aims with room to spare.
constexpr float kNoteAim = charting::reach::kNoteReach - 0.25f;
constexpr float kNoteTake = charting::reach::kNoteReach - 0.05f;
constexpr float kTrapAvoid = charting::reach::kTrapReach + 0.3f;

struct RoadObject {
    NoteType type;
    float x;
};

// A moving note's x after `seconds` of sliding.
float SlideAhead(const Note& note, float x, float seconds) {
    bool back = note.isBack;
    float t = seconds;
    for (int guard = 0; t > 0.0f && guard < 64; ++guard) {
        float edge = back ? note.min : note.max;
        float run = std::fabs(edge - x) / Note::kSlideSpeed;
        if (run >= t) return x + (back ? -1.0f : 1.0f) * Note::kSlideSpeed * t;
        x = edge;
        t -= run;
        back = !back;
    }
    return x;
}

// The steering finger: reads the road ahead and drags towards the best place
// for the next row, as fast as a quick finger can.
class LookAheadFinger final : public AutoplayFinger {
  public:
    explicit LookAheadFinger(AutoplayMode mode)
        : reckless_(mode == AutoplayMode::Reckless), idle_(mode == AutoplayMode::Idle) {}

    void Pump(double, engine::TouchInput& input) override {
        GameManager* level = GameManager::instance();
        if (!level || !level->gameObject()->activeInHierarchy()) return;
        const Global& global = Global::Instance();
        Player* player = level->player.get();
        ControlManager* control = level->control.get();
        if (!player || !control) return;
        if (down_ && global.isGameOver) {
            // The level has ended (or waits on its revive offer): the finger lifts,
            // and touches the next level, or this one again after a revive, afresh.
            input.Release(0, {fingerX_, kFingerY});
            down_ = false;
            return;
        }
        if (!down_) {
            const bool waiting = global.isNewGame || (global.isGaming && !global.isGameOver);
            if (waiting && !global.isPause && player->CurrentCar()) {
                // A level laid out anew (the next song, a replay) is read anew.
                if (global.isNewGame) ForgetRoad();
                Press(input);
            }
            return;
        }
        if (idle_) return;
        if (!global.isGaming || global.isPause) return;
        if (fingerX_ < kFingerMargin || fingerX_ > kScreenWidth - kFingerMargin) {
            input.Release(0, {fingerX_, kFingerY});
            down_ = false;
            return;
        }
        NoteManager* notes = level->noteMgr.get();
        if (!notes) return;
        const float x = Plan(*notes, *player, *control);
        const float step = x - control->objectNowPosition.x;
        if (std::fabs(step) < 1e-4f) return;
        fingerX_ += step * ControlManager::kPixelsPerUnit / control->moveSpeed;
        input.MoveTo(0, {fingerX_, kFingerY});
    }

    void SetStep(float seconds) override { stepSeconds_ = seconds; }

  private:
    void ForgetRoad() {
        rows_.clear();
        snapshotTaken_ = false;
        next_ = 0;
        chosenRow_ = SIZE_MAX;
    }

    void Press(engine::TouchInput& input) {
        fingerX_ = kScreenWidth / 2.0f;
        input.Press(0, {fingerX_, kFingerY});
        down_ = true;
    }

    // Where the car should be at the end of the coming step: the finger
    // decides once a step, and a step is never longer than a decision of a
    // touch panel's fixed rate (the engine runs a long frame in such steps).
    float Plan(NoteManager& notes, Player& player, const ControlManager& control) {
        const float carZ = player.transform().position().z;
        const float now = control.objectNowPosition.x;
        std::optional<float> target = Target(notes, carZ, carZ, now);
        if (!target) return now;
        const float reach = kSteerSpeed * stepSeconds_;
        return now + std::clamp(*target - now, -reach, reach);
    }

    struct Span {
        float lo;
        float hi;
        float Clamp(float x) const { return std::clamp(x, lo, hi); }
    };

    // Where the car should be: inside the best span of the first row ahead that
    // asks for anything, and there as near as it can to the best span of the row
    // after it, so it is on its way early. `carZ` is where the car is at the
    // decision, `seenZ` where it was when the road was read (moving notes slide
    // on from there), `now` its lateral place.
    std::optional<float> Target(NoteManager& notes, float carZ, float seenZ, float now) {
        if (rows_.empty() && !snapshotTaken_) Snapshot(notes);
        while (next_ < rows_.size() && rows_[next_].z < carZ - kPassed) ++next_;
        // Alongside a row the car keeps to the place it chose for the row as it
        // came up, until the row is passed: what it takes leaves the row, and
        // chasing the rest would sweep up coins beside it. The place is the one
        // chosen before the car could reach the row, so what the road shows of
        // the row's taken notes, which depends on the frame rate, never counts.
        if (chosenRow_ < rows_.size() && std::fabs(rows_[chosenRow_].z - carZ) < kPassed)
            return chosen_.Clamp(now);
        std::vector<Span> spans;
        size_t first = rows_.size();
        for (size_t i = next_;
             i < rows_.size() && rows_[i].z < carZ + kLookAhead && spans.size() < 2; ++i) {
            float seconds = std::max(0.0f, (rows_[i].z - seenZ) / Global::Instance().speed);
            if (std::optional<Span> span = Best(Objects(rows_[i], seconds), now)) {
                if (spans.empty()) first = i;
                spans.push_back(*span);
            }
        }
        if (spans.empty()) return std::nullopt;
        chosenRow_ = first;
        chosen_ = spans[0];
        if (std::fabs(rows_[first].z - carZ) < kPassed) return chosen_.Clamp(now);
        float x = spans[0].Clamp(now);
        if (spans.size() > 1) x = spans[0].Clamp(spans[1].Clamp(x));
        return x;
    }

    struct Row {
        float z;
        std::vector<engine::Ref<engine::GameObject>> objects;
    };

    void Snapshot(NoteManager& notes) {
        snapshotTaken_ = true;
        for (engine::GameObject* object : notes.notes()) {
            if (!object) continue;
            float z = object->transform().position().z;
            if (rows_.empty() || rows_.back().z != z) rows_.push_back({z, {}});
            rows_.back().objects.emplace_back(object);
        }
    }

    std::vector<RoadObject> Objects(const Row& row, float seconds) const {
        std::vector<RoadObject> out;
        for (const auto& ref : row.objects) {
            engine::GameObject* object = ref.get();
            if (!object || object->isPendingDestroy()) continue;
            const Note* note = object->GetComponent<Note>();
            if (!note) continue;
            float x = object->transform().position().x;
            if (note->noteType == NoteType::Move) x = SlideAhead(*note, x, seconds);
            out.push_back({note->noteType, x});
        }
        return out;
    }

    float Score(const std::vector<RoadObject>& objects, float x) const {
        float score = 0.0f;
        for (const RoadObject& o : objects) {
            float d = std::fabs(o.x - x);
            if (o.type == NoteType::Trap) {
                if (d < kTrapAvoid) score += reckless_ ? 1000.0f : -1000.0f;
            } else if (o.type != NoteType::ChangeColor) {
                // Taking it counts most; room to spare only breaks ties.
                const float value = o.type == NoteType::Coin ? 10.0f : 100.0f;
                if (d < kNoteTake) score += value;
                if (d < kNoteAim) score += 1.0f;
            }
        }
        return score;
    }

    // The run of car positions that scores best for this row, the nearest one to
    // the car when there are several; none when the row asks nothing (a gate,
    // which spans the road).
    std::optional<Span> Best(const std::vector<RoadObject>& objects, float now) const {
        bool wants = false;
        for (const RoadObject& o : objects) wants = wants || o.type != NoteType::ChangeColor;
        if (!wants) return std::nullopt;
        constexpr int kSamples = 241;
        const float range = charting::reach::kSteerRange;
        float scores[kSamples];
        float best = -1e9f;
        for (int i = 0; i < kSamples; ++i) {
            scores[i] = Score(objects, -range + 2.0f * range * i / (kSamples - 1));
            best = std::max(best, scores[i]);
        }
        std::optional<Span> nearest;
        float nearestDistance = 1e9f;
        for (int i = 0; i < kSamples;) {
            if (scores[i] < best) {
                ++i;
                continue;
            }
            int j = i;
            while (j + 1 < kSamples && scores[j + 1] >= best) ++j;
            Span run{-range + 2.0f * range * i / (kSamples - 1),
                     -range + 2.0f * range * j / (kSamples - 1)};
            float distance = std::fabs(run.Clamp(now) - now);
            if (distance < nearestDistance) {
                nearestDistance = distance;
                nearest = run;
            }
            i = j + 1;
        }
        return nearest;
    }

    bool reckless_;
    bool idle_;
    bool down_ = false;
    bool snapshotTaken_ = false;
    float fingerX_ = kScreenWidth / 2.0f;
    float stepSeconds_ = 1.0f / 120.0f;
    std::vector<Row> rows_;
    size_t next_ = 0;
    size_t chosenRow_ = SIZE_MAX;  // the next row the car comes alongside, and where it keeps to there
    Span chosen_{0.0f, 0.0f};
};

}  // namespace

std::shared_ptr<AutoplayFinger> MakeAutoplayFinger(AutoplayMode mode) {
    return std::make_shared<LookAheadFinger>(mode);
}

}  // namespace tempolane

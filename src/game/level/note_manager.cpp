#include "game/level/note_manager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

#include "engine/log/log.h"
#include "engine/math/number_text.h"
#include "engine/physics/collider.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/field_visitor.h"
#include "engine/scene/template_props.h"
#include "core/chart/chart_key.h"
#include "core/global.h"
#include "charting/chart.h"
#include "charting/note_curve.h"
#include "game/level/level_services.h"
#include "game/level/mesh_walk.h"
#include "game/level/note.h"
#include "game/level/window_peak.h"

namespace tempolane {

namespace {

// A whole number below 2^24 is exact in float, so its digits are the shortest
// that read back; to_chars writes them plainly unless the exponent form (as
// "1e+05") is shorter. Empty when that, or a fraction, calls for to_chars.
std::optional<std::string> WholeTimeText(float time) {
    constexpr float kExactLimit = 16777216.0f;
    // The negated comparison also turns away NaN. Zero is left to to_chars because -0 has to keep
    // its sign, and the sign test further down would drop it.
    if (!(std::fabs(time) < kExactLimit) || time == 0.0f || std::trunc(time) != time)
        return std::nullopt;
    // Values here are below 16777216, so at most eight digits are written and the buffer is always
    // large enough.
    char digits[16] = {};
    auto end =
        std::to_chars(digits, digits + sizeof digits, static_cast<long>(std::fabs(time))).ptr;
    const long length = end - digits;
    long significant = length;
    while (significant > 1 && digits[significant - 1] == '0') --significant;
    // The exponent part takes four characters because the value has at most eight digits. 100000
    // has one significant digit, so its exponent form needs 5 characters against 6 and is left to
    // to_chars; 120000 would need 7 against 6 and is written plainly. On a tie, as with 10000, the
    // plain digits win, which is also how to_chars decides.
    const long exponentForm = significant + (significant > 1 ? 1 : 0) + 4;  // d.ddde+XX
    if (length > exponentForm) return std::nullopt;
    std::string text = time < 0.0f ? "-" : "";
    text.append(digits, end);
    return text;
}

// The shortest text that reads back as `time` (as std::to_chars writes it). Chart times are
// mostly whole milliseconds, written here directly: every placed object is
// named by one, and the general conversion costs more than the rest of a name.
std::string TimeText(float time) {
    if (std::optional<std::string> whole = WholeTimeText(time)) return std::move(*whole);
    return engine::ShortestText(time);
}

float WorldZ(const engine::GameObject& object) {
    return object.transform().position().z;
}

// A row's objects share its distance, so the row is shown and hidden with them:
// the rows far from the car then cost a frame nothing below them.
void SetShown(engine::GameObject& object, bool shown) {
    object.SetActive(shown);
    if (engine::GameObject* row = object.parent()) row->SetActive(shown);
}

// What one copy of a template brings: its objects, components and colliders.
NoteManager::NearPeak CopyCost(const engine::GameObject& object) {
    NoteManager::NearPeak cost{1, object.componentCount(), 0};
    for (size_t i = 0; i < object.componentCount(); ++i)
        if (engine::GameObject::As<engine::Collider>(object.component(i))) ++cost.colliders;
    for (size_t i = 0; i < object.childCount(); ++i) {
        const NoteManager::NearPeak child = CopyCost(*object.child(i));
        cost.objects += child.objects;
        cost.components += child.components;
        cost.colliders += child.colliders;
    }
    return cost;
}

}  // namespace

void NoteManager::Describe(engine::FieldVisitor& v) {
    v.Ref("parent", parent);
    v.Refs("prefabs", prefabs);
}

engine::GameObject* NoteManager::GetPrefab(std::string_view name) const {
    // The first match wins, so a later template with the same name is never reached. Empty
    // references are passed over.
    for (const auto& prefab : prefabs)
        if (engine::GameObject* object = prefab.get(); object && object->name() == name)
            return object;
    return nullptr;
}

float NoteManager::GetCurveFunction(float time, int functionId) {
    return charting::NoteCurve(time, functionId);
}

void NoteManager::Reset(const NoteConfig& noteConfig) {
    for (const Placed& entry : placed_)
        if (engine::GameObject* object = entry.object.get();
            object && !entry.removed && object->activeSelf())
            engine::Destroy(object);
    placed_.clear();
    rows_.clear();
    rowsBehind_ = 0;
    listed_ = 0;
    first_ = 0;
    windowKnown_ = false;
    nowColor = 0;
    nowHorizontal = nowVertical = targetHorizontal = targetVertical = 0.0f;
    Init(noteConfig);
}

void NoteManager::Init(const NoteConfig& noteConfig) {
    engine::GameObject* rows = parent.get();
    if (!rows) {
        engine::Log::Warning("NoteManager: no parent for the rows; the chart is not placed");
        return;
    }
    for (engine::GameObject* row : rows->children()) engine::Destroy(row);
    functionId_ = level::Dice(*this).Range(0, 3);

    std::vector<const std::vector<NoteData>*> groups;
    groups.reserve(noteConfig.infoList.size());
    for (const auto& group : noteConfig.infoList) {
        if (group.empty()) {
            engine::Log::Warning("NoteManager: an empty group in the chart is left out");
            continue;
        }
        groups.push_back(&group);
    }
    std::stable_sort(groups.begin(), groups.end(), [](const auto* a, const auto* b) {
        return a->front().time < b->front().time;
    });
    placed_.reserve(noteConfig.NoteCount());
    rows_.reserve(groups.size());
    for (const auto* group : groups) PlaceRow(*group);
    StartWindow();
}

// Placement shows only what the window shows with the car at the start of the
// road (z 0), so a long chart's first frame walks no more than a short one's.
bool NoteManager::ShownAtStart(float z) {
    return -kShowBehind <= z && z <= kShowAhead;
}

// The window as RefreshNotesActive would leave it with the car at z 0: rows lie
// in z order, so it begins at the first row shown and ends at the first past it.
void NoteManager::StartWindow() {
    windowBegin_ = placed_.size();
    windowEnd_ = placed_.size();
    for (size_t i = 0; i < placed_.size(); ++i) {
        if (placed_[i].z < -kShowBehind) continue;
        windowBegin_ = std::min(windowBegin_, i);
        if (placed_[i].z > kShowAhead) {
            windowEnd_ = i;
            break;
        }
    }
    windowBegin_ = std::min(windowBegin_, windowEnd_);
    windowKnown_ = !plainSweeps;
    windowZ_ = 0.0f;
}

void NoteManager::PlaceRow(const std::vector<NoteData>& group) {
    const float time0 = group.front().time;
    engine::GameObject* row = scene().CreateObject(TimeText(time0), parent.get());
    const float speed = static_cast<float>(Global::Instance().speed);
    row->transform().SetLocalPosition({0.0f, 0.0f, (time0 / 1000.0f + 1.0f) * speed});
    rowZ_ = row->transform().position().z;  // every object of the row sits at the row's z
    rows_.push_back({row, rowZ_});
    // Made hidden, what is placed under it wakes nothing (no collider joins).
    if (!ShownAtStart(rowZ_)) row->SetActive(false);

    // The same layout the chart checker proves the chart against.
    const charting::RowLayout layout = charting::LayOutRow(group, functionId_);
    for (const charting::RowObject& object : layout.objects) {
        const NoteData& entry = group[object.entry];
        switch (object.key) {
            case ChartKey::Move:
                if (engine::GameObject* placed = Place("Move", *row, object.x, entry)) {
                    if (auto* note = placed->GetComponent<Note>()) {
                        note->SetColor(nowColor);
                        note->SetOffset(placed->transform().localPosition().x, object.min,
                                        object.max);
                    }
                }
                break;
            case ChartKey::Key:
                if (engine::GameObject* placed = Place("Note", *row, object.x, entry))
                    if (auto* note = placed->GetComponent<Note>()) note->SetColor(nowColor);
                break;
            case ChartKey::Gate:
                nowColor = GateColor(entry.pressKey);
                if (engine::GameObject* placed = Place("Change", *row, object.x, entry))
                    if (auto* note = placed->GetComponent<Note>()) note->SetColor(nowColor);
                break;
            case ChartKey::Coin:
                Place("Coin", *row, object.x, entry);
                break;
            case ChartKey::Trap:
                Place("Obstacle", *row, object.x, entry);
                break;
            default:
                break;
        }
    }
}

engine::GameObject* NoteManager::Place(std::string_view prefab, engine::GameObject& row, float x,
                                       const NoteData& entry) {
    engine::GameObject* original = GetPrefab(prefab);
    if (!original) {
        engine::Log::Warning("NoteManager: no template \"" + std::string(prefab) + "\"");
        return nullptr;
    }
    engine::GameObject* placed = scene().Instantiate(*original, &row);
    placed->SetName(TimeText(entry.time));
    placed->transform().SetLocalPosition({x, 0.0f, 0.0f});
    placed->SetActive(ShownAtStart(rowZ_));
    placed_.push_back({placed, false, rowZ_});
    ++listed_;
    return placed;
}

// "Change1".."Change4" pick colours 0..3. A gate without a digit, or with one
// outside 1..4 (there are four colours), changes to another colour: to 0, or
// away from 0 at random.
int NoteManager::GateColor(const std::string& pressKey) {
    const GateColour named = GateColourOf(pressKey);
    if (named.index) return *named.index;
    if (named.malformed)
        engine::Log::Warning("NoteManager: gate \"" + pressKey +
                             "\" names no colour 1-4; it changes the colour as a plain gate");
    if (nowColor != 0) return 0;
    int color = 0;
    while (color == 0) color = level::Dice(*this).Range(0, 3);
    return color;
}

void NoteManager::PrepareEffects(engine::GameObject& under) {
    // Objects never move along the road and the car drives at one speed, so
    // an effect's play spans a fixed distance of placed z.
    const float speed = static_cast<float>(Global::Instance().speed);
    struct Pool {
        std::pair<const void*, size_t> key;
        Note* note;
        std::vector<float> z;  // in placement order, so never decreasing
    };
    std::vector<Pool> pools;
    for (const Placed& entry : placed_) {
        engine::GameObject* object = entry.object.get();
        Note* note = object ? object->GetComponent<Note>() : nullptr;
        if (!note) continue;
        const std::pair<const void*, size_t> key = note->EffectPool();
        if (!key.first) continue;
        auto pool = std::find_if(pools.begin(), pools.end(),
                                 [&key](const Pool& p) { return p.key == key; });
        if (pool == pools.end()) pool = pools.insert(pools.end(), {key, note, {}});
        pool->z.push_back(entry.z);
    }
    for (Pool& pool : pools) {
        // A frame more than the play: a played-out effect hides in the frame after.
        const float span = (pool.note->EffectSeconds() + 0.1f) * speed;
        pool.note->PrepareEffects(under, MostWithin(pool.z, span));
    }
}

NoteManager::NearPeak NoteManager::MostNear() const {
    NearPeak copy;
    for (const auto& prefab : prefabs)
        if (const engine::GameObject* object = prefab.get()) {
            const NearPeak cost = CopyCost(*object);
            copy.objects = std::max(copy.objects, cost.objects);
            copy.components = std::max(copy.components, cost.components);
            copy.colliders = std::max(copy.colliders, cost.colliders);
        }
    std::vector<float> z;
    z.reserve(std::max(placed_.size(), rows_.size()));
    for (const Placed& entry : placed_) z.push_back(entry.z);
    constexpr float kNear = kRemoveBehind + kShowAhead;
    const size_t objects = MostWithin(z, kNear);
    z.clear();
    for (const Row& row : rows_) z.push_back(row.z);
    return {objects * copy.objects + MostWithin(z, kNear), objects * copy.components,
            objects * copy.colliders};
}

std::vector<engine::GameObject*> NoteManager::notes() const {
    std::vector<engine::GameObject*> out;
    // Taken entries still count in listed_ and come out as null, so the reserved size is exact.
    out.reserve(listed_);
    for (const Placed& entry : placed_)
        if (!entry.removed) out.push_back(entry.object.get());
    return out;
}

// --- Activation window ---------------------------------------------------

float NoteManager::DistanceOf(const Placed& entry, const engine::GameObject& object) const {
    return plainSweeps ? WorldZ(object) : entry.z;
}

void NoteManager::RefreshNotesActive(const engine::Vec3& playerPos) {
    const float z = playerPos.z;
    if (plainSweeps || !windowKnown_ || z < windowZ_)
        ShowAll(z);
    else
        SlideWindow(z);
    windowKnown_ = !plainSweeps;
    windowZ_ = z;
    HideRowsBehind(z);
    if (plainSweeps)
        RemoveBehindPlain(z);
    else
        RemoveBehind(z);
}

void NoteManager::ShowAll(float z) {
    rowsBehind_ = 0;  // the rows shown again behind the car are hidden again
    windowBegin_ = placed_.size();
    windowEnd_ = placed_.size();
    bool beginFound = false;
    for (size_t i = 0; i < placed_.size(); ++i) {
        Placed& entry = placed_[i];
        engine::GameObject* object = entry.object.get();
        if (entry.removed || !object) continue;
        float oz = DistanceOf(entry, *object);
        bool shown = z - kShowBehind <= oz && oz <= z + kShowAhead;
        SetShown(*object, shown);
        if (!beginFound && oz >= z - kShowBehind) {
            windowBegin_ = i;
            beginFound = true;
        }
        if (oz > z + kShowAhead && windowEnd_ == placed_.size()) windowEnd_ = i;
    }
    if (!beginFound) windowBegin_ = windowEnd_;
    windowBegin_ = std::min(windowBegin_, windowEnd_);
}

// Works in three steps whose order matters: extend the front, set the state of the whole span,
// then pull in the rear. If the rear moved first, objects that had just dropped behind would leave
// the window while still shown.
void NoteManager::SlideWindow(float z) {
    while (windowEnd_ < placed_.size()) {
        const Placed& entry = placed_[windowEnd_];
        engine::GameObject* object = entry.object.get();
        // Removed and taken entries have no distance to compare, so the edge steps over them.
        if (!entry.removed && object && DistanceOf(entry, *object) > z + kShowAhead) break;
        ++windowEnd_;
    }
    for (size_t i = windowBegin_; i < windowEnd_; ++i) {
        Placed& entry = placed_[i];
        engine::GameObject* object = entry.object.get();
        if (entry.removed || !object) continue;
        float oz = DistanceOf(entry, *object);
        SetShown(*object, z - kShowBehind <= oz && oz <= z + kShowAhead);
    }
    while (windowBegin_ < windowEnd_) {
        const Placed& entry = placed_[windowBegin_];
        engine::GameObject* object = entry.object.get();
        if (!entry.removed && object && DistanceOf(entry, *object) >= z - kShowBehind) break;
        ++windowBegin_;
    }
}

// Objects show their rows with them, so only hiding needs a walk of its own:
// rows lie in z order, and the walk goes on from the last row it hid.
void NoteManager::HideRowsBehind(float z) {
    for (; rowsBehind_ < rows_.size() && rows_[rowsBehind_].z < z - kShowBehind; ++rowsBehind_)
        if (engine::GameObject* row = rows_[rowsBehind_].object.get()) row->SetActive(false);
}

// Removing an entry moves the next one into its slot, and the walk goes on
// with the slot after it: the moved entry waits for the next frame.
void NoteManager::RemoveBehind(float z) {
    bool skipNext = false;
    // With five entries behind the car, the first, third and fifth go in this frame, the second in
    // the next and the fourth in the one after. Entries already removed do not use up the skip,
    // but taken ones do.
    for (size_t i = first_; i < placed_.size(); ++i) {
        Placed& entry = placed_[i];
        if (entry.removed) continue;
        if (skipNext) {
            skipNext = false;
            continue;
        }
        engine::GameObject* object = entry.object.get();
        if (!object) continue;
        // Rows lie in time order: nothing after this one is behind the car either.
        if (DistanceOf(entry, *object) >= z - kRemoveBehind) break;
        engine::Destroy(object);
        entry.removed = true;
        --listed_;
        skipNext = true;
    }
    // Passes over finished entries for good, so later frames start at the first one that still has
    // an object.
    while (first_ < placed_.size() && (placed_[first_].removed || !placed_[first_].object))
        ++first_;
}

// Must remove the same entries in the same frames as RemoveBehind, skip included, since it serves
// as its yardstick. It has no early exit and reads distances from the transforms.
void NoteManager::RemoveBehindPlain(float z) {
    bool skipNext = false;
    for (Placed& entry : placed_) {
        if (entry.removed) continue;
        if (skipNext) {
            skipNext = false;
            continue;
        }
        engine::GameObject* object = entry.object.get();
        if (object && WorldZ(*object) < z - kRemoveBehind) {
            engine::Destroy(object);
            entry.removed = true;
            --listed_;
            skipNext = true;
        }
    }
}

// --- Bend ----------------------------------------------------------------

template <class F>
void NoteManager::ForEachActive(F&& f) {
    // Plain sweeps keep no window: every placed object is looked at.
    size_t begin = windowKnown_ ? windowBegin_ : 0;
    size_t end = windowKnown_ ? windowEnd_ : placed_.size();
    for (size_t i = begin; i < end; ++i) {
        const Placed& entry = placed_[i];
        engine::GameObject* object = entry.object.get();
        if (!entry.removed && object && object->activeSelf()) f(*object);
    }
}

void NoteManager::WriteBend(std::string_view name, float value) {
    // Notes share their materials (one per colour and template), and every note
    // bends alike: a write to the shared material bends them all, copying none.
    auto write = [name, value](engine::MeshRenderer& renderer) {
        if (std::shared_ptr<engine::Material> material = renderer.currentMaterial())
            material->SetFloat(name, value);
    };
    ForEachActive(
        [&write](engine::GameObject& object) { level::ForEachMeshRenderer(object, write); });
}

void NoteManager::Update(float dt) {
    // Each frame closes the fraction dt of the remaining gap: from 0 towards 1 at dt 0.02, the
    // values are 0.02, then 0.0396. The clamp makes a frame longer than a second land on the
    // target and not beyond it.
    float step = std::clamp(dt, 0.0f, 1.0f);
    // The gap shrinks without quite closing, so the threshold is what ends the material writes.
    if (std::fabs(targetHorizontal - nowHorizontal) > kBendEpsilon) {
        nowHorizontal += (targetHorizontal - nowHorizontal) * step;
        WriteBend("_SwerveX", nowHorizontal);
    }
    if (std::fabs(targetVertical - nowVertical) > kBendEpsilon) {
        nowVertical += (targetVertical - nowVertical) * step;
        WriteBend("_SwerveY", nowVertical);
    }
}

// Jumps to the targets without easing and writes both values even when there is no gap, a case in
// which Update writes nothing.
void NoteManager::RefreshWinding() {
    nowHorizontal = targetHorizontal;
    nowVertical = targetVertical;
    WriteBend("_SwerveX", targetHorizontal);
    WriteBend("_SwerveY", targetVertical);
}

}  // namespace tempolane

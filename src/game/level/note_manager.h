#pragma once
// Lays a chart out on the road as rows of notes, coins, traps and colour
// gates, shows only the objects near the car, removes the ones far behind it
// and hands the road's bend to their materials.
//
// Rows are placed in time order, so the objects' distances along the road
// never decrease along `notes`. The sweeps use that: each frame they look at
// the objects from the rear end of the shown window to its front end only,
// with the same outcome as walking the whole list (`plainSweeps` walks it, as
// a yardstick for the benchmarks and tests).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "core/chart/note_config.h"

namespace engine {
class GameObject;
}

namespace tempolane {

class NoteManager : public engine::ComponentOf<NoteManager> {
  public:
    static constexpr float kShowBehind = 10.0f;
    static constexpr float kShowAhead = 200.0f;
    static constexpr float kRemoveBehind = 50.0f;
    static constexpr float kBendEpsilon = 0.00001f;

    engine::Ref<engine::GameObject> parent;
    std::vector<engine::Ref<engine::GameObject>> prefabs;
    float nowHorizontal = 0.0f;
    float nowVertical = 0.0f;
    float targetHorizontal = 0.0f;
    float targetVertical = 0.0f;
    int nowColor = 0;  // the colour of the rows being laid out, not the car's (Global's)
    // Walk every placed object in each sweep instead of the window.
    bool plainSweeps = false;

    void Reset(const NoteConfig& noteConfig);
    void Init(const NoteConfig& noteConfig);
    engine::GameObject* GetPrefab(std::string_view name) const;
    // Makes, under `under`, as many copies of each hit effect as the placed
    // chart can have playing at once (hits of one template and colour within
    // one effect's play), so no hit in the level copies an effect.
    void PrepareEffects(engine::GameObject& under);
    static float GetCurveFunction(float time, int functionId);
    void RefreshNotesActive(const engine::Vec3& playerPos);
    void SetWindingHor(float horizontal) { targetHorizontal = horizontal; }
    void SetWindingVer(float vertical) { targetVertical = vertical; }
    void RefreshWinding();

    // The most the placed chart has near the car at once (from the rear of
    // the removal distance to the front of the window): objects, rows
    // included, and the components and colliders in them.
    struct NearPeak {
        size_t objects = 0;
        size_t components = 0;
        size_t colliders = 0;
    };
    NearPeak MostNear() const;

    // The list of placed objects, in placement order; null for those that were taken.
    std::vector<engine::GameObject*> notes() const;
    size_t noteCount() const { return listed_; }
    int functionId() const { return functionId_; }

    void Describe(engine::FieldVisitor& v) override;

  protected:
    void Update(float dt) override;

  private:
    struct Row {
        engine::Ref<engine::GameObject> object;
        float z = 0.0f;
    };
    struct Placed {
        engine::Ref<engine::GameObject> object;
        bool removed = false;  // no longer in the list
        float z = 0.0f;        // world z at placement; objects never move along the road
    };

    // The object's distance along the road: kept from placement for the window,
    // read from its transform by the plain walk.
    float DistanceOf(const Placed& entry, const engine::GameObject& object) const;

    void PlaceRow(const std::vector<NoteData>& group);
    engine::GameObject* Place(std::string_view prefab, engine::GameObject& row, float x,
                              const NoteData& entry);
    int GateColor(const std::string& pressKey);

    void ShowAll(float z);
    void SlideWindow(float z);
    void RemoveBehind(float z);
    void RemoveBehindPlain(float z);
    void HideRowsBehind(float z);
    static bool ShownAtStart(float z);
    void StartWindow();
    template <class F>
    void ForEachActive(F&& f);
    void WriteBend(std::string_view name, float value);

    std::vector<Placed> placed_;
    // Rows in z order. A row whose objects were all taken has none left to hide
    // it with them, so the rows the car has passed are hidden here.
    std::vector<Row> rows_;
    size_t rowsBehind_ = 0;  // every row before it is hidden
    size_t listed_ = 0;
    size_t first_ = 0;  // every entry before it is out of the list or taken
    size_t windowBegin_ = 0;
    size_t windowEnd_ = 0;
    bool windowKnown_ = false;
    float windowZ_ = 0.0f;
    int functionId_ = 0;
    float rowZ_ = 0.0f;
};

}  // namespace tempolane

#pragma once
// An object that the chart put on the road: a note, a moving note, a coin, a
// trap or a colour gate. It turns a contact into level commands, plays the
// hit burst and removes itself when taken. Moving notes slide side to side.

#include <memory>
#include <utility>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class GameObject;
}

namespace tempolane {

enum class NoteType { Normal = 0, Trap = 1, ChangeColor = 2, Coin = 3, Move = 4 };

class Note : public engine::ComponentOf<Note> {
  public:
    static constexpr float kSlideSpeed = 2.0f;
    static constexpr const char* kPlayerTag = "Player";

    NoteType noteType = NoteType::Normal;
    float offset = 0.0f;
    float min = 0.0f;
    float max = 0.0f;
    bool isBack = false;
    int color = 0;

    // What the template gave, by colour index; every copy of it shares the lists.
    const std::vector<engine::Ref<engine::GameObject>>& noteEffects() const {
        return shared_->noteEffects;
    }
    const std::vector<std::shared_ptr<engine::Texture>>& textures() const {
        return shared_->textures;
    }

    void SetColor(int newColor);
    void SetOffset(float newOffset, float newMin, float newMax);

    // Which pool of played-out effects this note's hit draws on: one per
    // template and colour (null when the note has no effect).
    std::pair<const void*, size_t> EffectPool() const;
    // Seconds an effect of this note's colour plays before it can be shown again.
    float EffectSeconds() const;
    // Makes hidden copies of this note's effect under `under` (where the car
    // is) until its pool holds `count`, with their room for particles.
    void PrepareEffects(engine::GameObject& under, size_t count);

    void OnTriggerEnter(engine::Collider& other) override;
    // "noteType" (name or number), "noteEffects" (paths), "textures" (addresses).
    void Describe(engine::FieldVisitor& v) override;
    // A copy keeps sharing the template's table unless the effects were copied with it.
    void RemapReferences(const engine::CloneMap& map) override;

  protected:
    void Update(float dt) override;

  private:
    void NoteRule(engine::Collider& other);
    void GateRule(engine::Collider& other);
    void CoinRule(engine::Collider& other);
    // The colour's effect template; a colour outside the table falls back to the first.
    size_t EffectIndex() const;
    engine::GameObject* EffectTemplate() const;
    using KeptEffects = std::vector<engine::Ref<engine::GameObject>>;
    // The copies of the colour's effect kept to be shown again, those gone left out.
    KeptEffects& KeptEffectsOf(size_t index);
    // A played-out copy among `kept` under `parent`, or null.
    static engine::GameObject* ReusedEffect(const KeptEffects& kept, engine::GameObject* parent);
    void PlayEffect(engine::Collider& other, engine::Vec3 offsetFromCar, float scale, bool atCar);
    // The material of one colour, made from `base` on first use.
    std::shared_ptr<engine::Material> SkinMaterial(const engine::Material& base, int skin);

    // The template's table, which its copies share: the effects and textures by
    // colour, read from the template and never changed afterwards, so a placed
    // note costs no copy of them; one material per colour, so placing a long
    // chart makes four materials, not one a note; and the copies of the effects
    // by colour index, kept to be shown again once played out.
    struct Shared {
        std::vector<engine::Ref<engine::GameObject>> noteEffects;
        std::vector<std::shared_ptr<engine::Texture>> textures;
        std::vector<std::shared_ptr<engine::Material>> skins;
        std::vector<KeptEffects> effects;
    };
    // The table to write into: a table still shared is left to the other copies.
    Shared& OwnTable();

    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace tempolane

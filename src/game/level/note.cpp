/*
 * Runs one placed road object from template reading to removal. Copies of a template hold one
 * shared table of effects, textures, colour materials and kept effect copies, so work done for one
 * note serves its siblings. SetColor picks the colour, which then selects both the material and
 * the effect pool. A trigger contact is dispatched by note type to a rule that sends level
 * commands and, when the player takes the object, plays the effect and destroys it. PrepareEffects
 * can fill the pools beforehand; PlayEffect otherwise adds copies as hits need them.
 */
#include "game/level/note.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/scene/field_visitor.h"
#include "engine/scene/scene.h"
#include "game/level/effect_lifetime.h"
#include "game/level/level_commands.h"
#include "game/level/template_lists.h"

namespace tempolane {

namespace {

// In the order of the enum's values, so a type written as its number finds its name.
constexpr std::pair<std::string_view, NoteType> kNoteTypes[] = {
    {"Normal", NoteType::Normal}, {"Trap", NoteType::Trap},
    {"ChangeColor", NoteType::ChangeColor}, {"Coin", NoteType::Coin},
    {"Move", NoteType::Move}};

}  // namespace

void Note::Describe(engine::FieldVisitor& v) {
    // A name or, in older templates, the type's number; absent is a normal
    // note, whatever the note was before.
    v.Custom("noteType", [this](const engine::Json*, const engine::Fields& fields) {
        noteType = fields.EnumOrNumber("noteType", NoteType::Normal, kNoteTypes);
    });
    // Taken before the lists are handed out by reference, so that filling them cannot change the
    // table of another note.
    Shared& table = OwnTable();
    v.Refs("noteEffects", table.noteEffects);
    v.List("textures", table.textures, level::CatalogTexture{*this});
}

// An effect counts as copied when the map gives back a different object for it. One such effect is
// enough to run the base remapping; with none, the note leaves its table pointer alone and goes on
// sharing.
void Note::RemapReferences(const engine::CloneMap& map) {
    const auto& effects = shared_->noteEffects;
    const bool copiedWithIt =
        std::any_of(effects.begin(), effects.end(), [&map](const auto& effect) {
            engine::GameObject* original = effect.get();
            return map.Map(original) != original;
        });
    if (copiedWithIt) Component::RemapReferences(map);
}

Note::Shared& Note::OwnTable() {
    // The copies of effects and the materials belong to the table they were made
    // for; a new table starts without them.
    if (shared_.use_count() > 1)
        shared_ = std::make_shared<Shared>(Shared{shared_->noteEffects, shared_->textures, {}, {}});
    return *shared_;
}

// The colour is stored even when no texture matches it. With four textures, colour 5 leaves the
// material as it is, yet a gate still sends 5 and the effect falls back to index 0.
void Note::SetColor(int newColor) {
    color = newColor;
    if (newColor < 0 || static_cast<size_t>(newColor) >= textures().size()) return;
    auto* renderer = gameObject()->GetComponentInChildren<engine::Renderer>(true);
    if (!renderer) return;
    if (std::shared_ptr<engine::Material> base = renderer->currentMaterial())
        renderer->SetMaterial(SkinMaterial(*base, newColor));
}

// The caller must pass a skin inside textures(), as SetColor checks. Only the first call for a
// skin reads the base; later calls return that same material, so a write to it shows on every note
// using it.
std::shared_ptr<engine::Material> Note::SkinMaterial(const engine::Material& base, int skin) {
    std::vector<std::shared_ptr<engine::Material>>& skins = shared_->skins;
    if (skins.size() < textures().size()) skins.resize(textures().size());
    std::shared_ptr<engine::Material>& material = skins[static_cast<size_t>(skin)];
    if (!material) {
        material = std::make_shared<engine::Material>(base);
        material->SetMainTexture(textures()[static_cast<size_t>(skin)]);
    }
    return material;
}

void Note::SetOffset(float newOffset, float newMin, float newMax) {
    offset = newOffset;
    min = newMin;
    max = newMax;
}

void Note::Update(float dt) {
    if (noteType != NoteType::Move) return;
    engine::Transform& t = transform();
    engine::Vec3 p = t.localPosition();
    if (!isBack) {
        p.x += kSlideSpeed * dt;
        if (p.x > max) isBack = true;
    }
    // Not an else: the frame that passes max also takes its step back. With max 1, x 0.9 and dt
    // 0.1, x goes to 1.1, turns and is stored as 0.9. At min the turn waits for the next frame, so
    // x may rest up to one step below min.
    if (isBack) {
        p.x -= kSlideSpeed * dt;
        if (p.x < min) isBack = false;
    }
    t.SetLocalPosition(p);
}

void Note::OnTriggerEnter(engine::Collider& other) {
    switch (noteType) {
        case NoteType::Normal:
        case NoteType::Move:
            NoteRule(other);
            break;
        case NoteType::Trap:
            // A trap does not destroy itself here, and contacts from anything but the player are
            // ignored.
            if (other.gameObject()->CompareTag(kPlayerTag)) {
                command::Send(Command::Miss);
                command::Send(Command::Damage);
            }
            break;
        case NoteType::ChangeColor:
            GateRule(other);
            break;
        case NoteType::Coin:
            CoinRule(other);
            break;
    }
}

// Any contact from something other than the player counts as a miss, and the note stays in place.
void Note::NoteRule(engine::Collider& other) {
    if (!other.gameObject()->CompareTag(kPlayerTag)) {
        command::Send(Command::Miss);
        return;
    }
    command::Send(Command::Hit);
    PlayEffect(other, {0.0f, 1.0f, -3.0f}, 6.0f, true);
    engine::Destroy(gameObject());
}

void Note::GateRule(engine::Collider& other) {
    if (!other.gameObject()->CompareTag(kPlayerTag)) return;
    // The new colour goes out before the Hit below, so the hit is sent with the colour change
    // already announced.
    command::Send(Command::ChangeColor, color);
    PlayEffect(other, {0.0f, 2.1f, -3.0f}, 1.0f, false);
    engine::Destroy(gameObject());
    command::Send(Command::Hit);
}

void Note::CoinRule(engine::Collider& other) {
    if (!other.gameObject()->CompareTag(kPlayerTag)) return;
    command::Send(Command::HitCoin);
    PlayEffect(other, {0.0f, 1.0f, -3.0f}, 2.0f, true);
    engine::Destroy(gameObject());
}

// An empty effect list also gives 0, so the result is a usable index only once EffectTemplate has
// returned non-null.
size_t Note::EffectIndex() const {
    return color >= 0 && static_cast<size_t>(color) < noteEffects().size()
               ? static_cast<size_t>(color)
               : 0;
}

engine::GameObject* Note::EffectTemplate() const {
    if (noteEffects().empty()) return nullptr;
    return noteEffects()[EffectIndex()].get();
}

Note::KeptEffects& Note::KeptEffectsOf(size_t index) {
    std::vector<KeptEffects>& pools = shared_->effects;
    if (pools.size() < noteEffects().size()) pools.resize(noteEffects().size());
    KeptEffects& kept = pools[index];
    // ReusedEffect calls through each reference without a null check, so those whose object is
    // gone must be dropped first.
    std::erase_if(kept, [](const engine::Ref<engine::GameObject>& effect) { return !effect; });
    return kept;
}

engine::GameObject* Note::ReusedEffect(const KeptEffects& kept, engine::GameObject* parent) {
    for (const auto& ref : kept) {
        engine::GameObject* effect = ref.get();
        // Inactive means played out or prepared but not yet shown. The parent must match because
        // PlayEffect places the effect in the local space of the car's parent.
        if (!effect->activeSelf() && effect->parent() == parent) return effect;
    }
    return nullptr;
}

// The table's address serves as the template's identity: notes still sharing a table and resolving
// to the same index get equal keys, including those whose colour fell back to 0.
std::pair<const void*, size_t> Note::EffectPool() const {
    return {EffectTemplate() ? shared_.get() : nullptr, EffectIndex()};
}

float Note::EffectSeconds() const {
    engine::GameObject* effect = EffectTemplate();
    if (!effect) return 0.0f;
    float seconds = 0.0f;
    // A particle emitted at the very end of the duration still lives its full lifetime, hence the
    // sum: delay 0.1, duration 0.5 and lifetime 0.4 give 1.0 second. The longest system decides.
    for (const engine::ParticleSystem* particles :
         effect->GetComponentsInChildren<engine::ParticleSystem>(true))
        seconds = std::max(seconds, particles->startDelay + particles->duration +
                                        particles->startLifetime);
    return seconds;
}

void Note::PrepareEffects(engine::GameObject& under, size_t count) {
    engine::GameObject* effectTemplate = EffectTemplate();
    if (!effectTemplate) return;
    KeptEffects& kept = KeptEffectsOf(EffectIndex());
    // Copies already kept count towards the total, so a repeated call makes only the shortfall:
    // with 2 kept and a count of 3, one is added.
    while (kept.size() < count) {
        engine::GameObject* effect = scene().Instantiate(*effectTemplate, &under);
        effect->SetActive(false);
        auto* lifetime = effect->GetComponent<EffectLifetime>();
        if (!lifetime) {
            engine::Destroy(effect);  // an effect that never hides cannot be shown again
            return;
        }
        lifetime->KeepForReuse();
        for (engine::ParticleSystem* particles :
             effect->GetComponentsInChildren<engine::ParticleSystem>(true))
            particles->Reserve();
        kept.emplace_back(effect);
    }
}

void Note::PlayEffect(engine::Collider& other, engine::Vec3 offsetFromCar, float scale,
                      bool atCar) {
    engine::GameObject* effectTemplate = EffectTemplate();
    if (!effectTemplate) return;
    engine::GameObject* car = other.gameObject();
    KeptEffects& kept = KeptEffectsOf(EffectIndex());
    // A played-out effect of the same colour is shown again instead of a new
    // copy, so a hit costs no allocation once the level has made enough of them.
    engine::GameObject* effect = ReusedEffect(kept, car->parent());
    if (!effect) {
        effect = scene().Instantiate(*effectTemplate, car->parent());
        // Without a lifetime component the copy is still shown but not kept, so the next hit makes
        // another.
        if (auto* lifetime = effect->GetComponent<EffectLifetime>()) {
            lifetime->KeepForReuse();
            kept.emplace_back(effect);
        }
    }
    // Scale and position are set on every play, since a reused copy still has those of its last
    // one.
    effect->transform().SetLocalScale(engine::Vec3(scale));
    // The car's local position fits because the effect has the same parent. A car at (2, 0, 0)
    // with offset (0, 1, -3) puts the burst at (2, 1, -3); with atCar false the offset alone
    // places it.
    engine::Vec3 base = atCar ? car->transform().localPosition() : engine::Vec3(0.0f);
    effect->transform().SetLocalPosition(base + offsetFromCar);
    effect->SetActive(true);
    if (auto* particles = effect->GetComponentInChildren<engine::ParticleSystem>(true))
        particles->Play();
}

}  // namespace tempolane

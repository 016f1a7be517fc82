/*
 * Answers how the enabled groups on an object and above it combine. The three queries walk the
 * parent chain afresh through ForEachGroup and cache nothing, so a changed group or parent counts
 * from the next call.
 */
#include "engine/ui/alpha_group.h"

#include <algorithm>

#include "engine/scene/field_visitor.h"
#include "engine/scene/game_object.h"

namespace engine {
namespace {

template <class Visit>
void ForEachGroup(const GameObject& object, Visit visit) {
    for (const GameObject* o = &object; o; o = o->parent())
        for (const AlphaGroup* group : o->GetComponents<AlphaGroup>())
            if (group->enabled()) visit(*group);
}

}  // namespace

void AlphaGroup::SetAlpha(float alpha) {
    alpha_ = std::clamp(alpha, 0.0f, 1.0f);
}

float AlphaGroup::EffectiveAlpha(const GameObject& object) {
    float alpha = 1.0f;
    // With 0.5 on the object and 0.5 on its parent this gives 0.25.
    ForEachGroup(object, [&](const AlphaGroup& g) { alpha *= g.alpha(); });
    return alpha;
}

bool AlphaGroup::BlocksRaycasts(const GameObject& object) {
    bool blocks = true;
    ForEachGroup(object, [&](const AlphaGroup& g) { blocks = blocks && g.blocksRaycasts; });
    return blocks;
}

bool AlphaGroup::AllowsInteraction(const GameObject& object) {
    bool allows = true;
    ForEachGroup(object, [&](const AlphaGroup& g) { allows = allows && g.interactable; });
    return allows;
}

void AlphaGroup::Describe(FieldVisitor& v) {
    // Goes through SetAlpha so that a loaded value is clamped too.
    v.Field("alpha", alpha_, [this](float alpha) { SetAlpha(alpha); });
    v.Field("blocksRaycasts", blocksRaycasts);
    v.Field("interactable", interactable);
}

}  // namespace engine

/*
 * Drives the car's side of a level from one Update per frame: the start camera move and its
 * callback, the forward motion while Global says the level runs, and the colour sweeps. Hit and
 * damage commands flash the car's body by swapping it briefly onto a lit copy of its material.
 * SetCar loads the model asynchronously, so until the load ends there is no car, and the steps
 * that need one are skipped. Call Reset before StartAnimation when the move must begin at the
 * start pose, because StartAnimation itself does not place the camera.
 */
#include "game/level/player.h"

#include <algorithm>
#include <optional>

#include "core/asset_manager.h"
#include "core/event_manager.h"
#include "engine/log/log.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_components.h"
#include "engine/render/renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/field_visitor.h"
#include "engine/scene/scene.h"
#include "engine/scene/template.h"
#include "engine/tween/ease.h"
#include "core/global.h"
#include "game/level/level_commands.h"
#include "game/level/level_services.h"
#include "game/level/template_lists.h"

namespace tempolane {

namespace {

constexpr const char* kTrailNames[] = {"Trail (1)", "Trail (2)"};

// Text that does not parse as a hex colour gives white, so a bad colour entry still paints
// something.
engine::Color ColorOf(const std::string& text) {
    return engine::Color::FromHex(text).value_or(engine::Color::White());
}

// PrepareSweeps calls this on a sweep it has just hidden, so the search has to include inactive
// objects; that is what `true` asks for.
template <class T>
T* FirstInHierarchy(engine::GameObject& object) {
    return object.GetComponentInChildren<T>(true);
}

}  // namespace

void Player::Describe(engine::FieldVisitor& v) {
    v.Ref("cameraNode", cameraNode);
    v.RefsFound("hitEffects", hitEffects);
    // The order counts: Burst uses Global's nowColor as the index into this list.
    v.List("hitTextures", hitTextures, level::CatalogTexture{*this});
    v.Field("cameraStart", cameraStart);
    v.Field("cameraStartRotate", cameraStartRotate);
    v.Field("cameraTarget", cameraTarget);
    v.Field("cameraTargetRotate", cameraTargetRotate);
    v.Ref("speedLine", speedLine);
    v.Ref("carParent", carParent);
    v.Ref("changeColorEffect", changeColorEffect);
    v.List("changeColorTextures", changeColorTextures, level::CatalogTexture{*this});
    v.Nested("normalCar", [this](const engine::Json& value, const engine::Fields&) {
        normalCar =
            engine::Material::FromJson(value, engine::TemplateTextures(*this), "Player normalCar");
    });
    v.Nested("outLightCar", [this](const engine::Json& value, const engine::Fields&) {
        outLightCar = engine::Material::FromJson(value, engine::TemplateTextures(*this),
                                                 "Player outLightCar");
    });
    v.Kept(changeEffects);
    v.Kept(car_);
}

void Player::Awake() {
    command::Listen(this, [this](const LevelCommand& command) { OnCommand(command); });
}

void Player::Update(float dt) {
    const Global& global = Global::Instance();
    // Read before the start move: the frame it ends in is not yet a running
    // frame, so the car starts with the level clock, not a frame ahead of it.
    const bool running = global.isGaming && !global.isPause;
    // The start move waits while the level is held.
    if (isStartAnimation && !global.isPause) {
        if (engine::GameObject* camera = cameraNode.get()) {
            engine::Transform& t = camera->transform();
            // Each frame covers a fraction of the way that is left, so the camera slows down and
            // needs kCameraArrived to end the move. Between the default poses the way is about
            // 7.28 units; at dt 0.02 each step takes a tenth of the rest, and the move ends after
            // 41 frames. The clamp stops frames longer than 0.2 s from overshooting.
            float step = std::clamp(dt * kCameraEase, 0.0f, 1.0f);
            t.SetLocalPosition(glm::mix(t.localPosition(), cameraTarget, step));
            t.SetLocalRotation(
                glm::slerp(t.localRotation(), engine::FromEuler(cameraTargetRotate), step));
            // Only the position decides arrival; the rotation eases with the same step and stays
            // where it is when the move ends.
            if (glm::distance(t.localPosition(), cameraTarget) < kCameraArrived) {
                // Cleared before the callback runs, so code called from it already sees the move
                // as over.
                isStartAnimation = false;
                AnimationFinished();
            }
        } else {
            // With no camera to move, the move counts as finished at once; otherwise whoever waits
            // for the callback would wait forever.
            isStartAnimation = false;
            AnimationFinished();
        }
    }
    if (running) {
        if (CurrentCar()) {
            ShowTrails(true);
            if (engine::GameObject* lines = speedLine.get()) lines->SetActive(true);
        }
        transform().Translate({0.0f, 0.0f, -static_cast<float>(global.speed) * dt}, true);
    } else {
        if (engine::GameObject* lines = speedLine.get()) lines->SetActive(false);
        ShowTrails(false);
    }
    // Stands outside the running check, so a sweep already sent goes on by dt alone, whether or
    // not the car is moving.
    RunSweeps(dt);
}

void Player::StartAnimation(CallBack callBack) {
    call = std::move(callBack);
    isStartAnimation = true;
}

void Player::AnimationFinished() {
    // Without a callback the speed lines are not switched on here either. The callback is kept
    // after the call, until StartAnimation replaces it.
    if (!call) return;
    if (engine::GameObject* lines = speedLine.get()) lines->SetActive(true);
    call();
}

void Player::Reset() {
    isStartAnimation = false;
    transform().SetPosition(engine::Vec3(0.0f));
    // Back to the start is a jump: the car and its miss trigger must not sweep the road.
    transform().MarkTeleported();
    if (engine::GameObject* mount = carParent.get()) {
        mount->transform().SetPosition(engine::Vec3(0.0f));
        mount->transform().SetEulerAngles({0.0f, 180.0f, 0.0f});
    }
    if (engine::GameObject* camera = cameraNode.get()) {
        camera->transform().SetLocalPosition(cameraStart);
        camera->transform().SetLocalEulerAngles(cameraStartRotate);
    }
    for (const auto& effect : hitEffects)
        if (engine::ParticleSystem* particles = effect.get()) {
            particles->gameObject()->SetActive(false);
            // Burst retextures each effect: its own material and room are made now.
            particles->renderer.material();
            particles->Reserve();
        }
    // Hiding a sweep is enough to free it: NextSweep takes an inactive one as idle, and its age is
    // set back to zero when it is next sent.
    for (const auto& sweep : changeEffects)
        if (engine::GameObject* object = sweep.get()) object->SetActive(false);
}

engine::GameObject* Player::CurrentCar() const {
    // A car already marked for destruction counts as no car, so nothing paints or flashes a model
    // that is about to go.
    engine::GameObject* car = car_.get();
    return car && !car->isPendingDestroy() ? car : nullptr;
}

// Without a mount the old car stays. Otherwise it goes at once and the new one comes in when its
// template has loaded; a failed load leaves the mount without a car.
void Player::SetCar(int index) {
    engine::GameObject* mount = carParent.get();
    if (!mount) return;
    // The mount also holds the hit effects, which stay for the next car.
    engine::Destroy(car_.get());
    car_.reset();
    engine::Log::Info("Set player car:" + std::to_string(index));
    AssetManager* assets = AssetManager::Instance();
    if (!assets) {
        engine::Log::Warning("Player: no asset service to load car " + std::to_string(index));
        return;
    }
    // Only the latest request puts a car in: a restart asks twice in one frame.
    const uint64_t request = ++carRequest_;
    // The load can outlast this component, so the callback holds a reference it can test and not a
    // bare `this`.
    engine::Ref<Player> self(this);
    assets->LoadAssetAsync<engine::Template>(
        address::CarPrefab(index), [self, request, index](std::shared_ptr<engine::Template> car) {
            Player* player = self.get();
            // After two calls in a row the counter stands at 2; the callback carrying 1 stops
            // here, and only the one carrying 2 makes a model.
            if (!player || request != player->carRequest_) return;
            engine::GameObject* mount = player->carParent.get();
            if (!car || !mount) {
                engine::Log::Warning("Player: car " + std::to_string(index) + " did not load");
                return;
            }
            engine::GameObject* model = car->Instantiate(player->scene(), mount);
            // Must be set before CarBody is asked below, since CarBody finds the body through
            // car_.
            player->car_ = engine::Ref<engine::GameObject>(model);
            model->transform().SetLocalPosition(engine::Vec3(0.0f));
            model->transform().SetLocalRotation(engine::IdentityQuat());
            player->PaintTrails(*model, ColorOf(Global::Instance().fogColors[0]), true);
            if (engine::Renderer* body = player->CarBody()) player->PrepareFlash(*body);
        });
}

void Player::PaintTrails(engine::GameObject& car, const engine::Color& color, bool shape) {
    for (const char* name : kTrailNames) {
        engine::GameObject* trailObject = car.Find(name);
        if (!trailObject) continue;
        // The car's first paint shapes its trails; a gate only gives them its colour.
        if (auto* trail = trailObject->GetComponent<engine::TrailRenderer>(); trail && shape) {
            // One colour for the whole trail, with the alpha falling from 1 at the start to 0 at
            // 0.8, so the last fifth is invisible.
            trail->colorGradient.SetKeys({{color, 0.0f}, {color, 0.0f}},
                                         {{1.0f, 0.0f}, {0.0f, 0.8f}});
            trail->widthCurve = engine::AnimationCurve({{0.0f, 0.351f}, {1.0f, 0.1f}});
            trail->time = kTrailTime;
        } else if (trail) {
            trail->colorGradient.SetColor(color);
        }
        if (engine::GameObject* first = trailObject->child(0))
            if (auto* particles = first->GetComponent<engine::ParticleSystem>())
                particles->startColor = color;
    }
}

void Player::ShowTrails(bool shown) {
    engine::GameObject* car = CurrentCar();
    if (!car) return;
    for (const char* name : kTrailNames)
        if (engine::GameObject* trail = car->Find(name)) trail->SetActive(shown);
}

// The body is the mesh renderer on the first child of the car's first child. A car template built
// differently yields null here, and its flashes are then skipped.
engine::Renderer* Player::CarBody() const {
    engine::GameObject* car = CurrentCar();
    engine::GameObject* model = car ? car->child(0) : nullptr;
    engine::GameObject* body = model ? model->child(0) : nullptr;
    return body ? body->GetComponent<engine::MeshRenderer>() : nullptr;
}

void Player::OnCommand(const LevelCommand& command) {
    const Global& global = Global::Instance();
    if (command.kind == Command::Hit) {
        // Clamped so that the lookup below stays within the first four colours: a nowColor of 7
        // flashes in colour 3.
        int color = std::clamp(global.nowColor, 0, 3);
        Flash(ColorOf(global.fogColors[color]));
        Burst();
    } else if (command.kind == Command::Damage) {
        Flash(engine::Color::Red());
    }
}

void Player::Flash(engine::Color rim) {
    // Cancels the restore still pending from an earlier flash. Without this, a second hit 0.06 s
    // after the first would lose its flash after 0.04 s. It stops every task registered under this
    // player, so a new kind of task here would be cancelled by each flash too.
    level::Tasks(*this).StopAll(this);
    engine::Renderer* body = CarBody();
    if (!body) return;
    const FlashSkins& skins = PrepareFlash(*body);
    if (skins.lit) body->SetMaterial(skins.lit);
    // The lit skin is this body's alone: lit in place, without an own copy.
    (skins.lit ? skins.lit : body->material())->SetColor("_RimColor", rim);
    level::Tasks(*this).After(this, kFlashTime, [this] {
        // The skins are looked up when the timer fires, not captured, so the restore goes to the
        // body they were last made for; if that body is gone, nothing happens.
        engine::Renderer* restored = flashSkins_.body.get();
        if (restored && flashSkins_.normal) restored->SetMaterial(flashSkins_.normal);
    });
}

const Player::FlashSkins& Player::PrepareFlash(engine::Renderer& body) {
    // The flash and the normal material are shared by every car; each car's
    // paint lives in its body's own "_Color", carried across both swaps.
    const std::shared_ptr<engine::Material> current = body.currentMaterial();
    // A material without the colour property gives no paint, and the copies then keep the colour
    // of their base material.
    const std::optional<engine::Color> paint =
        current && current->HasColor(engine::Material::kColor) ? std::optional(current->color())
                                                               : std::nullopt;
    return SkinsFor(body, paint);
}

const Player::FlashSkins& Player::SkinsFor(engine::Renderer& body,
                                           const std::optional<engine::Color>& paint) {
    // The skins are kept for one body and one paint. The lit skin carries the same paint, so a hit
    // during a flash finds them again, while a new car or a repaint makes a new pair.
    if (flashSkins_.body.get() == &body && flashSkins_.paint == paint) return flashSkins_;
    // Made once for a body and its paint, so a flash copies no material.
    auto painted = [&paint](const std::shared_ptr<engine::Material>& base) {
        // A base material that was not set gives a null skin; Flash checks both skins before it
        // uses them.
        if (!base) return std::shared_ptr<engine::Material>();
        auto skin = std::make_shared<engine::Material>(*base);
        if (paint) skin->SetColor(*paint);
        return skin;
    };
    flashSkins_ = {engine::Ref<engine::Renderer>(&body), paint, painted(outLightCar),
                   painted(normalCar)};
    // Every flash sets the lit skin's rim before it is shown: its entry is made
    // now, not in a hit's frame.
    if (engine::Material* lit = flashSkins_.lit.get())
        lit->SetColor("_RimColor", lit->GetColor("_RimColor", engine::Color::Black()));
    return flashSkins_;
}

void Player::Burst() {
    int color = Global::Instance().nowColor;
    for (const auto& effect : hitEffects) {
        engine::ParticleSystem* particles = effect.get();
        if (!particles) continue;
        particles->gameObject()->SetActive(true);
        // A colour without a texture keeps the one from the last burst, and the effect still
        // plays.
        if (color >= 0 && static_cast<size_t>(color) < hitTextures.size())
            particles->renderer.material()->SetTexture("_MainTex", hitTextures[color]);
        particles->Play();
    }
}

void Player::PrepareSweeps(size_t count) {
    engine::GameObject* original = changeColorEffect.get();
    if (!original) return;
    // Drops sweeps whose objects are gone. The index moves on only past a live one, because an
    // erase shifts the next entry into the same place: in live, gone, live, the third entry is
    // examined at index 1. Both lists lose the same index, so each age stays with its sweep.
    for (size_t i = 0; i < changeEffects.size();) {
        if (changeEffects[i]) {
            ++i;
            continue;
        }
        changeEffects.erase(changeEffects.begin() + static_cast<long>(i));
        sweepAge_.erase(sweepAge_.begin() + static_cast<long>(i));
    }
    sweepAge_.resize(changeEffects.size(), 0.0f);
    // Only adds: with two live sweeps and a count of three it makes one, and a smaller count
    // removes none.
    while (changeEffects.size() < count) {
        engine::GameObject* sweep = scene().Instantiate(*original, gameObject());
        sweep->SetActive(false);
        if (auto* renderer = FirstInHierarchy<engine::MeshRenderer>(*sweep)) renderer->material();
        changeEffects.emplace_back(sweep);
        sweepAge_.push_back(0.0f);
    }
}

// Returns the first idle sweep, or the one with the highest age: with ages 2, 7 and 4 all running,
// index 1 restarts. If there is no original to copy, the list stays empty and the result is 0,
// which the caller must check against the list's size.
size_t Player::NextSweep() {
    if (changeEffects.empty()) PrepareSweeps(1);
    size_t next = 0;
    for (size_t i = 0; i < changeEffects.size(); ++i) {
        engine::GameObject* sweep = changeEffects[i].get();
        if (sweep && !sweep->activeSelf()) return i;
        if (sweepAge_[i] > sweepAge_[next]) next = i;
    }
    return next;
}

void Player::ShowChangeColorEffect(int id) {
    // An unknown id still sends a sweep, with the texture it last had, but leaves the trails'
    // colour alone.
    const bool known = id >= 0 && id < 4;
    const size_t index = NextSweep();
    engine::GameObject* sweep = index < changeEffects.size() ? changeEffects[index].get() : nullptr;
    if (sweep) {
        sweepAge_[index] = 0.0f;
        // Sweeps are children of the player object, so local zero is the player's own place and
        // the run is measured from the moving car.
        sweep->transform().SetLocalPosition(engine::Vec3(0.0f));
        sweep->transform().SetLocalRotation(engine::IdentityQuat());
        sweep->SetActive(true);
        if (sweep->childCount() > 0 && known &&
            static_cast<size_t>(id) < changeColorTextures.size())
            if (auto* renderer = FirstInHierarchy<engine::MeshRenderer>(*sweep))
                renderer->material()->SetMainTexture(changeColorTextures[id]);
    }
    if (engine::GameObject* car = CurrentCar(); car && known)
        PaintTrails(*car, ColorOf(Global::Instance().fogColors[id]), false);
}

size_t Player::sweepsRunning() const {
    return static_cast<size_t>(std::count_if(
        changeEffects.begin(), changeEffects.end(),
        [](const engine::Ref<engine::GameObject>& sweep) { return sweep && sweep->activeSelf(); }));
}

void Player::RunSweeps(float dt) {
    for (size_t i = 0; i < changeEffects.size(); ++i) {
        engine::GameObject* sweep = changeEffects[i].get();
        if (!sweep || !sweep->activeSelf()) continue;
        sweepAge_[i] += dt;
        const float t = std::min(sweepAge_[i] / kSweepTime, 1.0f);
        const float along = engine::EvaluateEase(engine::kDefaultEase, t);
        // Worked out from the age and not added up frame by frame. An age of 9.95 s plus a 0.1 s
        // frame is capped at t = 1, so the sweep reaches its full distance and becomes idle in
        // that same frame.
        sweep->transform().SetLocalPosition({0.0f, 0.0f, -kSweepDistance * along});
        if (t >= 1.0f) sweep->SetActive(false);
    }
}

// Hidden sweeps get the value too, so one shown later already bends with the road. Sweeps made
// after this call need another call.
void Player::SetWindingHor(float value) {
    for (const auto& sweep : changeEffects)
        if (engine::GameObject* object = sweep.get())
            if (auto* renderer = FirstInHierarchy<engine::MeshRenderer>(*object))
                renderer->material()->SetFloat("_SwerveX", value);
}

}  // namespace tempolane

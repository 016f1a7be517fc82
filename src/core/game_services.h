#pragma once
// The object that every game scene holds from the start: the asset gateway,
// the task host and, where the scene takes touches for its UI, the event system.

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace tempolane {

enum class UiEvents { Taken, Ignored };

engine::GameObject* AddGameServices(engine::Scene& scene, UiEvents events = UiEvents::Taken);

}  // namespace tempolane

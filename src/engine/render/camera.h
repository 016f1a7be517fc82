#pragma once
// The point of view a frame is drawn from. The camera looks along its
// object's forward axis (+z) in the engine's left-handed frame; the matrices
// are the OpenGL ones (clip depth -1..1) that a GPU backend uploads.

#include <glm/mat4x4.hpp>
#include <string_view>

#include "engine/json/json.h"
#include "engine/math/math.h"
#include "engine/scene/component.h"

namespace engine {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public ComponentOf<Camera> {
  public:
    static constexpr std::string_view kMainCameraTag = "MainCamera";

    float fieldOfView = 60.0f;  // vertical, in degrees
    // Width / height below which the view widens vertically instead of
    // narrowing: a screen narrower than this sees as much sideways as one of
    // this shape. 0 holds the vertical view at every shape (wider screens
    // always see more at the sides).
    float narrowAspect = 0.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor = Color::Black();  // the clear colour under SolidColor
    float depth = 0.0f;                      // cameras draw in increasing depth

    // From world space to the camera's own (x right, y up, z forward), scale ignored.
    glm::mat4 worldToCameraMatrix() const;
    // `aspect` is width / height of the screen.
    glm::mat4 projectionMatrix(float aspect) const;
    // The vertical view in degrees on a screen of `aspect`: fieldOfView, or
    // wider below narrowAspect.
    float VerticalFieldOfView(float aspect) const;

    // The first camera in hierarchy order that is active, enabled and tagged
    // "MainCamera", in the running engine's scene (or `scene`); null if none.
    static Camera* main(Scene& scene);

    // "fieldOfView", "narrowAspect", "nearClipPlane", "farClipPlane", "clearFlags"
    // ("skybox", "solidColor", "depth", "nothing"), "backgroundColor", "depth".
    void Describe(FieldVisitor& v) override;
    // The same fields from JSON outside a template.
    void LoadJson(const Json& props);
};

}  // namespace engine

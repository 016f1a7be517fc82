/*
 * Turns a camera's transform and lens fields into view and projection matrices, finds a scene's
 * main camera, and reads the fields from template data or JSON. The matrices are computed on each
 * call, so a changed field shows at the next one.
 */
#include "engine/render/camera.h"

#include <array>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/json/fields.h"
#include "engine/log/log.h"
#include "engine/scene/scene.h"
#include "engine/scene/template_props.h"

namespace engine {
namespace {

constexpr std::array<std::pair<std::string_view, CameraClearFlags>, 4> kClearFlags{{
    {"skybox", CameraClearFlags::Skybox},
    {"solidColor", CameraClearFlags::SolidColor},
    {"depth", CameraClearFlags::Depth},
    {"nothing", CameraClearFlags::Nothing},
}};

}  // namespace

glm::mat4 Camera::worldToCameraMatrix() const {
    // Builds the camera's placement without scale and inverts it: an unrotated camera at (0, 0,
    // -5) sees the world origin at (0, 0, 5).
    const Transform& t = transform();
    glm::mat4 cameraToWorld =
        glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    return glm::inverse(cameraToWorld);
}

glm::mat4 Camera::projectionMatrix(float aspect) const {
    // Degenerate values would give a matrix of NaNs; clamp them to something drawable.
    float fov = std::clamp(fieldOfView, 1.0f, 179.0f);
    float nearPlane = std::max(nearClipPlane, 1e-4f);
    // Far must stay beyond near, or the depth terms divide by zero; near 0.3 with far 0.1 gives
    // far 0.3003.
    float farPlane = std::max(farClipPlane, nearPlane * 1.001f);
    return glm::perspectiveLH_NO(glm::radians(fov), aspect > 0.0f ? aspect : 1.0f, nearPlane,
                                 farPlane);
}

Camera* Camera::main(Scene& scene) {
    for (Camera* camera : scene.root().GetComponentsInChildren<Camera>())
        if (camera->isActiveAndEnabled() && camera->gameObject()->CompareTag(kMainCameraTag))
            return camera;
    return nullptr;
}

void Camera::Load(const TemplateProps& props) {
    LoadJson(props.raw());
}

void Camera::LoadJson(const Json& props) {
    // Current values serve as fallbacks, so a partial object leaves the other fields as they were.
    const Fields fields(props, "Camera");
    fieldOfView = fields.Float("fieldOfView", fieldOfView);
    nearClipPlane = fields.Float("nearClipPlane", nearClipPlane);
    farClipPlane = fields.Float("farClipPlane", farClipPlane);
    backgroundColor = fields.ColorValue("backgroundColor", backgroundColor);
    depth = fields.Float("depth", depth);
    clearFlags = fields.Enum("clearFlags", clearFlags, kClearFlags);
}

}  // namespace engine

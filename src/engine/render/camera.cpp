/*
 * Turns a camera's plain fields into view and projection matrices, finds a scene's main camera and
 * reads the fields from JSON. Each matrix is computed afresh from the fields and the transform,
 * with no cached state, so a changed field shows at the next call. Out-of-range values are
 * corrected during the computation, while the stored fields stay as they were set.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/json/fields.h"
#include "engine/log/log.h"
#include "engine/scene/field_visitor.h"
#include "engine/scene/scene.h"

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
    const Transform& t = transform();
    glm::mat4 cameraToWorld =
        glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    return glm::inverse(cameraToWorld);
}

float Camera::VerticalFieldOfView(float aspect) const {
    // Degenerate values would give a matrix of NaNs; clamp them to something drawable.
    const float fov = std::clamp(fieldOfView, 1.0f, 179.0f);
    if (aspect <= 0.0f || narrowAspect <= 0.0f || aspect >= narrowAspect) return fov;
    // The tangent of half the angle is half the view's height at distance 1, so scaling it by
    // narrowAspect / aspect holds the width. With 60 degrees, narrowAspect 1 and aspect 0.5, 0.577
    // becomes 1.155, about 98 degrees.
    const float halfTan = std::tan(glm::radians(fov) * 0.5f) * narrowAspect / aspect;
    return std::min(glm::degrees(2.0f * std::atan(halfTan)), 179.0f);
}

glm::mat4 Camera::projectionMatrix(float aspect) const {
    float nearPlane = std::max(nearClipPlane, 1e-4f);
    // Keeps far beyond near, since the projection divides by their difference.
    float farPlane = std::max(farClipPlane, nearPlane * 1.001f);
    return glm::perspectiveLH_NO(glm::radians(VerticalFieldOfView(aspect)),
                                 aspect > 0.0f ? aspect : 1.0f, nearPlane, farPlane);
}

Camera* Camera::main(Scene& scene) {
    for (Camera* camera : scene.root().GetComponentsInChildren<Camera>())
        if (camera->isActiveAndEnabled() && camera->gameObject()->CompareTag(kMainCameraTag))
            return camera;
    return nullptr;
}

void Camera::LoadJson(const Json& props) {
    const Fields fields(props, "Camera");
    FieldVisitor v(fields);
    Describe(v);
}

void Camera::Describe(FieldVisitor& v) {
    v.Field("fieldOfView", fieldOfView);
    v.Field("narrowAspect", narrowAspect);
    v.Field("nearClipPlane", nearClipPlane);
    v.Field("farClipPlane", farClipPlane);
    v.Field("backgroundColor", backgroundColor);
    v.Field("depth", depth);
    v.Enum("clearFlags", clearFlags, kClearFlags);
}

}  // namespace engine

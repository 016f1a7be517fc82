/*
 * Handles the two cases that need more than a log entry: switching the object off during Awake,
 * and redirecting peer when cloned.
 */
#include "scene/recorder.h"

#include "engine/scene/scene.h"

namespace enginetest {

void Recorder::Awake() {
    Write("Awake");
    // Comes after the write, so "Awake" is logged ahead of hooks that the deactivation may cause.
    if (deactivateInAwake) gameObject()->SetActive(false);
}

void Recorder::RemapReferences(const engine::CloneMap& map) {
    map.Remap(peer);
}

}  // namespace enginetest

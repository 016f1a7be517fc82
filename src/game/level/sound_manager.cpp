/*
 * Loads the listed clips when the object wakes and plays them by name through one audio source on
 * the same object. Clips join the list as their loads deliver them, so an effect asked for before
 * its clip has arrived is only logged as not found. When two clips share a name, the one delivered
 * first plays.
 */
#include "game/level/sound_manager.h"

#include <filesystem>

#include "core/game_context.h"
#include "engine/audio/audio_source.h"
#include "engine/log/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/field_visitor.h"
#include "game/level/level_services.h"

namespace tempolane {

SoundManager* SoundManager::Instance() {
    return GameContext::Exists() ? GameContext::Current().Registered<SoundManager>() : nullptr;
}

void SoundManager::Describe(engine::FieldVisitor& v) {
    v.Field("audioClips", clipAddresses_);
}

void SoundManager::Awake() {
    if (GameContext::Exists()) GameContext::Current().Register(this);
    engine::Ref<SoundManager> self(this);
    for (const std::string& address : clipAddresses_) {
        // The callback holds a handle instead of `this`, so a load that ends after the manager is
        // destroyed finds null and does nothing.
        level::Catalog(*this).LoadAudio(address, [self](std::shared_ptr<engine::AudioClip> clip) {
            SoundManager* manager = self.get();
            if (!manager || !clip) return;
            // Effects are named by their file, "FX_Hit" for ".../FX_Hit.mp3".
            clip->name = std::filesystem::path(clip->name).stem().string();
            manager->audioClips.push_back(std::move(clip));
        });
    }
}

// Adds a source on first use, so an object set up without one can still play.
engine::AudioSource& SoundManager::Source() {
    auto* source = GetComponent<engine::AudioSource>();
    return source ? *source : *gameObject()->AddComponent<engine::AudioSource>();
}

void SoundManager::PrepareShots(size_t shots) {
    Source().ReserveOneShots(shots);
}

void SoundManager::PlayEffect(const std::string& musicName, float volume) {
    for (const auto& clip : audioClips) {
        if (!clip || clip->name != musicName) continue;
        Source().PlayOneShot(clip, volume);
        return;
    }
    engine::Log::Warning("Can't find music: " + musicName);
}

}  // namespace tempolane

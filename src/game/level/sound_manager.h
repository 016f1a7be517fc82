#pragma once
// Plays the level's short sound effects by clip name, as one-shots from the
// object's own audio source.

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/scene/component.h"

namespace engine {
class AudioSource;
}

namespace tempolane {

class SoundManager : public engine::ComponentOf<SoundManager> {
  public:
    static SoundManager* Instance();

    std::vector<std::shared_ptr<engine::AudioClip>> audioClips;

    // "Can't find music: <name>" when no clip has that name.
    void PlayEffect(const std::string& musicName, float volume);
    // Room for `shots` effects playing at once, so that playing one allocates nothing.
    void PrepareShots(size_t shots);

    // "audioClips": catalog addresses of the clips, loaded when the object wakes.
    void Describe(engine::FieldVisitor& v) override;

  protected:
    void Awake() override;

  private:
    engine::AudioSource& Source();

    std::vector<std::string> clipAddresses_;
};

}  // namespace tempolane

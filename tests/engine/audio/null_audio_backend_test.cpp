/*
 * The test feeds NullAudioBackend unknown ids, a null clip and clips without samples, and checks
 * that each call leaves a stopped voice at position 0 or creates none.
 */
#include "engine/audio/null_audio_backend.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(AudioNullBackend, UnknownIdsNullAndEmptyClipsAreHarmless) {
    NullAudioBackend audio;
    EXPECT_EQ(audio.CreateVoice(nullptr), 0u);
    for (VoiceId unknown : {VoiceId{0}, VoiceId{99}}) {
        audio.Play(unknown);
        audio.Seek(unknown, 1.0);
        audio.DestroyVoice(unknown);
        EXPECT_EQ(audio.State(unknown), VoiceState::Stopped);
        EXPECT_EQ(audio.Position(unknown), 0.0);
    }

    auto empty = std::make_shared<AudioClip>();
    VoiceId looping = audio.CreateVoice(empty);
    // With a length of zero there is nothing to wrap around, so even a looping voice has to stop
    // at the first Update.
    audio.SetLoop(looping, true);
    audio.Play(looping);
    VoiceId shot = audio.CreateVoice(empty, true);
    audio.Play(shot);
    audio.Update(1.0f / 60.0f);
    EXPECT_EQ(audio.State(looping), VoiceState::Stopped) << "an empty clip cannot wrap";
    EXPECT_EQ(audio.Position(looping), 0.0);
    EXPECT_EQ(audio.voiceCount(), 1u) << "the one-shot freed itself";

    // `shot` has been freed by now, so a backend that reused ids could hand the same one out here.
    VoiceId next = audio.CreateVoice(empty);
    EXPECT_GT(next, shot) << "a freed id never names a new voice";
    EXPECT_EQ(audio.State(shot), VoiceState::Stopped);
}

/*
 * Checks AudioSource against a real Engine stepped at a fixed 1/60 s, so an expected position is
 * simply frames / 60 times the time scale. The fixture tests give one source a decoded one-second
 * song, drive it with calls such as Play, Pause or SetTime, advance it with Frames, then read the
 * outcome from the source and from the voices in the null backend. The two catalog tests build
 * their own engine over a temp folder instead, because there the clip has to arrive through the
 * asset loader after the source already exists.
 */
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/mp3_maker.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/engine.h"
#include "engine/log/log.h"

using namespace engine;
using enginetest::ClickTrack;
using enginetest::EncodeMp3;
using enginetest::TempDir;

namespace {

constexpr double kFrame = 1.0 / 60.0;
// Far below one frame (about 0.0167 s), so a position off by a single step fails while rounding of
// the float step passes.
constexpr double kTolerance = 1e-4;

const std::vector<uint8_t>& SongMp3() {
    static const std::vector<uint8_t> mp3 = EncodeMp3(ClickTrack(44100, 2, 22050), 44100, 2);
    return mp3;
}

// A real decoded song, exactly 1.000 s long.
std::shared_ptr<AudioClip> Song() {
    // Decoded once and shared by the tests; a failed decode leaves a null pointer, which SetUp
    // turns into a test failure.
    static const std::shared_ptr<AudioClip> song = DecodeMp3Memory(SongMp3(), "song");
    return song;
}

// A quarter-second effect for one-shots.
std::shared_ptr<AudioClip> Blip() {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "blip";
    // 44100 / 4 * 2 = 22050 values, which is 11025 stereo frames: 0.25 s at 44.1 kHz, or 15 engine
    // steps. Silence will do, since the tests look at voices and times, not at sound.
    clip->samples.assign(44100 / 4 * 2, 0);
    return clip;
}

class AudioSourceTest : public ::testing::Test {
  protected:
    AudioSourceTest() : engine_(Config()) {
        source_ = engine_.scene().CreateObject("Speaker")->AddComponent<AudioSource>();
        source_->SetClip(Song());
    }
    // A fatal googletest assertion returns from its function, so it cannot sit in the constructor.
    // SetUp runs before the test body, which is then skipped if the song is null.
    void SetUp() override { ASSERT_TRUE(Song()) << "the test song must decode"; }
    static EngineConfig Config() {
        EngineConfig config;
        config.fixedStep = static_cast<float>(kFrame);
        return config;
    }
    // The cast is unchecked: it relies on an engine built from Config() running the null backend.
    NullAudioBackend& backend() { return static_cast<NullAudioBackend&>(engine_.audio()); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine_.Step();
    }

    Engine engine_;
    // Owned by the scene inside engine_, so it must not be used once its object has been
    // destroyed.
    AudioSource* source_;
};

}  // namespace

TEST_F(AudioSourceTest, PositionFollowsGameTimeAndEndsOrWrapsAtTheClipsEnd) {
    struct Case {
        bool loop;
        float timeScale;
        int frames;
        bool playing;
        double time;
    };
    // Expected time is frames / 60 * scale. Without looping, 70 frames reach 1.167 s, past the
    // end, so the source stops and reads 0. With looping the clip length is taken off: 90 frames
    // give 1.5 - 1.0 = 0.5. At scale 0 the source counts as playing but does not move.
    for (Case c : {Case{false, 1.0f, 30, true, 0.5}, Case{false, 0.5f, 30, true, 0.25},
                   Case{false, 1.0f, 70, false, 0.0}, Case{true, 1.0f, 90, true, 0.5},
                   Case{true, 0.7f, 100, true, 1.1666667 - 1.0}, Case{true, 0.0f, 30, true, 0.0}}) {
        SCOPED_TRACE(testing::Message()
                     << "loop " << c.loop << ", scale " << c.timeScale << ", frames " << c.frames);
        engine_.time().SetTimeScale(c.timeScale);
        source_->SetLoop(c.loop);
        // Play also rewinds a source the previous case left running, so the cases do not affect
        // each other.
        source_->Play();
        Frames(c.frames);
        EXPECT_EQ(source_->isPlaying(), c.playing);
        EXPECT_NEAR(source_->time(), c.time, kTolerance);
    }
}

TEST_F(AudioSourceTest, PauseHoldsUnPauseResumesStopRewindsAndPlayRestarts) {
    source_->UnPause();
    EXPECT_FALSE(source_->isPlaying()) << "nothing to resume before Play";

    source_->Play();
    Frames(30);
    source_->Pause();
    Frames(30);
    EXPECT_FALSE(source_->isPlaying());
    EXPECT_NEAR(source_->time(), 0.5, kTolerance) << "a paused clip holds its place";

    // 0.5 s before the pause plus 15 / 60 gives 0.75; the 30 paused frames must not count.
    source_->UnPause();
    Frames(15);
    EXPECT_TRUE(source_->isPlaying());
    EXPECT_NEAR(source_->time(), 0.75, kTolerance);

    source_->Play();
    Frames(6);
    EXPECT_NEAR(source_->time(), 0.1, kTolerance) << "Play starts over while playing";

    source_->Stop();
    EXPECT_FALSE(source_->isPlaying());
    EXPECT_EQ(source_->time(), 0.0);
    source_->UnPause();
    Frames(6);
    EXPECT_FALSE(source_->isPlaying()) << "a stopped clip is not resumed";
}

TEST_F(AudioSourceTest, SetTimeSeeksWithinTheClipAndWarnsOutsideIt) {
    LogCapture log;
    source_->SetTime(0.3);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "SetTime")) << "nothing plays yet";

    source_->Play();
    source_->SetTime(0.8);
    Frames(6);
    EXPECT_NEAR(source_->time(), 0.9, kTolerance);
    // Still the one warning from the seek before Play: a seek inside the clip logs nothing.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);

    source_->SetTime(7.0);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "outside 'song'"));
    EXPECT_NEAR(source_->time(), 1.0, kTolerance) << "clamped to the end";
    // The seek past the end leaves the voice standing at 1.0 s; it takes one more step for the
    // source to notice the end and stop.
    Frames(1);
    EXPECT_FALSE(source_->isPlaying());
}

TEST_F(AudioSourceTest, OneShotsOverlapAndFreeThemselvesWithoutDisturbingTheMainClip) {
    source_->Play();
    Frames(30);
    VoiceId first = source_->PlayOneShot(Blip());
    Frames(6);
    VoiceId second = source_->PlayOneShot(Blip(), 0.5f);
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(backend().voiceCount(), 3u);
    EXPECT_NEAR(source_->time(), 0.6, kTolerance);

    source_->Pause();
    Frames(6);
    EXPECT_TRUE(backend().voice(first)) << "pausing the main clip leaves the shots playing";
    // The first shot is now 12 frames (0.2 s) old and the second 6. Six more frames take the first
    // past its 0.25 s but leave the second at 0.2 s; the six after that end the second too.
    source_->UnPause();
    Frames(6);
    EXPECT_EQ(backend().voice(first), nullptr) << "freed at the end of its clip";
    EXPECT_TRUE(backend().voice(second));
    Frames(6);
    EXPECT_EQ(backend().voiceCount(), 1u);
    EXPECT_TRUE(source_->isPlaying());
    // 30 + 6 frames before the pause and 12 after it make 48 / 60 = 0.8 s.
    EXPECT_NEAR(source_->time(), 0.8, kTolerance);
}

TEST_F(AudioSourceTest, VolumeIsClampedAndScalesTheOneShots) {
    source_->Play();
    // No frame is stepped in this test, so the shot cannot end and its voice can be dereferenced
    // throughout.
    VoiceId shot = source_->PlayOneShot(Blip(), 0.5f);
    struct Case {
        float set, volume, shot;
    };
    // A shot's level is its own 0.5 times the clamped source volume, and it follows changes while
    // playing: 1.5 clamps to 1.0, giving 0.5 and not 0.75.
    for (Case c : {Case{0.8f, 0.8f, 0.4f}, Case{1.5f, 1.0f, 0.5f}, Case{-0.2f, 0.0f, 0.0f}}) {
        SCOPED_TRACE(c.set);
        source_->SetVolume(c.set);
        EXPECT_FLOAT_EQ(source_->volume(), c.volume);
        EXPECT_FLOAT_EQ(backend().voice(source_->voice())->volume, c.volume);
        EXPECT_FLOAT_EQ(backend().voice(shot)->volume, c.shot);
    }
    LogCapture log;
    // NaN compares false with both bounds, so a plain range check would let it through to the
    // voices.
    source_->SetVolume(std::nanf(""));
    EXPECT_EQ(source_->volume(), 0.0f);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "NaN"));
}

TEST_F(AudioSourceTest, DisabledOrDestroyedSourceGoesSilentAndFreesItsVoices) {
    source_->SetLoop(true);
    source_->Play();
    source_->PlayOneShot(Blip());
    // 0.2 s in, the shot has not reached its end, so only disabling the source can account for its
    // voice being gone.
    Frames(12);
    source_->SetEnabled(false);
    EXPECT_EQ(backend().voiceCount(), 0u);
    EXPECT_FALSE(source_->isPlaying());

    LogCapture log;
    source_->Play();
    EXPECT_EQ(source_->PlayOneShot(Blip()), 0u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "disabled"));
    EXPECT_EQ(backend().voiceCount(), 0u);

    source_->SetEnabled(true);
    EXPECT_TRUE(source_->isPlaying()) << "playOnAwake plays again on enable";
    EXPECT_EQ(source_->time(), 0.0);

    // The Ref reports the destruction without touching source_, which is dangling by then.
    Ref<AudioSource> ref(source_);
    source_->PlayOneShot(Blip());
    Destroy(source_->gameObject());
    Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(backend().voiceCount(), 0u);
}

TEST_F(AudioSourceTest, ACopyHasTheSettingsButVoicesOfItsOwn) {
    source_->SetLoop(true);
    source_->SetVolume(0.6f);
    source_->Play();
    Frames(30);

    GameObject* copy = engine_.scene().Instantiate(*source_->gameObject());
    auto* twin = copy->GetComponent<AudioSource>();
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->clip(), source_->clip());
    EXPECT_TRUE(twin->loop());
    EXPECT_FLOAT_EQ(twin->volume(), 0.6f);
    EXPECT_NE(twin->voice(), source_->voice());
    EXPECT_EQ(twin->time(), 0.0) << "playOnAwake starts the copy from the top";

    // The voices are separate, so stopping the twin must leave the original running on from 0.5 to
    // 0.6 s.
    twin->Stop();
    Frames(6);
    EXPECT_TRUE(source_->isPlaying());
    EXPECT_NEAR(source_->time(), 0.6, kTolerance);
    EXPECT_FALSE(twin->isPlaying());
}

namespace {

// An engine whose asset catalog is `dir`, with "song.mp3" written into it.
std::unique_ptr<Engine> EngineOverSong(TempDir& dir) {
    dir.Write("song.mp3", SongMp3());
    EngineConfig config;
    config.fixedStep = static_cast<float>(kFrame);
    config.assetsDir = dir.path();
    return std::make_unique<Engine>(std::move(config));
}

}  // namespace

TEST(AudioSourceAssets, RegisteredByNameAndLoadsItsClipFromACatalogAddress) {
    ComponentRegistry registry;
    RegisterAudioComponents(registry);
    EXPECT_NE(dynamic_cast<AudioSource*>(registry.Create("AudioSource").get()), nullptr);

    // Declared before the engine so that it is destroyed after it, and the folder outlasts its
    // reader.
    TempDir dir;
    const std::unique_ptr<Engine> owned = EngineOverSong(dir);
    Engine& engine = *owned;

    // Built detached so that the address is already set when Adopt brings the object into the
    // scene.
    auto speaker = engine.scene().CreateDetached("Speaker");
    auto* source = speaker->AddComponent<AudioSource>();
    source->SetClipAddress("Assets/song.mp3");
    auto silent = engine.scene().CreateDetached("Broken");
    auto* broken = silent->AddComponent<AudioSource>();
    broken->SetClipAddress("Assets/missing.mp3");

    LogCapture log;
    engine.scene().Adopt(std::move(speaker));
    engine.scene().Adopt(std::move(silent));
    // WaitIdle lets the loads finish; the Step after it gives the sources a frame in which to take
    // up what arrived.
    engine.assets().WaitIdle();
    engine.Step();
    ASSERT_TRUE(source->clip());
    EXPECT_EQ(source->clip()->frames(), 44100u);
    EXPECT_TRUE(source->isPlaying()) << "playOnAwake plays the clip once it arrives";
    EXPECT_FALSE(broken->clip());
    EXPECT_FALSE(broken->isPlaying());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "missing.mp3"));
}

TEST(AudioSourceAssets, APlayWhileTheClipLoadsPlaysItOnArrivalUnlessStopped) {
    struct Case {
        const char* name;
        bool stopBeforeArrival;
        bool playing;
    };
    for (const Case& c : {Case{"played", false, true}, Case{"stopped", true, false}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::unique_ptr<Engine> owned = EngineOverSong(dir);
        Engine& engine = *owned;
        auto object = engine.scene().CreateDetached("Tab");
        auto* source = object->AddComponent<AudioSource>();
        // With playOnAwake off, only the explicit Play below can start the clip, so the result
        // shows whether that request was remembered or cancelled by Stop.
        source->SetPlayOnAwake(false);
        source->SetClipAddress("Assets/song.mp3");
        engine.scene().Adopt(std::move(object));

        LogCapture log;
        source->Play();  // a tap before the clip is in
        if (c.stopBeforeArrival) source->Stop();
        engine.assets().WaitIdle();
        engine.Step();
        ASSERT_TRUE(source->clip());
        EXPECT_EQ(source->isPlaying(), c.playing);
        EXPECT_EQ(log.Count(LogLevel::Warning), 0u) << "a clip on its way is no fault";
    }
}

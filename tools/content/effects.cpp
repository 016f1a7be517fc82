/*
 * Synthesises each sound effect by name. Voice picks a formula of time, and Make samples it into
 * stereo with short fades; Leveled then adjusts the gain until the measured loudness meets the
 * effect's target, and RenderEffect turns the result into 16-bit samples. The target is worked
 * back from the songs' loudness, the margin planned under it and the playback volume, so a change
 * to one of the three changes the rendered sound.
 */
#include "effects.h"

#include <cmath>
#include <functional>

#include "composition.h"
#include "core/effect_volumes.h"
#include "dsp.h"
#include "loudness.h"
#include "master.h"
#include "render.h"

namespace tempolane::content {

namespace {

using namespace dsp;
constexpr float kTwoPi = static_cast<float>(2 * kPi);

// Mono float samples of `seconds`, each made by `voice(t)`.
std::vector<float> Make(float seconds, const std::function<float(float)>& voice) {
    size_t n = static_cast<size_t>(seconds * kSampleRate);
    std::vector<float> out(2 * n);
    // Voices with state, such as noise or a running phase, rely on being called once per frame in
    // time order.
    for (size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kSampleRate;
        // 1 ms fade at both ends: no clicks.
        float edge = std::min({1.0f, t * 1000.0f, (seconds - t) * 1000.0f});
        out[2 * i] = out[2 * i + 1] = voice(t) * edge;
    }
    return out;
}

float Tone(float hz, float t) {
    return std::sin(kTwoPi * hz * t);
}

}  // namespace

const std::vector<std::string>& EffectNames() {
    static const std::vector<std::string> names = {"FX_Hit",      "FX_Coin", "FX_Hurt", "FX_Start",
                                                   "FX_LevelTip", "FX_Btn",  "FX_Click"};
    return names;
}

double EffectVolume(const std::string& name) {
    return tempolane::EffectVolume(name);
}

EffectMargin EffectUnderMusic(const std::string& name) {
    if (name == "FX_Hit" || name == "FX_Coin") return {6, 5, 7};
    if (name == "FX_Hurt") return {1, 0, 2};
    if (name == "FX_Start" || name == "FX_LevelTip") return {4, 3, 5};
    // Menu sounds and unknown names take the defaults: aim 8, accepted from 6 to 10.
    return {};
}

double EffectTargetLufs(const std::string& name) {
    // Playback at volume v changes a sound by 20 log10 v dB, so the file makes up for it in
    // advance: an aim of 5 and a volume of 0.5 give about -16 - 5 + 6 = -15. The volume must be
    // above zero.
    return kTargetLufs - EffectUnderMusic(name).aim - 20 * std::log10(EffectVolume(name));
}

namespace {

std::vector<float> Voice(const std::string& name) {
    if (name == "FX_Hit") {  // a bright, dense tick: it is played very quietly
        Noise noise(7);
        return Make(0.12f, [&](float t) {
            float ring =
                Tone(1568, t) + 0.6f * Tone(2349, t) + 0.45f * Tone(3136, t) + 0.3f * Tone(4704, t);
            return ring * std::exp(-t * 9) + noise.Next() * 0.6f * std::exp(-t * 60);
        });
    }
    if (name == "FX_Coin") {  // two quick rising notes
        return Make(0.3f, [](float t) {
            float hz = t < 0.07f ? 1319.0f : 1976.0f;
            float s = Tone(hz, t) + 0.3f * Tone(hz * 2, t);
            return s * std::exp(-(t < 0.07f ? t : t - 0.07f) * 5);
        });
    }
    if (name == "FX_Hurt") {  // a short, low crunch: a growl dropping under a thud
        Noise noise(99);
        float phase = 0;
        return Make(0.22f, [&](float t) {
            // The phase is summed frame by frame, so the pitch glides from 195 Hz towards 55 Hz
            // without a jump in the wave.
            phase += (140.0f * std::exp(-t * 9) + 55.0f) / kSampleRate;
            float saw = 2 * (phase - std::floor(phase)) - 1;
            float growl = std::tanh(3.0f * saw);
            return (growl * 0.8f + noise.Next() * 0.5f * std::exp(-t * 40)) * std::exp(-t * 11);
        });
    }
    if (name == "FX_Start") {  // an upward major arpeggio
        return Make(0.7f, [](float t) {
            const float notes[4] = {523.25f, 659.25f, 783.99f, 1046.5f};
            // The index stops at 3, so the top note, from 0.27 s on, rings to the end with the
            // slower decay.
            int i = std::min(3, static_cast<int>(t / 0.09f));
            float local = t - i * 0.09f;
            float decay = i == 3 ? std::exp(-local * 4) : std::exp(-local * 14);
            return (Tone(notes[i], t) + 0.3f * Tone(notes[i] * 2, t)) * decay;
        });
    }
    if (name == "FX_LevelTip") {  // an alert: two high-low pairs
        return Make(0.64f, [](float t) {
            float slot = std::fmod(t, 0.16f);
            float hz = static_cast<int>(t / 0.16f) % 2 ? 660.0f : 880.0f;
            return (Tone(hz, t) + 0.2f * Tone(hz * 3, t)) * std::exp(-slot * 12);
        });
    }
    if (name == "FX_Btn") {  // a soft pop
        return Make(0.08f, [](float t) {
            return Tone(900.0f * std::exp(-t * 12) + 300, t) * std::exp(-t * 45);
        });
    }
    if (name == "FX_Click") {  // a short tick
        return Make(0.04f, [](float t) {
            return (Tone(2400, t) + 0.4f * Tone(5200, t)) * std::exp(-t * 120);
        });
    }
    return {};
}

// Gain (and, for the quietly played ones, a soft clip) to the target loudness.
std::vector<float> Leveled(const std::vector<float>& dry, double targetLufs) {
    double gainDb = targetLufs - MeanLoudness(dry, kSampleRate);
    std::vector<float> out;
    // Clipping takes some loudness away, so the shortfall is added to the gain and the clip
    // applied afresh to the dry sound; clipping the last result again would pile up distortion.
    // The loop ends within 0.1 dB of the target or after the fortieth try.
    for (int round = 0; round < 40; ++round) {
        float gain = static_cast<float>(std::pow(10.0, gainDb / 20));
        out = dry;
        for (float& v : out) v = 0.97f * std::tanh(v * gain / 0.97f);
        double miss = targetLufs - MeanLoudness(out, kSampleRate);
        if (std::fabs(miss) < 0.1) break;
        gainDb += miss;
    }
    return out;
}

}  // namespace

std::vector<int16_t> RenderEffect(const std::string& name) {
    std::vector<float> dry = Voice(name);
    // An unknown name stops here, before loudness is measured on nothing.
    if (dry.empty()) return {};
    return ToPcm16(Leveled(dry, EffectTargetLufs(name)));
}

}  // namespace tempolane::content

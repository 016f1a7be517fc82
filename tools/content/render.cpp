/*
 * Synthesises a song by adding every note's samples into shared buses, then folds the buses into
 * one stereo stream. Voices only add, so they may overlap freely, and each keeps its oscillator
 * and filter state local to one note. The delay and the room read the lead and reverb buses, so
 * all notes must be rendered before the mix loop starts. Ducking touches the tonal bus alone,
 * while the section level scales everything, echoes and reverb included. Fade, low shelf and
 * offset removal follow in that order, and mastering and the 16-bit conversion come last.
 */
#include "render.h"

#include <algorithm>
#include <cmath>

#include "dsp.h"
#include "master.h"

namespace tempolane::content {

namespace {

using namespace dsp;
constexpr float kRate = static_cast<float>(kSampleRate);
constexpr float kTwoPi = static_cast<float>(2 * kPi);

struct Stereo {
    std::vector<float> l, r;
    explicit Stereo(size_t n) : l(n, 0.0f), r(n, 0.0f) {}
};

// Every bus of the mix: drums straight to the master, tonal parts ducked by
// the kick, the lead with its delay, and one reverb send.
struct Buses {
    Stereo drums, ducked;
    // Lead and reverb are mono and get their width later, from LeadDelay and the two Rooms. All
    // buses share the length n, which is the bound the voices clip to.
    std::vector<float> lead, reverb;
    explicit Buses(size_t n) : drums(n), ducked(n), lead(n, 0.0f), reverb(n, 0.0f) {}
    size_t size() const { return lead.size(); }
};

// Sample range of a voice that starts at `time` and lasts `seconds`.
struct Span {
    size_t begin, end;
};
// Both ends are clipped to n, so a voice can index the buses without checks. A note starting past
// the end gets an empty span, and one crossing it is cut. At 44.1 kHz, 0.25 s from time 0.5 is
// samples 22050 to 33075.
Span SpanOf(double time, double seconds, size_t n) {
    size_t b = static_cast<size_t>(std::llround(time * kSampleRate));
    size_t e = std::min(n, b + static_cast<size_t>(seconds * kSampleRate));
    return {std::min(b, n), e};
}

// Attack-hold-release envelope of a held note.
float Ahr(float t, float attack, float hold, float release) {
    if (t < attack) return t / attack;
    if (t < hold) return 1.0f;
    float r = 1.0f - (t - hold) / release;
    return r > 0 ? r : 0.0f;
}

// The kit of a song: how its drums are tuned and how bright they are.
struct Kit {
    float kickHz;    // where the kick's pitch settles: the song's tonic
    float kickDrop;  // how far above it the kick starts
    float kickDecay;
    float click;  // the beater's click
    float snareHz;
    float snareNoise;
    float hatTone;  // 0 hiss, 1 metallic
};

// The tonic's pitch class in the octave from 36 to 72 Hz.
float TonicKickHz(int root) {
    // Octave steps keep the pitch class: 110 Hz halves once to 55. The range is half open, so 72
    // becomes 36 and stays there, and the two loops cannot undo each other.
    double hz = MidiToHz(root);
    while (hz >= 72) hz /= 2;
    while (hz < 36) hz *= 2;
    return static_cast<float>(hz);
}

// Values are given in the field order of Kit. Any kit number other than 1 or 2 gets the default
// tuning.
Kit KitOf(const SongPlan& plan) {
    float tonic = TonicKickHz(plan.root);
    switch (plan.kit) {
        case 1:
            return {tonic, 150, 7.5f, 0.55f, 205, 0.9f, 0.6f};
        case 2:
            return {tonic, 90, 6.5f, 0.35f, 170, 0.7f, 0.2f};
        default:
            return {tonic, 120, 6.5f, 0.4f, 190, 0.8f, 0.4f};
    }
}

// Dividing by tanh(drive) maps an input of 1 to exactly 1 for any drive, so more drive adds
// harmonics without lowering the peak. Larger inputs can pass 1 slightly, up to 1.025 at drive
// 2.2. The drive must not be zero.
float Saturate(float x, float drive) {
    return std::tanh(x * drive) / std::tanh(drive);
}

void Kick(Buses& bus, const Note& n, uint32_t seed, const Kit& kit) {
    Span s = SpanOf(n.time, 0.45, bus.size());
    Noise noise(seed);
    float phase = 0;
    OnePole lp;
    for (size_t i = s.begin; i < s.end; ++i) {
        float t = (i - s.begin) / kRate;
        float hz = kit.kickHz + kit.kickDrop * std::exp(-t * 30.0f);
        // The pitch falls during the note, so the phase is summed step by step; multiplying the
        // current pitch by t would bend the sweep wrongly. With a drop of 120 Hz the kick is only
        // about 6 Hz above its tonic after 0.1 s.
        phase += hz / kRate;
        // The 1 ms ramp avoids a step at the start. `amp` is used twice below: inside the drive,
        // so the harmonics thin out as the kick fades, and outside it, so the level falls too.
        float amp = std::min(1.0f, t * 1000.0f) * std::exp(-t * kit.kickDecay);
        float x = noise.Next();
        // Noise minus its low-passed copy leaves the highs, and the steep decay limits them to the
        // first few milliseconds.
        float click = (x - lp.Low(x, 0.3f)) * kit.click * std::exp(-t * 260.0f);
        // Driven into a soft clip: harmonics that small speakers can play.
        float body = Saturate(std::sin(kTwoPi * phase) * amp * 1.3f, 2.2f) * amp;
        float v = (body * 0.62f + click) * n.velocity * 0.8f;
        bus.drums.l[i] += v;
        bus.drums.r[i] += v;
    }
}

void Snare(Buses& bus, const Note& n, uint32_t seed, const Kit& kit) {
    Span s = SpanOf(n.time, 0.3, bus.size());
    Noise noise(seed);
    OnePole lp;
    for (size_t i = s.begin; i < s.end; ++i) {
        float t = (i - s.begin) / kRate;
        float x = noise.Next();
        float high = x - lp.Low(x, 0.25f);
        float amp = std::min(1.0f, t * 2000.0f);
        // A pitched body under high-passed noise; the body decays faster (28 against 17), so the
        // tail is mostly noise. The pitch is fixed, so the phase can come straight from t.
        float v = (std::sin(kTwoPi * kit.snareHz * t) * 0.5f * std::exp(-t * 28.0f) +
                   high * kit.snareNoise * std::exp(-t * 17.0f)) *
                  amp * n.velocity * 0.7f;
        bus.drums.l[i] += v * 0.95f;
        bus.drums.r[i] += v;
        bus.reverb[i] += v * 0.2f;
    }
}

void Noisy(Buses& bus, const Note& n, uint32_t seed, float seconds, float decay, float gain,
           float pan, float tone) {
    Span s = SpanOf(n.time, seconds, bus.size());
    Noise noise(seed);
    float prev = 0;
    OnePole air;  // what lies above 12 kHz MP3 drops anyway
    const float top = PoleCoefficient(12000, kRate);
    for (size_t i = s.begin; i < s.end; ++i) {
        float t = (i - s.begin) / kRate;
        float x = noise.Next();
        float high = air.Low(x - prev, top);  // first difference: a bright, hissy top
        prev = x;
        // A metallic hat mixes in two inharmonic square partials.
        float metal = (std::sin(kTwoPi * 5870.0f * t) > 0 ? 1.0f : -1.0f) *
                      (std::sin(kTwoPi * 8130.0f * t) > 0 ? 0.5f : -0.5f);
        // `tone` crossfades hiss and metal: at 0.4 the hiss keeps 0.6 and the squares get 0.24.
        float v = (high * (1 - tone) + metal * tone * 0.6f) * std::min(1.0f, t * 3000.0f) *
                  std::exp(-t * decay) * gain * n.velocity;
        // A positive pan leans right: 0.25 gives 0.75 left and 1.25 right. The closed and open
        // hats use opposite signs and so sit on opposite sides.
        bus.drums.l[i] += v * (1.0f - pan);
        bus.drums.r[i] += v * (1.0f + pan);
        bus.reverb[i] += v * 0.15f;
    }
}

// Three basses: a filtered saw over a sine, a driven square, and an FM growl.
void Bass(Buses& bus, const Note& n, int patch) {
    float len = static_cast<float>(n.length);
    Span s = SpanOf(n.time, len + 0.03, bus.size());
    float dt = static_cast<float>(MidiToHz(n.pitch)) / kRate;
    Saw saw;
    float sub = 0;
    Svf filter;
    for (size_t i = s.begin; i < s.end; ++i) {
        float t = (i - s.begin) / kRate;
        sub += dt;
        // Phases count cycles from 0 to 1. Wrapping keeps the float small, so long notes don't
        // lose pitch precision.
        if (sub >= 1.0f) sub -= 1.0f;
        float sine = std::sin(kTwoPi * sub);
        float x, cutoff;
        if (patch == 1) {
            float square = sub < 0.5f ? 1.0f : -1.0f;
            x = Saturate(square * 0.6f + sine * 0.2f, 1.8f);
            cutoff = 700.0f + 1800.0f * n.velocity * std::exp(-t * 7.0f);
        } else if (patch == 2) {
            // The modulator runs at twice the note's pitch and its depth falls from 3.3 towards
            // 0.8, which gives a bright attack and a rounder sustain.
            float index = 2.5f * std::exp(-t * 5.0f) + 0.8f;
            x = Saturate(std::sin(kTwoPi * sub + index * std::sin(kTwoPi * 2 * sub)), 1.5f);
            cutoff = 2400.0f;
        } else {
            x = saw.Next(dt) * 0.8f + sine * 0.3f;
            cutoff = 500.0f + 2200.0f * n.velocity * std::exp(-t * 9.0f);
        }
        // Turns a cutoff in Hz into the tuning coefficient of a state variable filter, a form that
        // becomes unstable when tuned too high; hence the cap. At velocity 1 the sweeps peak at
        // 2700 Hz, well below it.
        float f = 2.0f * std::sin(static_cast<float>(kPi) * std::min(cutoff, 5000.0f) / kRate);
        float v = Saturate(filter.Low(x, f, 0.6f), 1.6f) * Ahr(t, 0.004f, len, 0.03f) * n.velocity *
                  0.36f;
        bus.ducked.l[i] += v;
        bus.ducked.r[i] += v;
    }
}

// Three pads: detuned saws, an organ of sine partials, a shimmering triangle.
void Pad(Buses& bus, const Note& n, int patch, float brightness) {
    float len = static_cast<float>(n.length);
    Span s = SpanOf(n.time, len + 0.7, bus.size());
    float base = static_cast<float>(MidiToHz(n.pitch)) / kRate;
    Saw a, b, c;
    // Spread starting phases keep the three saws from jumping together at the note's start.
    b.phase = 0.33f, c.phase = 0.66f;
    Svf fl, fr;
    // The cutoff is fixed for the whole note: brightness 0.3 gives 1680 Hz and 1.0 gives 3500 Hz.
    const float f =
        2.0f * std::sin(static_cast<float>(kPi) * (900.0f + 2600.0f * brightness) / kRate);
    float p1 = 0, p2 = 0;
    for (size_t i = s.begin; i < s.end; ++i) {
        float t = (i - s.begin) / kRate;
        float env = Ahr(t, 0.25f, len, 0.7f) * n.velocity * 0.07f;
        float l, r;
        if (patch == 1) {
            p1 += base;
            if (p1 >= 1) p1 -= 1;
            float o = std::sin(kTwoPi * p1) + 0.5f * std::sin(2 * kTwoPi * p1) +
                      0.35f * std::sin(3 * kTwoPi * p1) + 0.25f * std::sin(4 * kTwoPi * p1);
            float trem = 1.0f + 0.15f * std::sin(kTwoPi * 5.0f * t);
            l = o * trem * env * 0.9f;
            // The right side gets the mirror of the left's tremolo. The two gains always sum to 2,
            // so the sound sways between the sides without pulsing in level.
            r = o * (2.0f - trem) * env * 0.9f;
        } else if (patch == 2) {
            p1 += base * 1.003f, p2 += base * 0.997f;
            if (p1 >= 1) p1 -= 1;
            if (p2 >= 1) p2 -= 1;
            // Triangles built from the phase: 1 at phase 0, -1 at 0.5. Each side has its own
            // slightly detuned one, while the shimmer, two octaves up, is common to both.
            float tri1 = 4 * std::fabs(p1 - 0.5f) - 1, tri2 = 4 * std::fabs(p2 - 0.5f) - 1;
            float shimmer =
                0.3f * std::sin(kTwoPi * 4 * p1) * (0.5f + 0.5f * std::sin(kTwoPi * 0.7f * t));
            l = (tri1 + shimmer) * env * 1.2f;
            r = (tri2 + shimmer) * env * 1.2f;
        } else {
            // The outer saws are split, low one left and high one right, with the centre saw in
            // both. Each side needs its own filter because the filter carries state.
            float va = a.Next(base * 0.996f), vb = b.Next(base), vc = c.Next(base * 1.004f);
            l = fl.Low(va + vb * 0.7f, f, 1.0f) * env;
            r = fr.Low(vc + vb * 0.7f, f, 1.0f) * env;
        }
        bus.ducked.l[i] += l;
        bus.ducked.r[i] += r;
        bus.reverb[i] += (l + r) * 0.35f;
    }
}

// Three leads: a saw duo, a hollow square with vibrato, a plucked bell.
void Lead(Buses& bus, const Note& n, int patch) {
    float len = static_cast<float>(n.length);
    // The bell has no held envelope and fades by its own decay, so it is given a longer tail than
    // the other two leads.
    Span s = SpanOf(n.time, len + (patch == 2 ? 0.4 : 0.12), bus.size());
    float base = static_cast<float>(MidiToHz(n.pitch)) / kRate;
    Saw a, b;
    b.phase = 0.5f;
    Svf filter;
    float p = 0;
    for (size_t i = s.begin; i < s.end; ++i) {
        float t = (i - s.begin) / kRate;
        // Vibrato waits 0.2 s, so short notes stay straight. It scales the phase step, by at most
        // 0.6 percent, so switching it on bends the pitch without a jump in the wave.
        float vib = t > 0.2f ? 1.0f + 0.006f * std::sin(kTwoPi * 5.5f * t) : 1.0f;
        float v;
        if (patch == 1) {
            p += base * vib;
            if (p >= 1) p -= 1;
            float square = (p < 0.5f ? 1.0f : -1.0f) + 0.3f * std::sin(kTwoPi * 3 * p);
            float f = 2.0f * std::sin(static_cast<float>(kPi) * 3200.0f / kRate);
            v = filter.Low(square, f, 0.9f) * Ahr(t, 0.01f, len, 0.1f) * 0.16f;
        } else if (patch == 2) {
            p += base;
            if (p >= 1) p -= 1;
            float index = 3.0f * std::exp(-t * 9.0f);
            v = std::sin(kTwoPi * p + index * std::sin(kTwoPi * 3.5f * p)) * std::exp(-t * 5.0f) *
                std::min(1.0f, t * 800.0f) * 0.3f;
        } else {
            float cutoff = 1800.0f + 2600.0f * std::exp(-t * 6.0f);
            float f = 2.0f * std::sin(static_cast<float>(kPi) * cutoff / kRate);
            // The detuned pair beats slowly: at 440 Hz the saws are about 2.6 Hz apart.
            float x = a.Next(base * 0.997f * vib) + b.Next(base * 1.003f * vib);
            float decay = 0.7f + 0.3f * std::exp(-t * 5.0f);
            v = filter.Low(x, f, 0.8f) * Ahr(t, 0.008f, len, 0.12f) * decay * 0.2f;
        }
        v *= n.velocity;
        bus.lead[i] += v;
        bus.reverb[i] += v * 0.3f;
    }
}

void Arp(Buses& bus, const Note& n, int index) {
    Span s = SpanOf(n.time, std::min(n.length + 0.15, 0.45), bus.size());
    float dt = static_cast<float>(MidiToHz(n.pitch)) / kRate;
    Saw saw;
    Svf filter;
    // Successive arpeggio notes alternate sides, even ones left. The index counts arpeggio notes
    // only, so other parts don't disturb the pattern.
    float pan = index % 2 ? 0.45f : -0.45f;
    for (size_t i = s.begin; i < s.end; ++i) {
        float t = (i - s.begin) / kRate;
        float cutoff = 500.0f + 4200.0f * std::exp(-t * 16.0f);
        float f = 2.0f * std::sin(static_cast<float>(kPi) * cutoff / kRate);
        float v = filter.Low(saw.Next(dt), f, 0.7f) * std::min(1.0f, t * 500.0f) *
                  std::exp(-t * 8.0f) * n.velocity * 0.12f;
        bus.ducked.l[i] += v * (1.0f - pan);
        bus.ducked.r[i] += v * (1.0f + pan);
        bus.reverb[i] += v * 0.25f;
    }
}

// A build's riser: noise through a band-pass sweeping up, growing louder,
// with a tone gliding up an octave in its last quarter.
void Riser(Buses& bus, const Note& n, uint32_t seed) {
    float len = static_cast<float>(n.length);
    Span s = SpanOf(n.time, len, bus.size());
    Noise noise(seed);
    Svf l, r;
    float phase = 0;
    for (size_t i = s.begin; i < s.end; ++i) {
        float t = (i - s.begin) / kRate;
        float along = t / len;
        // The exponent makes the sweep even in octaves: 300 Hz at the start, about 1643 at the
        // middle, 9000 at the end. A zero length gives an empty span, so the division by len is
        // never reached.
        float hz = 300.0f * std::pow(30.0f, along);
        float f = 2.0f * std::sin(static_cast<float>(kPi) * std::min(hz, 9000.0f) / kRate);
        float gain = along * along * 0.35f * n.velocity;
        float xl = noise.Next(), xr = noise.Next();
        // Called to advance the filters; the band-pass output is then read from `band`. Separate
        // noise for each side makes the riser wide.
        l.Low(xl, f, 0.5f), r.Low(xr, f, 0.5f);
        float glide = 0;
        if (along > 0.75f) {
            // Over the last quarter the exponent goes from 0 to 1, so the tone glides from 440 to
            // 880 Hz. It fades in from zero at the threshold, so it enters without a click.
            phase += (440.0f * std::pow(2.0f, (along - 0.75f) * 4)) / kRate;
            glide = std::sin(kTwoPi * phase) * (along - 0.75f) * 0.3f;
        }
        bus.ducked.l[i] += l.band * gain + glide * gain;
        bus.ducked.r[i] += r.band * gain + glide * gain;
        bus.reverb[i] += (l.band + r.band) * gain * 0.3f;
    }
}

void RenderNotes(Buses& bus, const Composition& song) {
    const SongPlan& plan = song.plan;
    const Kit kit = KitOf(plan);
    uint32_t seed = 0x1234567u;
    int arpIndex = 0;
    for (const Note& n : song.notes) {
        // The seed starts from a constant and steps once per note, so renders repeat exactly and
        // no two neighbouring hits share their noise. Tonal notes step it too: adding or removing
        // any note changes the noise of the drums after it.
        seed = seed * 1664525u + 1013904223u;
        const Section& section = song.SectionAt(n.time);
        switch (n.part) {
            case Part::Kick:
                Kick(bus, n, seed, kit);
                break;
            case Part::Snare:
                Snare(bus, n, seed, kit);
                break;
            case Part::Hat:
                Noisy(bus, n, seed, 0.08f, 55.0f, 0.2f, 0.25f, kit.hatTone);
                break;
            case Part::OpenHat:
                Noisy(bus, n, seed, 0.35f, 9.0f, 0.13f, -0.25f, kit.hatTone);
                break;
            case Part::Crash:
                Noisy(bus, n, seed, 2.0f, 2.2f, 0.14f, 0.0f, 0.1f);
                break;
            case Part::Bass:
                Bass(bus, n, plan.bassPatch);
                break;
            case Part::Pad: {
                // Pads open up through a build and stay open in the drops.
                float bright = section.kind == SectionKind::Drop ? 1.0f
                               : section.kind == SectionKind::Build
                                   ? static_cast<float>((n.time - section.start) /
                                                        (section.end - section.start))
                                   : 0.3f;
                // Brightness is taken at the note's start and then held. In a build from 8 s to 24
                // s, a pad starting at 12 s gets 0.25.
                Pad(bus, n, plan.padPatch, bright);
                break;
            }
            case Part::Lead:
                Lead(bus, n, plan.leadPatch);
                break;
            case Part::Arp:
                Arp(bus, n, arpIndex++);
                break;
            case Part::Riser:
                Riser(bus, n, seed);
                break;
        }
    }
}

// Level of each section on the master, so drops hit harder than verses;
// builds climb from the verse's level to the drop's.
std::vector<float> SectionGain(const Composition& song, size_t n) {
    std::vector<float> gain(n, 1.0f);
    auto level = [](SectionKind k) {
        switch (k) {
            case SectionKind::Drop:
                return 1.0f;
            case SectionKind::Verse:
                return 0.68f;
            case SectionKind::Build:
                return 0.68f;
            case SectionKind::Break:
                return 0.56f;
            default:
                return 0.6f;
        }
    };
    // Starting at the first section's own level avoids a ramp at the song's opening. The song must
    // have at least one section.
    float g = level(song.sections.front().kind);
    const float ease = 1.0f - std::exp(-1.0f / (0.03f * kRate));  // 30 ms, no zipper
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        const Section& s = song.SectionAt(t);
        float target = level(s.kind);
        if (s.kind == SectionKind::Build)
            target = 0.68f + 0.3f * static_cast<float>((t - s.start) / (s.end - s.start));
        // Moves a fixed share of the remaining distance per sample, so a change of section is
        // about 63 percent done after 30 ms.
        g += (target - g) * ease;
        gain[i] = g;
    }
    return gain;
}

// Gain that dips after every kick, so bass and pads breathe with the beat.
std::vector<float> DuckEnvelope(const Composition& song, size_t n) {
    std::vector<float> gain(n, 1.0f);
    for (const Note& k : song.notes) {
        if (k.part != Part::Kick) continue;
        Span s = SpanOf(k.time, 0.25, n);
        for (size_t i = s.begin; i < s.end; ++i) {
            float t = (i - s.begin) / kRate;
            // The minimum keeps the deeper dip where two kicks overlap, rather than multiplying
            // them. At velocity 1 the gain drops to 0.55 on the hit and is back to about 0.89
            // after 0.1 s.
            gain[i] = std::min(gain[i], 1.0f - 0.45f * k.velocity * std::exp(-t * 14.0f));
        }
    }
    return gain;
}

// Ping-pong delay of the lead (a dotted eighth), darker with every repeat.
void LeadDelay(const std::vector<float>& in, double beat, Stereo& out) {
    // A beat of 0.5 s gives 16537 samples. The beat must be long enough for at least one sample,
    // as the loop reads both lines at once.
    size_t d = static_cast<size_t>(0.75 * beat * kSampleRate);
    std::vector<float> bl(d, 0.0f), br(d, 0.0f);
    OnePole dl, dr;
    size_t p = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        // Both echoes are read before their slots are overwritten. Only the left line takes the
        // input and each line feeds the other, so repeats come left, right, left, at 0.3, then
        // 0.12, then 0.048 before the filters darken them.
        float el = bl[p], er = br[p];
        bl[p] = in[i] + dr.Low(er, 0.4f) * 0.4f;
        br[p] = dl.Low(el, 0.4f) * 0.4f;
        out.l[i] += in[i] + el * 0.3f;
        out.r[i] += in[i] + er * 0.3f;
        if (++p == d) p = 0;
    }
}

// A small Schroeder room: parallel damped combs, then two all-passes per side.
class Room {
  public:
    // `spread` lengthens every line, so two rooms fed the same mono signal give different tails
    // and sound wide.
    explicit Room(size_t spread) {
        // Unequal comb lengths keep their echoes from falling on the same samples and ringing at
        // one pitch.
        const size_t combs[4] = {1116, 1188, 1277, 1356};
        for (int i = 0; i < 4; ++i) comb_[i].assign(combs[i] + spread, 0.0f);
        ap_[0].assign(556 + spread, 0.0f);
        ap_[1].assign(441 + spread, 0.0f);
    }
    // Moves every line on by one sample, so it must be called exactly once per sample, in order,
    // on a room of its own per channel.
    float Process(float x) {
        float sum = 0;
        for (int i = 0; i < 4; ++i) {
            float y = comb_[i][cp_[i]];
            damp_[i] += 0.25f * (y - damp_[i]);
            // The fed-back signal is the smoothed one, so highs die first. The factor 0.8 must
            // stay below 1 or the tail would never fade.
            comb_[i][cp_[i]] = x + damp_[i] * 0.8f;
            if (++cp_[i] == comb_[i].size()) cp_[i] = 0;
            sum += y;
        }
        for (int i = 0; i < 2; ++i) {
            float b = ap_[i][ap_p_[i]];
            float y = -sum + b;
            // The old value b is read before its slot is replaced. These stages thicken the
            // echoes, and each passes its output on through `sum`.
            ap_[i][ap_p_[i]] = sum + b * 0.5f;
            if (++ap_p_[i] == ap_[i].size()) ap_p_[i] = 0;
            sum = y;
        }
        return sum * 0.25f;
    }

  private:
    std::vector<float> comb_[4], ap_[2];
    size_t cp_[4] = {}, ap_p_[2] = {};
    float damp_[4] = {};
};

}  // namespace

std::vector<int16_t> ToPcm16(const std::vector<float>& stereo) {
    const float scale = 32767.0f;
    std::vector<int16_t> out(stereo.size());
    for (size_t i = 0; i < stereo.size(); ++i) {
        long v = std::lround(stereo[i] * scale);
        // Clamps to a symmetric range, so -32768 is not produced: 1.0 gives 32767 and -1.5 gives
        // -32767. Clamping before the cast prevents wrap-around.
        out[i] = static_cast<int16_t>(std::clamp(v, -32767l, 32767l));
    }
    return out;
}

StereoSamples RenderMix(const Composition& song, double until) {
    // An `until` beyond the song's length is cut to it, and zero or less means the whole song.
    double seconds = until > 0 ? std::min(until, song.length) : song.length;
    size_t n = static_cast<size_t>(seconds * kSampleRate);
    Buses bus(n);
    RenderNotes(bus, song);
    std::vector<float> duck = DuckEnvelope(song, n);
    std::vector<float> level = SectionGain(song, n);
    Stereo mix(n);
    LeadDelay(bus.lead, song.beat, mix);
    // The 23 extra samples on the right are what separates the two reverb tails.
    Room left(0), right(23);
    std::vector<float> out(2 * n);
    for (size_t i = 0; i < n; ++i) {
        float wet = bus.reverb[i];
        float l = bus.drums.l[i] + bus.ducked.l[i] * duck[i] + mix.l[i] + left.Process(wet);
        float r = bus.drums.r[i] + bus.ducked.r[i] * duck[i] + mix.r[i] + right.Process(wet);
        out[2 * i] = l * level[i];
        out[2 * i + 1] = r * level[i];
    }
    // Quiet last second, so a song never stops on a cut.
    size_t fade = std::min(n, static_cast<size_t>(kSampleRate));
    for (size_t i = 0; i < fade; ++i) {
        // Counts back from the end, so i = 0 silences the very last sample. A mix shorter than a
        // second fades over its full length, an empty one skips the loop, and an excerpt fades at
        // its own end.
        float g = static_cast<float>(i) / fade;
        out[2 * (n - 1 - i)] *= g;
        out[2 * (n - 1 - i) + 1] *= g;
    }
    // A gentle shelf under 100 Hz, so the low end stays felt without owning the
    // loudness, and no offset from the driven parts.
    OnePole lowL, lowR, dcL, dcR;
    const float shelf = PoleCoefficient(100, kSampleRate), dc = PoleCoefficient(8, kSampleRate);
    for (size_t i = 0; i < n; ++i) {
        // Taking away 0.4 of the lows leaves 0.6 of them, about 4.4 dB less, while higher sounds
        // pass nearly unchanged.
        out[2 * i] -= 0.4f * lowL.Low(out[2 * i], shelf);
        out[2 * i + 1] -= 0.4f * lowR.Low(out[2 * i + 1], shelf);
        // Subtracting the whole 8 Hz low-pass is a high-pass that removes a constant offset. It
        // works on the sample the shelf has just changed.
        out[2 * i] -= dcL.Low(out[2 * i], dc);
        out[2 * i + 1] -= dcR.Low(out[2 * i + 1], dc);
    }
    return out;
}

// `mix` is passed by value, so a caller can keep its own and master it again with another trim
// without rendering the notes anew. `report` may be null.
std::vector<int16_t> MasterToPcm(StereoSamples mix, double trimDb, MasterReport* report) {
    MasterReport mastered = Master(mix, kSampleRate, kTargetLufs + trimDb);
    if (report) *report = mastered;
    return ToPcm16(mix);
}

std::vector<int16_t> RenderSong(const Composition& song, double until, MasterReport* report) {
    return MasterToPcm(RenderMix(song, until), 0, report);
}

}  // namespace tempolane::content

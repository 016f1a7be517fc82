#include "render.h"

#include <algorithm>
#include <cmath>

#include "dsp.h"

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
    std::vector<float> lead, reverb;
    explicit Buses(size_t n) : drums(n), ducked(n), lead(n, 0.0f), reverb(n, 0.0f) {}
    size_t size() const { return lead.size(); }
};

// Sample range of a voice that starts at `time` and lasts `seconds`.
struct Span {
    size_t begin, end;
};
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

void Kick(Buses& bus, const Note& n, uint32_t seed) {
    Span s = SpanOf(n.time, 0.45, bus.size());
    Noise noise(seed);
    float phase = 0;
    for (size_t i = s.begin; i < s.end; ++i) {
        float t = (i - s.begin) / kRate;
        float hz = 46.0f + 120.0f * std::exp(-t * 32.0f);
        phase += hz / kRate;
        float amp = std::min(1.0f, t * 1000.0f) * std::exp(-t * 6.5f);
        float v = (std::sin(kTwoPi * phase) * amp + noise.Next() * 0.25f * std::exp(-t * 300.0f)) *
                  n.velocity * 0.95f;
        bus.drums.l[i] += v;
        bus.drums.r[i] += v;
    }
}

void Snare(Buses& bus, const Note& n, uint32_t seed) {
    Span s = SpanOf(n.time, 0.3, bus.size());
    Noise noise(seed);
    OnePole lp;
    for (size_t i = s.begin; i < s.end; ++i) {
        float t = (i - s.begin) / kRate;
        float x = noise.Next();
        float high = x - lp.Low(x, 0.25f);
        float amp = std::min(1.0f, t * 2000.0f);
        float v = (std::sin(kTwoPi * 185.0f * t) * 0.5f * std::exp(-t * 28.0f) +
                   high * 0.8f * std::exp(-t * 17.0f)) *
                  amp * n.velocity * 0.45f;
        bus.drums.l[i] += v * 0.95f;
        bus.drums.r[i] += v;
        bus.reverb[i] += v * 0.2f;
    }
}

void Noisy(Buses& bus, const Note& n, uint32_t seed, float seconds, float decay, float gain,
           float pan) {
    Span s = SpanOf(n.time, seconds, bus.size());
    Noise noise(seed);
    float prev = 0;
    for (size_t i = s.begin; i < s.end; ++i) {
        float t = (i - s.begin) / kRate;
        float x = noise.Next();
        float high = x - prev;  // first difference: a bright, hissy top
        prev = x;
        float v = high * std::min(1.0f, t * 3000.0f) * std::exp(-t * decay) * gain * n.velocity;
        bus.drums.l[i] += v * (1.0f - pan);
        bus.drums.r[i] += v * (1.0f + pan);
        bus.reverb[i] += v * 0.15f;
    }
}

void Bass(Buses& bus, const Note& n) {
    float len = static_cast<float>(n.length);
    Span s = SpanOf(n.time, len + 0.03, bus.size());
    float dt = static_cast<float>(MidiToHz(n.pitch)) / kRate;
    Saw saw;
    float sub = 0;
    Svf filter;
    for (size_t i = s.begin; i < s.end; ++i) {
        float t = (i - s.begin) / kRate;
        float cutoff = 160.0f + 1500.0f * n.velocity * std::exp(-t * 9.0f);
        float f = 2.0f * std::sin(static_cast<float>(kPi) * cutoff / kRate);
        sub += dt;
        if (sub >= 1.0f) sub -= 1.0f;
        float x = saw.Next(dt) * 0.7f + std::sin(kTwoPi * sub) * 0.6f;
        float v = filter.Low(x, f, 0.6f) * Ahr(t, 0.004f, len, 0.03f) * n.velocity * 0.42f;
        bus.ducked.l[i] += v;
        bus.ducked.r[i] += v;
    }
}

void Pad(Buses& bus, const Note& n) {
    float len = static_cast<float>(n.length);
    Span s = SpanOf(n.time, len + 0.7, bus.size());
    float base = static_cast<float>(MidiToHz(n.pitch)) / kRate;
    Saw a, b, c;
    b.phase = 0.33f, c.phase = 0.66f;
    Svf fl, fr;
    const float f = 2.0f * std::sin(static_cast<float>(kPi) * 1300.0f / kRate);
    for (size_t i = s.begin; i < s.end; ++i) {
        float t = (i - s.begin) / kRate;
        float env = Ahr(t, 0.25f, len, 0.7f) * n.velocity * 0.06f;
        float va = a.Next(base * 0.996f), vb = b.Next(base), vc = c.Next(base * 1.004f);
        float l = fl.Low(va + vb * 0.7f, f, 1.0f) * env;
        float r = fr.Low(vc + vb * 0.7f, f, 1.0f) * env;
        bus.ducked.l[i] += l;
        bus.ducked.r[i] += r;
        bus.reverb[i] += (l + r) * 0.35f;
    }
}

void Lead(Buses& bus, const Note& n) {
    float len = static_cast<float>(n.length);
    Span s = SpanOf(n.time, len + 0.12, bus.size());
    float base = static_cast<float>(MidiToHz(n.pitch)) / kRate;
    Saw a, b;
    b.phase = 0.5f;
    Svf filter;
    for (size_t i = s.begin; i < s.end; ++i) {
        float t = (i - s.begin) / kRate;
        float vib = t > 0.2f ? 1.0f + 0.006f * std::sin(kTwoPi * 5.5f * t) : 1.0f;
        float cutoff = 1800.0f + 2600.0f * std::exp(-t * 6.0f);
        float f = 2.0f * std::sin(static_cast<float>(kPi) * cutoff / kRate);
        float x = a.Next(base * 0.997f * vib) + b.Next(base * 1.003f * vib);
        float decay = 0.7f + 0.3f * std::exp(-t * 5.0f);
        float v = filter.Low(x, f, 0.8f) * Ahr(t, 0.008f, len, 0.12f) * decay * n.velocity * 0.2f;
        bus.lead[i] += v;
        bus.reverb[i] += v * 0.3f;
    }
}

void Arp(Buses& bus, const Note& n, int index) {
    Span s = SpanOf(n.time, std::min(n.length + 0.15, 0.45), bus.size());
    float dt = static_cast<float>(MidiToHz(n.pitch)) / kRate;
    Saw saw;
    Svf filter;
    float pan = index % 2 ? 0.45f : -0.45f;
    for (size_t i = s.begin; i < s.end; ++i) {
        float t = (i - s.begin) / kRate;
        float cutoff = 500.0f + 4200.0f * std::exp(-t * 16.0f);
        float f = 2.0f * std::sin(static_cast<float>(kPi) * cutoff / kRate);
        float v = filter.Low(saw.Next(dt), f, 0.7f) * std::min(1.0f, t * 500.0f) *
                  std::exp(-t * 8.0f) * n.velocity * 0.09f;
        bus.ducked.l[i] += v * (1.0f - pan);
        bus.ducked.r[i] += v * (1.0f + pan);
        bus.reverb[i] += v * 0.25f;
    }
}

void RenderNotes(Buses& bus, const Composition& song) {
    uint32_t seed = 0x1234567u;
    int arpIndex = 0;
    for (const Note& n : song.notes) {
        seed = seed * 1664525u + 1013904223u;
        switch (n.part) {
            case Part::Kick:
                Kick(bus, n, seed);
                break;
            case Part::Snare:
                Snare(bus, n, seed);
                break;
            case Part::Hat:
                Noisy(bus, n, seed, 0.08f, 55.0f, 0.12f, 0.25f);
                break;
            case Part::OpenHat:
                Noisy(bus, n, seed, 0.35f, 9.0f, 0.08f, -0.25f);
                break;
            case Part::Crash:
                Noisy(bus, n, seed, 2.0f, 2.2f, 0.12f, 0.0f);
                break;
            case Part::Bass:
                Bass(bus, n);
                break;
            case Part::Pad:
                Pad(bus, n);
                break;
            case Part::Lead:
                Lead(bus, n);
                break;
            case Part::Arp:
                Arp(bus, n, arpIndex++);
                break;
        }
    }
}

// Gain that dips after every kick, so bass and pads breathe with the beat.
std::vector<float> DuckEnvelope(const Composition& song, size_t n) {
    std::vector<float> gain(n, 1.0f);
    for (const Note& k : song.notes) {
        if (k.part != Part::Kick) continue;
        Span s = SpanOf(k.time, 0.25, n);
        for (size_t i = s.begin; i < s.end; ++i) {
            float t = (i - s.begin) / kRate;
            gain[i] = std::min(gain[i], 1.0f - 0.45f * k.velocity * std::exp(-t * 14.0f));
        }
    }
    return gain;
}

// Ping-pong delay of the lead (a dotted eighth), darker with every repeat.
void LeadDelay(const std::vector<float>& in, double beat, Stereo& out) {
    size_t d = static_cast<size_t>(0.75 * beat * kSampleRate);
    std::vector<float> bl(d, 0.0f), br(d, 0.0f);
    OnePole dl, dr;
    size_t p = 0;
    for (size_t i = 0; i < in.size(); ++i) {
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
    explicit Room(size_t spread) {
        const size_t combs[4] = {1116, 1188, 1277, 1356};
        for (int i = 0; i < 4; ++i) comb_[i].assign(combs[i] + spread, 0.0f);
        ap_[0].assign(556 + spread, 0.0f);
        ap_[1].assign(441 + spread, 0.0f);
    }
    float Process(float x) {
        float sum = 0;
        for (int i = 0; i < 4; ++i) {
            float y = comb_[i][cp_[i]];
            damp_[i] += 0.25f * (y - damp_[i]);
            comb_[i][cp_[i]] = x + damp_[i] * 0.8f;
            if (++cp_[i] == comb_[i].size()) cp_[i] = 0;
            sum += y;
        }
        for (int i = 0; i < 2; ++i) {
            float b = ap_[i][ap_p_[i]];
            float y = -sum + b;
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

std::vector<int16_t> ToPcm16(const std::vector<float>& stereo, float peak) {
    float top = 1e-9f;
    for (float v : stereo) top = std::max(top, std::fabs(v));
    float scale = peak / top * 32767.0f;
    std::vector<int16_t> out(stereo.size());
    for (size_t i = 0; i < stereo.size(); ++i) {
        long v = std::lround(stereo[i] * scale);
        out[i] = static_cast<int16_t>(std::clamp(v, -32767l, 32767l));
    }
    return out;
}

std::vector<int16_t> RenderSong(const Composition& song, double until) {
    double seconds = until > 0 ? std::min(until, song.length) : song.length;
    size_t n = static_cast<size_t>(seconds * kSampleRate);
    Buses bus(n);
    RenderNotes(bus, song);
    std::vector<float> duck = DuckEnvelope(song, n);
    Stereo mix(n);
    LeadDelay(bus.lead, song.beat, mix);
    Room left(0), right(23);
    std::vector<float> out(2 * n);
    for (size_t i = 0; i < n; ++i) {
        float wet = bus.reverb[i];
        float l = bus.drums.l[i] + bus.ducked.l[i] * duck[i] + mix.l[i] + left.Process(wet);
        float r = bus.drums.r[i] + bus.ducked.r[i] * duck[i] + mix.r[i] + right.Process(wet);
        out[2 * i] = l;
        out[2 * i + 1] = r;
    }
    // Quiet last second, so a song never stops on a cut.
    size_t fade = std::min(n, static_cast<size_t>(kSampleRate));
    for (size_t i = 0; i < fade; ++i) {
        float g = static_cast<float>(i) / fade;
        out[2 * (n - 1 - i)] *= g;
        out[2 * (n - 1 - i) + 1] *= g;
    }
    return ToPcm16(out, 0.89f);
}

}  // namespace tempolane::content

/*
 * Turns interleaved stereo into loudness and peak figures. Samples pass through the K-weighting
 * filters, their squares are summed into segments, and the mean becomes LUFS, with -200 standing
 * for silence or an empty range. Both loudness functions share that path and differ in segment
 * length and gating, while the true peak is read from the unweighted samples. Filter state is
 * local to each call, so calls do not affect one another.
 */
#include "loudness.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "dsp.h"

namespace tempolane::content {

namespace {

// Second-order filter with its coefficients already divided by a0. z1 and z2 carry over from
// sample to sample, so each channel needs its own copy and must be fed in time order.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;
    double Run(double x) {
        double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The two stages of the K-weighting: a high shelf for the head, then a high-pass.
std::pair<Biquad, Biquad> KWeighting(int rate) {
    Biquad shelf, hp;
    double f0 = 1681.974450955533, g = 3.999843853973347, q = 0.7071752369554196;
    double k = std::tan(dsp::kPi * f0 / rate);
    double vh = std::pow(10.0, g / 20.0), vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1.0 + k / q + k * k;
    shelf.b0 = (vh + vb * k / q + k * k) / a0;
    shelf.b1 = 2.0 * (k * k - vh) / a0;
    shelf.b2 = (vh - vb * k / q + k * k) / a0;
    shelf.a1 = 2.0 * (k * k - 1.0) / a0;
    shelf.a2 = (1.0 - k / q + k * k) / a0;
    f0 = 38.13547087602444, q = 0.5003270373238773;
    k = std::tan(dsp::kPi * f0 / rate);
    a0 = 1.0 + k / q + k * k;
    // The numerator is not divided by a0, unlike in HighPass, which leaves a passband gain of a0,
    // just above 1 at audio rates. Dividing here would shift every reading slightly.
    hp.b0 = 1, hp.b1 = -2, hp.b2 = 1;
    hp.a1 = 2.0 * (k * k - 1.0) / a0;
    hp.a2 = (1.0 - k / q + k * k) / a0;
    return {shelf, hp};
}

// K-weighted energy (both channels summed) of every `segment` frames in [from, to).
std::vector<double> WeightedEnergy(const StereoSamples& s, int rate, size_t from, size_t to,
                                   size_t segment) {
    // Rounded up so a partial last segment keeps its own slot: 10 frames in segments of 4 give 3.
    // Needs from <= to and a non-zero segment.
    std::vector<double> energy((to - from + segment - 1) / segment, 0.0);
    for (int ch = 0; ch < 2; ++ch) {
        auto [shelf, hp] = KWeighting(rate);
        for (size_t i = from; i < to; ++i) {
            double y = hp.Run(shelf.Run(s[2 * i + ch]));
            energy[(i - from) / segment] += y * y;
        }
    }
    return energy;
}

double ToLufs(double meanSquare) {
    return meanSquare > 0 ? -0.691 + 10 * std::log10(meanSquare) : -200;
}

}  // namespace

StereoSamples FromPcm16(const std::vector<int16_t>& stereo) {
    StereoSamples out(stereo.size());
    for (size_t i = 0; i < stereo.size(); ++i) out[i] = stereo[i] / 32768.0f;
    return out;
}

double IntegratedLoudness(const StereoSamples& stereo, int rate, size_t from, size_t to) {
    size_t frames = stereo.size() / 2;
    if (to == 0 || to > frames) to = frames;
    if (from >= to) return -200;
    // 400 ms blocks every 100 ms: four 100 ms segments each.
    const size_t step = static_cast<size_t>(0.1 * rate);
    std::vector<double> segments = WeightedEnergy(stereo, rate, from, to, step);
    std::vector<double> blocks;
    for (size_t b = 0; b + 4 <= segments.size(); ++b) {
        size_t end = std::min(to, from + (b + 4) * step);
        // At 44.1 kHz a step is 4410 frames and a block 17640. With 20000 frames there are five
        // segments, but the block at b = 1 has only 15590 frames left, so the loop stops after one
        // block.
        if (end - (from + b * step) < 4 * step) break;  // a short last segment is no full block
        blocks.push_back((segments[b] + segments[b + 1] + segments[b + 2] + segments[b + 3]) /
                         (4 * step));
    }
    // A range shorter than one block is measured whole, divided by its real length.
    if (blocks.empty()) {
        double total = 0;
        for (double e : segments) total += e;
        blocks.push_back(total / (to - from));
    }
    auto gatedMean = [&](double gate) {
        double total = 0;
        int n = 0;
        for (double p : blocks)
            if (ToLufs(p) > gate) total += p, ++n;
        return n ? total / n : 0.0;
    };
    double ungated = gatedMean(-70);
    if (ungated <= 0) return -200;
    // The second gate follows the first mean: -20 LUFS gives a gate at -30. At least one block
    // reaches the mean, so this pass is never empty.
    double gated = gatedMean(ToLufs(ungated) - 10);
    return ToLufs(gated);
}

double MeanLoudness(const StereoSamples& stereo, int rate) {
    size_t frames = stereo.size() / 2;
    if (frames == 0) return -200;
    double total = 0;
    for (double e : WeightedEnergy(stereo, rate, 0, frames, frames)) total += e;
    return ToLufs(total / frames);
}

double TruePeakDb(const StereoSamples& stereo) {
    // Four-times oversampling with a Hann-windowed sinc, 12 taps per phase.
    constexpr int kTaps = 12, kPhases = 4;
    static const auto kernel = [] {
        std::array<std::array<float, kTaps>, kPhases> k{};
        for (int p = 0; p < kPhases; ++p)
            for (int t = 0; t < kTaps; ++t) {
                // Distance in samples from tap t to a point p/4 of a sample after frame i. For p =
                // 2 it runs from -5.5 to 5.5, so the two middle taps weigh equally.
                double x = t - kTaps / 2 + 1 - static_cast<double>(p) / kPhases;
                double sinc = x == 0 ? 1 : std::sin(dsp::kPi * x) / (dsp::kPi * x);
                double w = 0.5 + 0.5 * std::cos(dsp::kPi * x / (kTaps / 2));
                k[p][t] = static_cast<float>(sinc * w);
            }
        return k;
    }();
    size_t frames = stereo.size() / 2;
    float peak = 0;
    for (int ch = 0; ch < 2; ++ch) {
        for (size_t i = 0; i < frames; ++i) {
            peak = std::max(peak, std::fabs(stereo[2 * i + ch]));
            // Frames without all twelve taps around them count by their sample value alone, which
            // keeps the index below inside the signal.
            if (i + kTaps / 2 >= frames || i < kTaps / 2) continue;
            for (int p = 1; p < kPhases; ++p) {
                float v = 0;
                for (int t = 0; t < kTaps; ++t)
                    v += kernel[p][t] * stereo[2 * (i + t - kTaps / 2 + 1) + ch];
                peak = std::max(peak, std::fabs(v));
            }
        }
    }
    return peak > 0 ? 20 * std::log10(peak) : -200;
}

StereoSamples HighPass(const StereoSamples& stereo, int rate, double hz) {
    double k = std::tan(dsp::kPi * hz / rate), q = std::sqrt(0.5);
    double a0 = 1 + k / q + k * k;
    Biquad proto;
    proto.b0 = 1 / a0, proto.b1 = -2 / a0, proto.b2 = 1 / a0;
    proto.a1 = 2 * (k * k - 1) / a0;
    proto.a2 = (1 - k / q + k * k) / a0;
    StereoSamples out(stereo.size());
    Biquad f[2] = {proto, proto};
    for (size_t i = 0; i < stereo.size(); ++i) out[i] = static_cast<float>(f[i % 2].Run(stereo[i]));
    return out;
}

}  // namespace tempolane::content

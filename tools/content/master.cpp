/*
 * Brings a mix to a target loudness while holding its peaks down. Master scales an untouched copy,
 * limits it, measures the result and corrects both gain and ceiling for the next round. Limit
 * works out a gain per frame in three passes: the gain needed, its minimum over the frames ahead,
 * and a smoothed version applied to both channels alike.
 */
#include "master.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace tempolane::content {

namespace {

float DbToGain(double db) {
    return static_cast<float>(std::pow(10.0, db / 20));
}

void Scale(const StereoSamples& in, float gain, StereoSamples& out) {
    out.resize(in.size());
    for (size_t i = 0; i < in.size(); ++i) out[i] = in[i] * gain;
}

}  // namespace

void Limit(StereoSamples& mix, int rate, float ceiling, double releaseSeconds) {
    const size_t frames = mix.size() / 2;
    const size_t ahead = static_cast<size_t>(0.002 * rate);
    std::vector<float> need(frames);
    for (size_t i = 0; i < frames; ++i) {
        float peak = std::max(std::fabs(mix[2 * i]), std::fabs(mix[2 * i + 1]));
        need[i] = peak > ceiling ? ceiling / peak : 1.0f;
    }
    // Lowest gain needed over the next `ahead` frames (a sliding minimum).
    std::vector<float> floor(frames);
    std::deque<size_t> window;
    // Runs backwards so the window holds frames j to j + ahead, with gains rising from back to
    // front and the lowest at the front.
    for (size_t j = frames + ahead; j-- > 0;) {
        if (j < frames) {
            while (!window.empty() && need[window.back()] >= need[j]) window.pop_back();
            window.push_back(j);
        }
        while (!window.empty() && window.front() > j + ahead) window.pop_front();
        if (j < frames) floor[j] = need[window.front()];
    }
    // Recover slowly, then average over the look-ahead so the gain never jumps.
    const float recover = static_cast<float>(1 - std::exp(-1.0 / (releaseSeconds * rate)));
    float g = 1;
    for (size_t i = 0; i < frames; ++i) {
        g = std::min(floor[i], g + (1 - g) * recover);
        floor[i] = g;
    }
    double sum = 0;
    for (size_t i = 0; i < frames; ++i) {
        sum += floor[i];
        if (i >= ahead) sum -= floor[i - ahead];
        // Each value averaged here comes from a window that includes frame i, so none exceeds
        // need[i] and the mean still holds the peak under the ceiling. `ahead` must be at least 1,
        // as it divides.
        float smooth = static_cast<float>(sum / std::min(i + 1, ahead));
        mix[2 * i] *= smooth;
        mix[2 * i + 1] *= smooth;
    }
}

MasterReport Master(StereoSamples& mix, int rate, double targetLufs) {
    // Every round starts from this copy, so limiting is not stacked on limiting.
    const StereoSamples dry = mix;
    double gainDb = targetLufs - IntegratedLoudness(dry, rate);
    double ceilingDb = kLimiterCeilingDb;
    MasterReport report;
    // Limiting costs loudness and oversampled peaks may still poke over: a few rounds settle both.
    for (int round = 0; round < 4; ++round) {
        Scale(dry, DbToGain(gainDb), mix);
        Limit(mix, rate, DbToGain(ceilingDb));
        report = {IntegratedLoudness(mix, rate), TruePeakDb(mix)};
        double loud = targetLufs - report.lufs, peak = report.truePeakDb - kLimiterCeilingDb;
        if (std::fabs(loud) < 0.1 && peak <= 0.05) break;
        // A reading of -16.4 for a target of -16 adds 0.4 dB; a true peak of -1.5 lowers the
        // ceiling by 0.3 dB.
        gainDb += loud;
        if (peak > 0.05) ceilingDb -= peak;
    }
    return report;
}

}  // namespace tempolane::content

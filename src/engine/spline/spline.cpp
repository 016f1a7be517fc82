#include "engine/spline/spline.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/log/log.h"

namespace engine {
namespace {

// Samples per segment of the arc-length table. With 32, a quarter circle is
// measured to within about 1e-4 of its length.
constexpr size_t kSamples = 32;
constexpr float kSamePoint = 1e-6f;

bool IsFinite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Centripetal knot spacing: the square root of the chord.
float KnotStep(const Vec3& a, const Vec3& b) {
    return std::max(std::sqrt(glm::length(b - a)), 1e-6f);
}

}  // namespace

Spline::Spline(std::vector<Vec3> points, bool closed) : closed_(closed) {
    SetPoints(std::move(points));
}

bool Spline::Accept(const Vec3& point) const {
    if (!IsFinite(point)) {
        Log::Warning("Spline: a control point is not a finite number; it is left out");
        return false;
    }
    return points_.empty() || glm::length(point - points_.back()) > kSamePoint;
}

void Spline::SetPoints(std::vector<Vec3> points) {
    points_.clear();
    points_.reserve(points.size());
    for (const Vec3& p : points)
        if (Accept(p)) points_.push_back(p);
    RebuildFrom(0);
}

void Spline::AddPoint(const Vec3& point) {
    if (!Accept(point)) return;
    points_.push_back(point);
    // On an open spline the new point changes only the segment before the last
    // one (its mirrored end neighbour becomes real) and adds the last.
    size_t n = points_.size();
    RebuildFrom(closed_ || n < 3 ? 0 : n - 3);
}

void Spline::SetClosed(bool closed) {
    if (closed_ == closed) return;
    closed_ = closed;
    RebuildFrom(0);
}

size_t Spline::segmentCount() const {
    size_t n = points_.size();
    // A closed loop ends where it starts: a last point on top of the first adds nothing.
    if (closed_ && n > 2 && glm::length(points_.back() - points_.front()) <= kSamePoint) --n;
    if (n < 2) return 0;
    return closed_ ? n : n - 1;
}

Vec3 Spline::Point(long index) const {
    long n = static_cast<long>(points_.size());
    if (closed_) {
        long unique = static_cast<long>(segmentCount());
        return points_[static_cast<size_t>(((index % unique) + unique) % unique)];
    }
    if (index < 0) return 2.0f * points_[0] - points_[1];
    if (index >= n) return 2.0f * points_[n - 1] - points_[n - 2];
    return points_[static_cast<size_t>(index)];
}

// Barry and Goldman's pyramid, with its derivative by the product rule.
void Spline::Evaluate(size_t segment, float u, Vec3* position, Vec3* derivative) const {
    long i = static_cast<long>(segment);
    Vec3 p0 = Point(i - 1), p1 = Point(i), p2 = Point(i + 1), p3 = Point(i + 2);
    float t0 = 0.0f;
    float t1 = t0 + KnotStep(p0, p1);
    float t2 = t1 + KnotStep(p1, p2);
    float t3 = t2 + KnotStep(p2, p3);
    float t = t1 + (t2 - t1) * u;

    Vec3 a1 = ((t1 - t) * p0 + (t - t0) * p1) / (t1 - t0);
    Vec3 a2 = ((t2 - t) * p1 + (t - t1) * p2) / (t2 - t1);
    Vec3 a3 = ((t3 - t) * p2 + (t - t2) * p3) / (t3 - t2);
    Vec3 b1 = ((t2 - t) * a1 + (t - t0) * a2) / (t2 - t0);
    Vec3 b2 = ((t3 - t) * a2 + (t - t1) * a3) / (t3 - t1);
    if (position) *position = ((t2 - t) * b1 + (t - t1) * b2) / (t2 - t1);
    if (!derivative) return;

    Vec3 da1 = (p1 - p0) / (t1 - t0);
    Vec3 da2 = (p2 - p1) / (t2 - t1);
    Vec3 da3 = (p3 - p2) / (t3 - t2);
    Vec3 db1 = (a2 - a1 + (t2 - t) * da1 + (t - t0) * da2) / (t2 - t0);
    Vec3 db2 = (a3 - a2 + (t3 - t) * da2 + (t - t1) * da3) / (t3 - t1);
    *derivative = (b2 - b1 + (t2 - t) * db1 + (t - t1) * db2) / (t2 - t1);
}

void Spline::RebuildFrom(size_t segment) {
    size_t segments = segmentCount();
    if (segments == 0) {
        table_.clear();
        return;
    }
    segment = std::min(segment, segments - 1);
    table_.resize(segment * kSamples + 1);
    if (segment == 0) table_[0] = 0.0f;
    for (size_t s = segment; s < segments; ++s) {
        Vec3 previous;
        Evaluate(s, 0.0f, &previous, nullptr);
        for (size_t k = 1; k <= kSamples; ++k) {
            Vec3 next;
            Evaluate(s, static_cast<float>(k) / kSamples, &next, nullptr);
            table_.push_back(table_.back() + glm::length(next - previous));
            previous = next;
        }
    }
}

float Spline::Normalize(float distance) const {
    float total = length();
    if (std::isnan(distance) || total <= 0.0f) return 0.0f;
    if (!closed_) return std::clamp(distance, 0.0f, total);
    if (std::isinf(distance)) return 0.0f;
    float wrapped = std::fmod(distance, total);
    if (wrapped < 0.0f) wrapped += total;
    return wrapped >= total ? 0.0f : wrapped;
}

Spline::Location Spline::Locate(float distance) const {
    float d = Normalize(distance);
    // The sample interval that holds d; within it the table is read as linear.
    auto it = std::upper_bound(table_.begin(), table_.end(), d);
    size_t index = static_cast<size_t>(std::max<long>(it - table_.begin() - 1, 0));
    index = std::min(index, table_.size() - 2);
    float span = table_[index + 1] - table_[index];
    float fraction = span > 0.0f ? std::clamp((d - table_[index]) / span, 0.0f, 1.0f) : 0.0f;
    size_t segment = index / kSamples;
    float t = (static_cast<float>(index % kSamples) + fraction) / kSamples;
    return {segment, t};
}

Vec3 Spline::PositionAt(float distance) const {
    if (table_.empty()) return points_.empty() ? Vec3(0.0f) : points_.front();
    Location at = Locate(distance);
    Vec3 position;
    Evaluate(at.segment, at.t, &position, nullptr);
    return position;
}

Vec3 Spline::TangentAt(float distance) const {
    if (table_.empty()) return kForward;
    Location at = Locate(distance);
    Vec3 derivative;
    Evaluate(at.segment, at.t, nullptr, &derivative);
    float speed = glm::length(derivative);
    if (speed > 1e-9f) return derivative / speed;
    // A standstill inside a segment: fall back to its chord.
    Vec3 chord = Point(static_cast<long>(at.segment) + 1) - Point(static_cast<long>(at.segment));
    return glm::normalize(chord);
}

Quat Spline::RotationAt(float distance) const {
    return LookRotation(TangentAt(distance), kUp);
}

}  // namespace engine

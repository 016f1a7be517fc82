#pragma once
// Car icons for the garage and the home screen: the car model rasterised in a
// three-quarter view from its front left, on a transparent background.

#include "canvas.h"
#include "models.h"

namespace tempolane::content {

inline constexpr int kCarIconSize = 256;

Canvas DrawCarIcon(const CarModel& car, int size = kCarIconSize);

}  // namespace tempolane::content

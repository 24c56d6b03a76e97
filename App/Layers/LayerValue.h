#pragma once

#include <QImage>
#include <string>
#include <variant>
#include <vector>

#include "Foundation/Rect.h"
#include "Layers/LayerColor.h"
#include "Layers/LayerPath.h"
#include "Layers/Transform3D.h"

namespace tesselwick {

// The value of one layer property or key path, as actions and animations carry it.
using LayerValue = std::variant<std::monostate, double, bool, Point, Size, Rect, Transform3D, LayerColor, LayerPath,
                                QImage, std::string, std::vector<LayerColor>, std::vector<double>>;

// a → b at fraction t (t may leave 0…1 under overshooting curves). Values of
// different kinds, and kinds that do not blend, take the nearer end.
LayerValue interpolateValues(const LayerValue& a, const LayerValue& b, double t);

}  // namespace tesselwick

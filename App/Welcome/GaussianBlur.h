#pragma once

class QImage;

namespace tesselwick::GaussianBlur {

// Blurs the image in place with a Gaussian of this standard deviation in
// pixels, approximated by three box passes each way; edges fade to clear.
// Converts to premultiplied ARGB32.
void apply(QImage& image, double sigma);

}  // namespace tesselwick::GaussianBlur

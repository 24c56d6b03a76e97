#pragma once

namespace tesselwick::PaintingMode {

// Whether frames are painted by QPainter alone: nothing held, no second
// thread, no pixels written by hand onto a frame. Set with
// TESSELWICK_PLAIN_PAINTING=1 when the process starts; tests may switch it.
bool plain();
void setPlain(bool plain);

}  // namespace tesselwick::PaintingMode

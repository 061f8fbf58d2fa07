#pragma once
// Whether the machine has graphics hardware to draw pages with.

namespace tarvenna::engine {

// False only when EGL lists its devices and every one of them is a
// software renderer (Mesa's llvmpipe, say): there GL is emulated on the
// processor, and compositing pages with it costs far more time and memory
// than drawing them without. True whenever it cannot tell.
bool HasGraphicsHardware();

}  // namespace tarvenna::engine

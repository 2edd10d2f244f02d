// Compiled on its own by the Layers tests, with the include roots of one part of the engine layer: whether this
// include compiles there says whether that part may use the header.
#include SNOWLANE_PROBE_HEADER

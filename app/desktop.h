#pragma once

#include "options.h"

namespace snow {

/// Runs the game in a window until it is closed (or the frame, time or script limit ends it). Returns the exit
/// code: 0 done, 1 no window could be opened or the scene could not be loaded, 2 a bad argument or script.
int RunDesktop(const Options& options);

} // namespace snow

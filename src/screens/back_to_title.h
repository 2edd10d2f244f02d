#pragma once

namespace snow {

/// The way back from the store and the settings: the back sound, the stack popped down to the title screen, then a
/// full-screen advertisement unless the player removed them.
void BackToTitleWithAd();

} // namespace snow

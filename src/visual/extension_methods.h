#pragma once

namespace snow {

class TweenBase;

/// Small helpers on engine components that the run uses in several places.
class ExtensionMethods {
public:
    ExtensionMethods() = delete;

    /// Puts the tween back at its start (its `from` value applied at once), then plays it forwards.
    static void ResetAndPlay(TweenBase& tween);
};

} // namespace snow

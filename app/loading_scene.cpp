/*
 * Limits the loading screen's scene to a fixed list of component type names and leaves its other
 * requirements at their defaults.
 */
#include "loading_scene.h"

namespace snow {

SceneRequirements LoadingSceneRequirements() {
    SceneRequirements req;
    req.onlyComponentTypes = {"Canvas",  "Image",          "Text",          "Slider",     "SpriteRenderer",
                              "Camera",  "PositionTween",  "RotationTween", "ScaleTween", "LoadingScreen",
                              "Rotator", "SpriteAnimator", "RealTime",      "Hider",      "CustomSprite"};
    return req;
}

} // namespace snow

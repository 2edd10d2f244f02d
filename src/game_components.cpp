/*
 * Tells the platform which component types the game uses and what its scene has to contain. The
 * engine's own types are registered first and the game's follow, all into the one shared registry.
 * The requirements are returned as plain data, so checking them against a scene is left to the
 * caller.
 */
#include "game_components.h"

#include "audio/particle_manager.h"
#include "audio/sound_manager.h"
#include "core/game_manager.h"
#include "menus/base_menu.h"
#include "menus/menu_manager.h"
#include "platform/engine_components.h"
#include "run/cc_cloud_paralax.h"
#include "run/main_menu_scene.h"
#include "run/meter_warning.h"
#include "run/ship_collision.h"
#include "screens/cinimatics.h"
#include "screens/rate_us_scene.h"
#include "screens/ridden_vehicle.h"
#include "screens/selection_scene.h"
#include "screens/setting_scene.h"
#include "screens/store_scene.h"
#include "screens/start_screen.h"
#include "services/ad_manager.h"
#include "services/ads_caller_manager.h"
#include "services/cloud_one_services.h"
#include "services/leaderboard_panel.h"
#include "services/native_share_script.h"
#include "visual/camera_focus.h"
#include "visual/camera_shake.h"
#include "visual/camera_zoom.h"
#include "visual/custom_sprite.h"
#include "visual/drag_hold.h"
#include "visual/hider.h"
#include "visual/loading_screen.h"
#include "visual/panel_depth_manager.h"
#include "visual/real_time.h"
#include "visual/rotator.h"
#include "visual/sprite_animator.h"
#include "visual/sprite_button.h"
#include "visual/start_position.h"
#include "visual/ui_drag_object.h"
#include "visual/ui_shaped_hitbox.h"
#include "visual/ui_text_type_writer.h"
#include "visual/tap_guard.h"

namespace snow {

void RegisterGameComponents() {
    RegisterEngineComponents();
    auto& r = ComponentRegistry::Get();
    // One line per component type. A new component class needs its own line here before a scene
    // file can name it.
    r.Register<GameManager>();
    r.Register<MenuManager>();
    // BaseMenu is registered alongside the classes derived from it: it implements every virtual it
    // inherits from IBackButtonPress, so a screen that needs no more than a state, the popup flag
    // and the default back action can use it directly.
    r.Register<BaseMenu>();
    r.Register<DummyScene>();
    r.Register<Gameplay>();
    r.Register<SoundManager>();
    r.Register<ParticleManager>();
    r.Register<Destroyer>();
    r.Register<AdsCallerManager>();
    r.Register<AdManager>();
    r.Register<StartScreen>();
    r.Register<RiddenVehicle>();
    r.Register<RateUsScene>();
    r.Register<StoreScene>();
    r.Register<SettingScene>();
    r.Register<SelectionScene>();
    r.Register<Cinimatics>();
    r.Register<CloudOneServices>();
    r.Register<LeaderboardPanel>();
    r.Register<NativeShareScript>();
    r.Register<Hider>();
    r.Register<CameraZoom>();
    r.Register<Rotator>();
    r.Register<CustomSprite>();
    r.Register<PanelDepthManager>();
    r.Register<UIShapedHitbox>();
    r.Register<UIDragObject>();
    r.Register<UITextTypeWriter>();
    r.Register<RealTime>();
    r.Register<SpriteAnimator>();
    r.Register<SpriteButton>();
    r.Register<StartPosition>();
    r.Register<CameraShake>();
    r.Register<CameraFocus>();
    r.Register<DragHold>();
    r.Register<LoadingScreen>();
    r.Register<TapGuard>();
    r.Register<MainMenuScene>();
    r.Register<ShipCollision>();
    r.Register<MeterWarning>();
    r.Register<CC_CloudParalax>();
}

SceneRequirements GameSceneRequirements() {
    SceneRequirements req;
    // MenuManager parents the screen copies it makes in Templates mode to the object with this
    // tag; in that mode its CheckRoot refuses a push or pop when there is none.
    req.tags = {"Root"};
    // The managers are not required: a scene without one gets one on first use, as their singleton base makes it.
    req.settings = {"storePageUrl"};
    return req;
}

} // namespace snow

#include "screens/store_scene.h"

#include <array>
#include <cmath>
#include <string>

#include "audio/sound_manager.h"
#include "core/preference_keys.h"
#include "platform/diagnostics/log.h"
#include "platform/engine/engine.h"
#include "platform/physics/box_trigger.h"
#include "platform/scene/scene_object.h"
#include "platform/time/tween.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_input.h"
#include "screens/back_to_title.h"
#include "visual/text_buffer.h"

namespace snow {

namespace {

/// One vehicle for sale. Boat one (number 0) has no item, no lock and no price.
struct Vehicle {
    ObjectRef StoreScene::*item;
    std::string_view lockKey;
    int32_t price;
    int32_t armour;
    /// The item's children hidden by a coin purchase, in the order they go.
    std::array<std::string_view, 2> boughtHides;
};

// Boat five costs less than boat four for the same armour: the prices are the game's, not a ladder.
constexpr std::array<Vehicle, 6> kVehicles{{
    {nullptr, {}, 0, 0, {}},
    {&StoreScene::boatTwo, pref::kBoatTwoLock, 500, 1, {"lock", "coin"}},
    {&StoreScene::boatThree, pref::kBoatThreeLock, 5000, 2, {"coin", "lock"}},
    {&StoreScene::boatFour, pref::kBoatFourLock, 50000, 3, {"lock", "coin"}},
    {&StoreScene::boatFive, pref::kBoatFiveLock, 25000, 3, {"lock", "coin"}},
    {&StoreScene::boatSix, pref::kBoatSixLock, 150000, 4, {"lock", "coin"}},
}};

constexpr size_t kUnlockAllMark = 6;
constexpr size_t kRemoveAdsMark = 7;

void HideChild(const ObjectRef& item, std::string_view child) {
    if (SceneObject* o = item.Get()) {
        if (SceneObject* c = o->FindChild(child)) {
            c->SetActive(false);
        }
    }
}

} // namespace

void StoreScene::reflect(Reflector& r) {
    BaseMenu::reflect(r);
    r.field("buttonArrow", buttonArrow);
    r.field("gridMovement", gridMovement);
    r.field("isMove", isMove);
    r.field("tick", tick);
    r.field("snowFlake", snowFlake);
    r.field("boatTwo", boatTwo);
    r.field("boatThree", boatThree);
    r.field("boatFour", boatFour);
    r.field("boatFive", boatFive);
    r.field("boatSix", boatSix);
    r.field("totalCoin", totalCoin);
    r.field("dragging", m_dragging);
    r.handler("OnBoatOneClick", &StoreScene::OnBoatOneClick);
    r.handler("OnBoatTwoClick", &StoreScene::OnBoatTwoClick);
    r.handler("OnBoatThreeClick", &StoreScene::OnBoatThreeClick);
    r.handler("OnBoatFourClick", &StoreScene::OnBoatFourClick);
    r.handler("OnBoatFiveClick", &StoreScene::OnBoatFiveClick);
    r.handler("OnBoatSixClick", &StoreScene::OnBoatSixClick);
    r.handler("OnBoatSelected", &StoreScene::OnBoatSelected);
    r.handler("OnArrowButtonPress", &StoreScene::OnArrowButtonPress);
    r.handler("BackButtonPress", &StoreScene::BackButtonPress);
    r.handler("UnlockAll", &StoreScene::UnlockAll);
    r.handler("RemoveAds", &StoreScene::RemoveAds);
    r.handler("UpdateStoreUI", &StoreScene::UpdateStoreUI);
}

void StoreScene::OnFirstFrame() {
    isMove = true;
    PlayEffect(&SoundManager::purchasingClick);
    ShowBalance();
    Prefs::SetInt(pref::kLifeHit, 3);
    Prefs::SaveSoon(); // nothing the player was told of: the store's first frame does not wait on the disk
    for (size_t i = 1; i < kVehicles.size(); ++i) {
        if (Prefs::GetInt(kVehicles[i].lockKey) == 1) {
            HideChild(this->*kVehicles[i].item, "lock");
        }
    }
    UpdateStoreUI();
}

void StoreScene::OnFrame() {
    ShowBalance();
    FollowDrag();
}

void StoreScene::FollowDrag() {
    SceneObject* grid = gridMovement.Get();
    auto* slide = grid ? grid->GetComponent<PositionTween>() : nullptr;
    if (!slide) {
        return;
    }
    const BoxTrigger* held = Engine::Get().GetUi().HeldCollider();
    const bool holding = held && &held->Object() == grid;
    if (holding && slide->IsPlaying()) {
        // Stopped before the tweens move this frame, so the finger takes the grid where it was drawn.
        slide->Seek(slide->Progress());
    }
    const float span = slide->to.x - slide->from.x;
    const float eased = span != 0.0f ? (grid->LocalPosition().x - slide->from.x) / span : 0.0f;
    // A tap on a card holds the grid too, without moving it: the slide and the arrow stay as they are.
    const bool moved = std::abs(eased - EvaluateCurve(slide->curve, slide->Progress())) * std::abs(span) > 0.01f;
    if (!holding && m_dragging && moved) {
        slide->Seek(ProgressReaching(slide->curve, eased));
        // The next press slides to the end farther away, and the arrow turns to point there.
        isMove = eased < 0.5f;
        if (auto* arrow = buttonArrow ? buttonArrow->GetComponent<RotationTween>() : nullptr) {
            arrow->Play(!isMove);
        }
    }
    m_dragging = holding;
}

void StoreScene::ShowBalance() {
    Text* text = totalCoin.Get();
    if (!text) {
        return;
    }
    // Every frame: through a stack buffer, so that an unchanged balance costs no allocation. Grouped as the prices
    // are, so that "5,000" and the balance read alike.
    text->SetText(TextBuffer().AddGrouped(Prefs::GetInt(pref::kCoins)).View());
}

void StoreScene::OnBoatOneClick() { Choose(0); }
void StoreScene::OnBoatTwoClick() { Choose(1); }
void StoreScene::OnBoatThreeClick() { Choose(2); }
void StoreScene::OnBoatFourClick() { Choose(3); }
void StoreScene::OnBoatFiveClick() { Choose(4); }
void StoreScene::OnBoatSixClick() { Choose(5); }

void StoreScene::Choose(int32_t num) {
    const Vehicle& v = kVehicles[static_cast<size_t>(num)];
    Highlight(static_cast<size_t>(num));
    if (v.item) {
        const int32_t coins = Prefs::GetInt(pref::kCoins);
        const int32_t lock = Prefs::GetInt(v.lockKey);
        if (coins < v.price && lock != 1) {
            return;
        }
        if (lock == 0) {
            Prefs::SetInt(pref::kCoins, coins - v.price);
            Prefs::Save();
            Prefs::SetInt(v.lockKey, 1);
            for (std::string_view child : v.boughtHides) {
                HideChild(this->*v.item, child);
            }
        }
    }
    ShowTick(num);
    PlayEffect(&SoundManager::boatunlock);
    Prefs::SetInt(pref::kLifeHit, 3);
    Prefs::SetInt(pref::kArmour, v.armour);
    Prefs::SetInt(pref::kBoatNum, num);
    Prefs::Save();
    UpdateStoreUI();
}

void StoreScene::OnBoatSelected(int32_t num) {
    Prefs::SetInt(pref::kBoatNum, num);
    Prefs::Save();
    ShowTick(num);
    PlayEffect(&SoundManager::boatunlock);
}

void StoreScene::ShowTick(int32_t num) {
    for (const ObjectRef& t : tick) {
        SetActive(t, false);
    }
    if (num < 0 || static_cast<size_t>(num) >= tick.size()) {
        Log::Error("StoreScene: no tick for vehicle " + std::to_string(num) + " (the scene has " +
                   std::to_string(tick.size()) + ")");
        return;
    }
    SetActive(tick[static_cast<size_t>(num)], true);
}

void StoreScene::Highlight(size_t mark) {
    if (mark >= snowFlake.size()) {
        Log::Error("StoreScene: no highlight mark " + std::to_string(mark) + " (the scene has " +
                   std::to_string(snowFlake.size()) + ")");
        return;
    }
    ActiveSnowSprite(snowFlake[mark].Get());
}

void StoreScene::ActiveSnowSprite(Image* activeImg) {
    for (const Ref<Image>& mark : snowFlake) {
        if (Image* image = mark.Get()) {
            image->color.a = 0.0f;
        }
    }
    if (activeImg) {
        activeImg->color = {1.0f, 1.0f, 1.0f, 1.0f};
    }
}

void StoreScene::OnArrowButtonPress() {
    PlayEffect(&SoundManager::lockedButtonClick);
    auto* grid = gridMovement ? gridMovement->GetComponent<PositionTween>() : nullptr;
    auto* arrow = buttonArrow ? buttonArrow->GetComponent<RotationTween>() : nullptr;
    if (grid) {
        grid->Play(isMove);
    }
    if (arrow) {
        arrow->Play(isMove);
    }
    isMove = !isMove;
}

void StoreScene::BackButtonPress() { BackToTitleWithAd(); }

void StoreScene::UnlockAll() {
    for (size_t i = 1; i < kVehicles.size(); ++i) {
        Prefs::SetInt(kVehicles[i].lockKey, 1);
    }
    Prefs::SetInt(pref::kUnlockAll, 1);
    // Saved at once: a player who unlocks everything and quits must keep the unlock.
    Prefs::Save();
    HideOnEveryItem("lock");
    HideOnEveryItem("coin");
    Highlight(kUnlockAllMark);
    UpdateStoreUI();
}

void StoreScene::RemoveAds() {
    Prefs::SetInt(pref::kRemoveAd, 1);
    Prefs::Save();
    UpdateStoreUI();
    Highlight(kRemoveAdsMark);
}

void StoreScene::UpdateStoreUI() {
    for (size_t i = 1; i < kVehicles.size(); ++i) {
        if (Prefs::GetInt(kVehicles[i].lockKey) == 1) {
            HideChild(this->*kVehicles[i].item, "lock");
            HideChild(this->*kVehicles[i].item, "coin");
        }
    }
    if (Prefs::GetInt(pref::kUnlockAll) == 1) {
        HideOnEveryItem("lock");
        HideOnEveryItem("coin");
    }
}

void StoreScene::HideOnEveryItem(std::string_view child) {
    for (size_t i = 1; i < kVehicles.size(); ++i) {
        HideChild(this->*kVehicles[i].item, child);
    }
}

} // namespace snow

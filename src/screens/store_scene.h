#pragma once

#include <string_view>
#include <vector>

#include "menus/base_menu.h"
#include "platform/scene/ref.h"

namespace snow {

class Image;
class Text;

/// The store: six vehicles, the first free and the others bought once with coins, plus unlock-all and
/// remove-ads. Choosing an unlocked vehicle writes its number, its armour and three lives for the next run.
/// A refused purchase only moves the highlight. Escape does nothing here; only the back button leaves.
class StoreScene final : public BaseMenu {
    SNOW_COMPONENT(StoreScene)
public:
    void reflect(Reflector& r) override;
    void OnFirstFrame() override;
    /// Shows the balance as it is now, and replaces the base menu's back key with nothing.
    void OnFrame() override;

    void OnBoatOneClick();
    void OnBoatTwoClick();
    void OnBoatThreeClick();
    void OnBoatFourClick();
    void OnBoatFiveClick();
    void OnBoatSixClick();
    /// Selects a vehicle by number with no lock or price test, and without writing its armour or lives.
    void OnBoatSelected(int32_t num);
    void OnArrowButtonPress();
    void BackButtonPress();
    /// Unlocks every vehicle; coins and the advertisements stay as they are.
    void UnlockAll();
    void RemoveAds();
    /// Hides the lock and price of every vehicle the stored keys say is unlocked; never shows one again.
    void UpdateStoreUI();
    /// Makes every highlight mark transparent, then `activeImg` opaque white.
    void ActiveSnowSprite(Image* activeImg);

    ObjectRef buttonArrow;
    ObjectRef gridMovement;
    /// Direction of the next arrow press: true plays forwards.
    bool isMove = false;
    /// Selection marks by vehicle number 0..5.
    std::vector<ObjectRef> tick;
    /// Highlight marks: 0..5 the vehicles, 6 unlock-all, 7 remove-ads.
    std::vector<Ref<Image>> snowFlake;
    ObjectRef boatTwo;
    ObjectRef boatThree;
    ObjectRef boatFour;
    ObjectRef boatFive;
    ObjectRef boatSix;
    Ref<Text> totalCoin;

private:
    /// Highlight, buy when needed and affordable, select: the press on vehicle `num`.
    void Choose(int32_t num);
    void Highlight(size_t mark);
    void ShowTick(int32_t num);
    /// The "lock" or "coin" child of every item of boats two to six hidden, in vehicle order.
    void HideOnEveryItem(std::string_view child);
    void ShowBalance();
    /// The grid has one place, whether the arrow's slide or a finger moved it: a finger takes it where it is
    /// (stopping a slide), and once let go the slide and the arrow go on from there.
    void FollowDrag();

    bool m_dragging = false;
};

} // namespace snow

#pragma once

#include <cstdint>
#include <vector>

#include "menus/base_menu.h"
#include "platform/scene/asset_table.h"
#include "platform/scene/ref.h"

namespace snow {

class PositionTween;

/// The run screen. Its first frame starts a run: it shows the chosen vehicle, dresses the level and, four seconds
/// later, starts sending hurdle waves down the three lanes. It moves the vehicle between the lanes when a lane
/// button is pressed (or a hit knocks it aside) and serves the pause and game-over panels.
class MainMenuScene final : public BaseMenu {
    SNOW_COMPONENT(MainMenuScene)
public:
    static constexpr float kPressLaneChange = 0.2f;
    static constexpr float kKnockLaneChange = 0.8f;
    static constexpr float kLanePictureTime = 0.35f;
    static constexpr float kHurdleTravelTime = 2.4f;
    static constexpr float kWaveOneDelay = 2.5f;
    static constexpr float kWaveTwoDelay = 3.5f;
    static constexpr int32_t kWaveOneCount = 37;
    static constexpr float kWaveTwoCloudSpeed = 7.0f;
    /// Only the first 19 entries of the kind sequence are used; then it starts again.
    static constexpr int32_t kKindCycle = 19;

    MainMenuScene();
    void reflect(Reflector& r) override;
    /// The start of a run.
    void OnFirstFrame() override;
    /// Back during a run pauses it, and back on the pause panel resumes: a run is left only through the panels'
    /// own buttons, never thrown away by a stray Escape.
    void OnBackBtnPress() override;

    void StartTheGame();
    void OnLeftPress();
    void OnRightPress();
    void Leftback();
    void Rightback();
    void OnPasueMenu();
    void OnResumeButtonPress();
    void OnRestartButtonPress();
    void OnExitButtonPress();
    void OnGameOverBackButtonPress();
    void OnGameOverPlayButtonPress();
    /// Asks the player for a rating (the rate-us popup) as soon as no full-screen advertisement covers the game.
    void AskForRating();
    void OnFrame() override;
    /// While a run is on show, notices take their compact place under the banner strip.
    void OnEnable() override;
    void OnDisable() override;
    void GenerateWaveOneHurdle();
    void GenerateWaveTwoHurdle();
    void LevelCreation();
    void OnSelectSki();

    [[nodiscard]] int32_t TotalHurdle() const { return totalHurdle; }
    [[nodiscard]] int32_t RandHurdle() const { return randHurdle; }
    [[nodiscard]] const std::vector<int32_t>& RandOne() const { return randOne; }

    std::vector<ObjectRef> player;
    int32_t Num = 0;
    ObjectRef buttonLeft;
    ObjectRef buttonRight;
    ObjectRef backOne;
    ObjectRef backTwo;
    ObjectRef backThree;
    ObjectRef frontOne;
    ObjectRef frontTwo;
    ObjectRef frontThree;
    std::vector<ObjectRef> hurdles;
    std::vector<ObjectRef> hurdlesOne;
    int32_t hurdleCounter = 0;
    float hurdleSpeed = kHurdleTravelTime;

private:
    void AskForRatingIfClear();

    int32_t totalHurdle = 0;
    bool m_ratingWaits = false;
    int32_t randHurdle = 0;

public:
    int32_t playerSelected = 0;
    ObjectRef present;

private:
    std::vector<int32_t> randOne;

public:
    ObjectRef pauseMenu;
    ObjectRef cloudParalaxScript;
    ObjectRef guideText;
    ObjectRef bg_back;
    std::vector<Sprite> bg_backSprite;
    ObjectRef bg2;
    std::vector<Sprite> bg2_Sprite;
    ObjectRef bg1;
    std::vector<Sprite> bg1_Sprite;
    ObjectRef propsTop_Bg2;
    ObjectRef propsBottom_Bg2;
    ObjectRef propsTop_Bg1;
    ObjectRef propsBottom_Bg1;
    std::vector<Sprite> sprite2_propsTop_Bg2;
    Sprite defaultsprite;
    /// The banking pictures shown between a lane press and its restore, one per vehicle number.
    std::vector<Sprite> leftmove;
    std::vector<Sprite> Rightmove;

private:
    [[nodiscard]] SceneObject* SelectedVehicle() const;
    /// The vehicle has been wrecked or the game-over panel is up: nothing is left to pause.
    [[nodiscard]] bool RunOver() const;
    [[nodiscard]] PositionTween* LaneTween(int index) const;
    [[nodiscard]] static float LaneChangeDuration();
    void SetLanePicture(const std::vector<Sprite>& pictures);
    void SetLaneButtons(bool left, bool right);
    [[nodiscard]] SceneObject* Back(int lane) const;
    [[nodiscard]] SceneObject* Front(int lane) const;
    /// Picks the kind of this wave and its lane pattern, and counts the wave.
    int32_t ChooseKindAndPattern();
    void SendDownLane(SceneObject* object, int lane);
    void SendPresent(int lane);
};

} // namespace snow

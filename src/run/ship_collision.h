#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/scene/asset_table.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace snow {

class MainMenuScene;
class Slider;
class Text;

/// The player behaviour on the vehicle. Contacts refill the happiness meter (fuel) or cost armour, then lives; a
/// knocking hurdle throws the vehicle into another lane and makes it blink while it cannot be hit. It drains the
/// meter, counts distance and coins, and when the lives or the meter run out it wrecks the vehicle and, 1.5 s
/// later, shows the game-over panel.
class ShipCollision final : public Behaviour {
    SNOW_COMPONENT(ShipCollision)
public:
    static constexpr float kDistanceTick = 10.0f;
    static constexpr int32_t kCoinsPerTick = 10;
    static constexpr float kMeterDelay = 2.0f;
    static constexpr float kGameOverDelay = 1.5f;
    static constexpr float kBlinkWait = 0.25f;
    static constexpr float kBlinkFade = 0.3f;
    static constexpr float kKnockTilt = 10.0f;

    void reflect(Reflector& r) override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnContact(BoxTrigger& other) override;

    void StartDecreasingHappiness();
    void DistanceCounter();
    /// The per-frame update: the coin count, then the meter step.
    void UpdateUI();
    void SetHappinessValue();
    void ResetHappinessValue();
    /// The death sequence; it runs once per run, whichever cause comes first.
    void Dead();
    void GameOver();
    void OnTapPress();
    /// The blink after a knock-aside: six fades of the vehicle picture, `waitTime` apart.
    TimedSequence WaitAlpha(float waitTime);

    [[nodiscard]] bool GameStarted() const { return _gameStarted; }
    [[nodiscard]] bool MeterEmptied() const { return _dead; }
    [[nodiscard]] bool Wrecked() const { return m_wrecked; }

    Ref<Text> lifeCount;
    std::vector<ObjectRef> lifeHeart;
    std::vector<ObjectRef> armorBar;
    ObjectRef shieldUI;
    int32_t distanceCount = 0;
    ObjectRef GameOverPopUp;
    Ref<Text> score;
    ObjectRef boat;
    Ref<Text> quotes;
    ObjectRef effect;
    Ref<Text> coinCount;
    int32_t armour = 0;
    Sprite deadSprite;
    Ref<MainMenuScene> mainMenuScript;
    ObjectRef CCloudParalax;

private:
    float _happinessDecreasePerSecond = 5.0f;
    bool _gameStarted = false;
    bool _dead = false;

public:
    Ref<Slider> happinessSlider;
    /// Beyond the panel's own texts: the best distance after this run, and the sign that this run set it. Either
    /// may be left out of the scene.
    Ref<Text> bestScore;
    ObjectRef newBest;
    /// Why the run ended, as the panel says it: the meter ran dry, or the last life went.
    Ref<Text> cause;
    static constexpr std::string_view kOutOfFuel = "Out of fuel";
    static constexpr std::string_view kWrecked = "Wrecked";

private:
    void CopyEffect() const;
    void KnockAside();
    /// Set when the death sequence has run in this run.
    bool m_wrecked = false;
    /// What ended the run, fixed by the death sequence's first run.
    bool m_outOfFuel = false;
};

} // namespace snow

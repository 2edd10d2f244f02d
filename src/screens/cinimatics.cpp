#include "screens/cinimatics.h"

#include <array>

#include "audio/sound_manager.h"
#include "menus/menu_manager.h"
#include "platform/engine/engine.h"
#include "platform/scene/scene_object.h"
#include "platform/time/tween.h"

namespace snow {

namespace {

void Slide(const ObjectRef& ref, bool forward) {
    if (SceneObject* o = ref.Get()) {
        if (auto* tween = o->GetComponent<PositionTween>()) {
            tween->Play(forward);
        }
    }
}

void PlayClip(AudioClip clip) {
    if (SoundManager* sound = SoundManager::Instance()) {
        sound->PlayOneShots(clip);
    }
}

AudioClip IceRock() {
    SoundManager* sound = SoundManager::Instance();
    return sound ? sound->iceRock : AudioClip{};
}

/// One of the first three fuel sounds, drawn afresh each time.
AudioClip RandomFuelSound() {
    const int32_t index = Random::Range(0, 3);
    SoundManager* sound = SoundManager::Instance();
    if (!sound || static_cast<size_t>(index) >= sound->fuelSound.size()) {
        return AudioClip{};
    }
    return sound->fuelSound[static_cast<size_t>(index)];
}

} // namespace

void Cinimatics::reflect(Reflector& r) {
    BaseMenu::reflect(r);
    r.field("then", then);
    r.field("pannelOne", pannelOne);
    r.field("pannelTwo", pannelTwo);
    r.field("now", now);
    r.field("pannelThree", pannelThree);
    r.field("pannelFour", pannelFour);
    r.field("text", text);
    r.field("textTwo", textTwo);
    r.field("car", car);
    r.field("skipButton", skipButton);
    r.handler("MoveToGamePlay", &Cinimatics::MoveToGamePlay);
}

void Cinimatics::OnFirstFrame() {
    if (SoundManager* sound = SoundManager::Instance()) {
        sound->StopBg();
        sound->PlayBackGround(2);
    }
    StartSequence(CinimaticsBegan(kOpeningWait));
}

void Cinimatics::OnFrame() {}

TimedSequence Cinimatics::CinimaticsBegan(float waitTime) {
    co_await WaitSeconds{waitTime};

    // "Then": the old days slide in from the left.
    SetActive(text, false);
    Slide(then, true);
    PlayClip(IceRock());
    co_await WaitSeconds{1.5f};

    Slide(pannelOne, true);
    PlayClip(RandomFuelSound());
    co_await WaitSeconds{1.5f};

    // From here on the story can no longer be skipped.
    SetActive(skipButton, false);
    Slide(pannelTwo, true);
    PlayClip(RandomFuelSound());
    co_await WaitSeconds{2.5f};

    // "Now": the second page slides over the first.
    Slide(now, true);
    PlayClip(IceRock());
    co_await WaitSeconds{1.5f};

    Slide(pannelThree, true);
    PlayClip(RandomFuelSound());
    co_await WaitSeconds{1.5f};

    Slide(pannelFour, true);
    PlayClip(RandomFuelSound());
    co_await WaitSeconds{3.5f};

    // Both pages leave together.
    for (const ObjectRef* panel : std::array{&then, &pannelOne, &pannelTwo, &now, &pannelThree, &pannelFour}) {
        Slide(*panel, false);
    }
    co_await WaitSeconds{2.5f};

    SetActive(textTwo, true);
    co_await WaitSeconds{2.5f};

    Slide(car, true);
    co_await WaitSeconds{3.5f};

    // Pushing the run hides this screen, which ends the sequence with it: nothing may follow.
    MoveToGamePlay();
}

void Cinimatics::MoveToGamePlay() {
    if (MenuManager* menus = MenuManager::Instance()) {
        menus->PushMenu(GameState::MainMenuScene);
    }
}

} // namespace snow

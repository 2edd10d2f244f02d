/*
 * Drives the store screen with pointer events and checks where its grid comes to rest, alone and
 * together with the arrow button's slide. Drags and slides move the same local x, between 0 and
 * -690, so a test can drag, give the arrow time to turn, press it and follow the slide frame by
 * frame. The fixture opens the store for each test, and its helpers run a frame after every event,
 * so a position read next already shows the effect.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "platform/ui/ui.h"
#include "platform/ui/ui_input.h"
#include "screens/screen_session.h"

namespace snow::test {
namespace {

const std::string kGrid = "Root/StoreScreen/Grid";

class StoreDrag : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(s.Start());
        MenuManager::Instance()->PushMenu(GameState::StoreScene);
        s.Session().RunFrames(2);
        // The helpers dereference what Find returns, so a test body must not start before the grid
        // is there.
        ASSERT_TRUE(s.IsShown(kGrid));
    }
    void Pointer(PointerEvent::Type type, Vec2 at) {
        s.GetEngine().GetInput().PushPointer({type, at});
        s.Session().RunFrames(1);
    }
    float GridX() { return s.Find(kGrid)->LocalPosition().x; }
    float ArrowAngle() { return s.Find("Root/StoreScreen/ArrowButton")->LocalEuler().z; }
    void PressArrow() {
        ASSERT_TRUE(s.Session().Call("StoreScene", "OnArrowButtonPress", "", false));
    }
    /// Drags the grid sideways by `dx` from a card and lets go.
    void DragBy(float dx) {
        // Taken once, before the press: the card travels with the grid, and a point read again
        // midway would add that travel to `dx`.
        const Vec2 card = s.GetEngine().GetUi().ScreenPointOf(*s.Find(kGrid + "/Boat2"));
        Pointer(PointerEvent::Type::Down, card);
        Pointer(PointerEvent::Type::Move, {card.x + dx / 2, card.y});
        Pointer(PointerEvent::Type::Move, {card.x + dx, card.y});
        Pointer(PointerEvent::Type::Up, {card.x + dx, card.y});
    }
    /// The grid's places over the next frames; each may differ from the one before by at most `step`.
    void ExpectSlidesWithoutAJump(float from, float to, float step) {
        // Each place is checked against the one before it for jumps and against both ends for
        // overshoot; min and max let the slide run either way.
        float last = from;
        // The slide has to finish within these 40 frames, as the check after the loop wants the
        // grid at `to`.
        for (int frame = 0; frame < 40; ++frame) {
            s.Session().RunFrames(1);
            const float x = GridX();
            EXPECT_LE(std::abs(x - last), step) << "frame " << frame << ": from " << last << " to " << x;
            EXPECT_LE(std::min(from, to) - 0.01f, x) << "frame " << frame;
            EXPECT_GE(std::max(from, to) + 0.01f, x) << "frame " << frame;
            last = x;
        }
        EXPECT_NEAR(GridX(), to, 0.01f);
    }

    ScreenSession s;
};

// The grid follows the finger sideways from where it took hold.
TEST_F(StoreDrag, TheGridFollowsTheFinger) {
    const Vec2 card = s.GetEngine().GetUi().ScreenPointOf(*s.Find(kGrid + "/Boat2"));
    const float y = s.Find(kGrid)->LocalPosition().y;
    const size_t mark = s.Mark();
    Pointer(PointerEvent::Type::Down, card);
    EXPECT_EQ(GridX(), 0.0f) << "no jump when it takes hold";
    Pointer(PointerEvent::Type::Move, {card.x - 150, card.y + 80});
    EXPECT_FLOAT_EQ(GridX(), -150.0f);
    EXPECT_EQ(s.Find(kGrid)->LocalPosition().y, y) << "sideways only";
    Pointer(PointerEvent::Type::Up, {card.x - 150, card.y + 80});
    EXPECT_FLOAT_EQ(GridX(), -150.0f) << "left where it was let go";
    EXPECT_TRUE(s.Since(mark, "\"ev\":\"click\"").empty()) << "a drag over a card does not press it";
}

// One hold goes past both ends: 300 to the right leaves the grid at 0, and 1200 to the left stops
// it at -690.
TEST_F(StoreDrag, StaysWithinTheTwoEndsTheArrowSlidesTo) {
    const Vec2 card = s.GetEngine().GetUi().ScreenPointOf(*s.Find(kGrid + "/Boat2"));
    Pointer(PointerEvent::Type::Down, card);
    Pointer(PointerEvent::Type::Move, {card.x + 300, card.y});
    EXPECT_EQ(GridX(), 0.0f);
    Pointer(PointerEvent::Type::Move, {card.x - 1200, card.y});
    EXPECT_EQ(GridX(), -690.0f);
    Pointer(PointerEvent::Type::Up, {card.x - 1200, card.y});
}

// The finger lifts 4 away from where it pressed, and that still has to count as a tap: one click
// and no movement of the grid.
TEST_F(StoreDrag, ATapOnACardStillPressesIt) {
    const size_t mark = s.Mark();
    const Vec2 card = s.GetEngine().GetUi().ScreenPointOf(*s.Find(kGrid + "/Boat1"));
    Pointer(PointerEvent::Type::Down, card);
    Pointer(PointerEvent::Type::Up, {card.x + 4, card.y});
    EXPECT_EQ(s.Since(mark, "\"ev\":\"click\"").size(), 1u);
    EXPECT_EQ(GridX(), 0.0f);
}

// A slide of 690 over 0.45 s eases in and out: about 50 a frame at its fastest.
constexpr float kSlideStep = 60.0f;

// After a drag to the far end the arrow points back and slides the grid from there.
TEST_F(StoreDrag, AtTheFarEndTheArrowSlidesFromThere) {
    DragBy(-900);
    ASSERT_FLOAT_EQ(GridX(), -690.0f);
    // The arrow takes time to turn, so its angle is read after a wait.
    s.Session().RunSeconds(0.6);
    EXPECT_NEAR(ArrowAngle(), 180.0f, 0.01f) << "it points the way the grid can go";
    PressArrow();
    ExpectSlidesWithoutAJump(-690.0f, 0.0f, kSlideStep);
    s.Session().RunSeconds(0.6);
    EXPECT_NEAR(ArrowAngle(), 0.0f, 0.01f);
}

// One drag stops short of the middle of the range, -345, and one goes past it: from -200 the arrow
// slides on to -690, from -500 it has turned round and slides back to 0.
TEST_F(StoreDrag, AfterADragPartWayTheArrowSlidesOnFromWhereTheGridIs) {
    struct Case {
        float drag;
        float to;
        float arrow;
    };
    for (const Case c : {Case{-200, -690, 0}, Case{-500, 0, 180}}) {
        DragBy(c.drag);
        ASSERT_FLOAT_EQ(GridX(), c.drag);
        s.Session().RunSeconds(0.6);
        EXPECT_NEAR(ArrowAngle(), c.arrow, 0.01f) << c.drag;
        PressArrow();
        ExpectSlidesWithoutAJump(c.drag, c.to, kSlideStep);
        // Back to the start for the next case.
        if (c.to != 0.0f) {
            // The first case ends at -690 and needs a second press to come home; the other already
            // ends at 0.
            PressArrow();
        }
        s.Session().RunSeconds(0.6);
        ASSERT_NEAR(GridX(), 0.0f, 0.01f) << c.drag;
    }
}

TEST_F(StoreDrag, AFingerDuringTheSlideTakesTheGridWhereItIs) {
    PressArrow();
    // Part of the 0.45 s slide, so the grid is still under way. The bounds below keep it over 100
    // from either end, which leaves room for the later move of 60.
    s.Session().RunSeconds(0.2);
    const float at = GridX();
    ASSERT_LT(at, -100.0f);
    ASSERT_GT(at, -590.0f) << "in the middle of the slide";
    const Vec2 card = s.GetEngine().GetUi().ScreenPointOf(*s.Find(kGrid + "/Boat3"));
    Pointer(PointerEvent::Type::Down, card);
    EXPECT_FLOAT_EQ(GridX(), at) << "no jump when it takes hold";
    s.Session().RunFrames(10);
    EXPECT_FLOAT_EQ(GridX(), at) << "the slide stopped under the finger";
    Pointer(PointerEvent::Type::Move, {card.x + 60, card.y});
    EXPECT_FLOAT_EQ(GridX(), at + 60);
    Pointer(PointerEvent::Type::Up, {card.x + 60, card.y});
    // Long enough for the rest of the slide, so one that had merely paused would show here.
    s.Session().RunSeconds(0.6);
    EXPECT_FLOAT_EQ(GridX(), at + 60) << "left where it was let go";
}

} // namespace
} // namespace snow::test

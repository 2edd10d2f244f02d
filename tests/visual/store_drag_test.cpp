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
        ASSERT_TRUE(s.IsShown(kGrid));
    }
    void Pointer(PointerEvent::Type type, Vec2 at) {
        s.GetEngine().GetInput().PushPointer({type, at});
        s.Session().RunFrames(1);
    }
    float GridX() { return s.Find(kGrid)->LocalPosition().x; }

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

TEST_F(StoreDrag, StaysWithinTheTwoEndsTheArrowSlidesTo) {
    const Vec2 card = s.GetEngine().GetUi().ScreenPointOf(*s.Find(kGrid + "/Boat2"));
    Pointer(PointerEvent::Type::Down, card);
    Pointer(PointerEvent::Type::Move, {card.x + 300, card.y});
    EXPECT_EQ(GridX(), 0.0f);
    Pointer(PointerEvent::Type::Move, {card.x - 1200, card.y});
    EXPECT_EQ(GridX(), -690.0f);
    Pointer(PointerEvent::Type::Up, {card.x - 1200, card.y});
}

TEST_F(StoreDrag, ATapOnACardStillPressesIt) {
    const size_t mark = s.Mark();
    const Vec2 card = s.GetEngine().GetUi().ScreenPointOf(*s.Find(kGrid + "/Boat1"));
    Pointer(PointerEvent::Type::Down, card);
    Pointer(PointerEvent::Type::Up, {card.x + 4, card.y});
    EXPECT_EQ(s.Since(mark, "\"ev\":\"click\"").size(), 1u);
    EXPECT_EQ(GridX(), 0.0f);
}

} // namespace
} // namespace snow::test

// The store's arrow and grid as pictures: after a drag to the far end the screen settles as it does after the
// arrow's own slide there, and the slide back starts from the grid's place.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/ui/input.h"
#include "platform/ui/ui_input.h"
#include "support/rendered_game.h"

namespace snow::test {
namespace {

const std::string kStore = "Root/StoreScreen";

struct Settled {
    std::vector<uint32_t> arrow;
    std::vector<uint32_t> screen;
};

void OpenStore(RenderedGame& g) {
    g.Session().RunSeconds(0.5);
    ASSERT_TRUE(g.Session().Call("MenuManager", "PushMenu", "StoreScene", true));
    g.Session().RunSeconds(1.0);
}

Settled Look(RenderedGame& g) {
    g.Session().RunSeconds(1.0);
    g.Redraw();
    return {g.Region(*g.Find(kStore + "/ArrowButton")), g.Screen()};
}

size_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    size_t n = a.size() == b.size() ? 0 : a.size() + b.size();
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        n += a[i] != b[i] ? 1 : 0;
    }
    return n;
}

TEST(StoreArrowPictures, ADragToTheFarEndSettlesAsTheArrowsSlideThere) {
    RenderedGame slid;
    ASSERT_TRUE(slid.Ready());
    OpenStore(slid);
    ASSERT_TRUE(slid.Session().Call("StoreScene", "OnArrowButtonPress", "", false));
    const Settled bySlide = Look(slid);
    slid.Keep("store-arrow-slid-to-the-end");

    RenderedGame dragged;
    ASSERT_TRUE(dragged.Ready());
    OpenStore(dragged);
    Engine& e = dragged.Session().GetEngine();
    const Vec2 card = e.GetUi().ScreenPointOf(*dragged.Find(kStore + "/Grid/Boat2"));
    for (const auto& [type, dx] : std::vector<std::pair<PointerEvent::Type, float>>{
             {PointerEvent::Type::Down, 0.0f}, {PointerEvent::Type::Move, -450.0f},
             {PointerEvent::Type::Move, -900.0f}, {PointerEvent::Type::Up, -900.0f}}) {
        e.GetInput().PushPointer({type, {card.x + dx, card.y}});
        dragged.Session().RunFrames(1);
    }
    const Settled byDrag = Look(dragged);
    dragged.Keep("store-arrow-dragged-to-the-end");
    EXPECT_EQ(Differing(byDrag.arrow, bySlide.arrow), 0u) << "the arrow points back, as after the slide";
    EXPECT_LT(Differing(byDrag.screen, bySlide.screen), bySlide.screen.size() / 200)
        << "the whole screen settles the same";

    // The slide back starts where the grid is; its first frame is kept for a person to look at.
    ASSERT_TRUE(dragged.Session().Call("StoreScene", "OnArrowButtonPress", "", false));
    dragged.Session().RunFrames(1);
    dragged.Keep("store-arrow-slide-back-first-frame");
    EXPECT_LT(dragged.Find(kStore + "/Grid")->LocalPosition().x, -640.0f);
}

} // namespace
} // namespace snow::test

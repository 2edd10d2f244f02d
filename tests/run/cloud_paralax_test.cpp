#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "run/cc_cloud_paralax.h"
#include "support/case_name.h"
#include "support/headless_scene.h"

namespace snow::test {
namespace {

using snow::test::PrintTo; // the cases print by their names

// 1/64 s frames at 64 units per second make every step exactly one unit.
constexpr float kFrame = 1.0f / 64.0f;

std::string SkyScene(float speed, float x1, float x2) {
    return R"({"scene": "sky", "objects": [{"name": "Sky", "components": [
        {"type": "CC_CloudParalax", "cloudOne": "./One", "cloudTwo": "./Two", "speed": )" +
           std::to_string(speed) + R"(}], "children": [
        {"name": "One", "position": [)" +
           std::to_string(x1) + R"(, 30, 5]},
        {"name": "Two", "position": [)" +
           std::to_string(x2) + R"(, -40, 7]}]}]})";
}

struct ScrollCase {
    std::string name;
    float speed;
    float one;
    float two;
    float oneAfter;
    float twoAfter;
};

class CloudScroll : public ::testing::TestWithParam<ScrollCase> {};

// Moves both tiles and wraps them one frame at a time.
TEST_P(CloudScroll, Wraps) {
    const ScrollCase& c = GetParam();
    HeadlessScene h;
    ASSERT_TRUE(h.MustLoad(SkyScene(c.speed, c.one, c.two)));
    h.Step(1, kFrame);
    const Vec3 one = h.Find("Sky/One")->LocalPosition();
    const Vec3 two = h.Find("Sky/Two")->LocalPosition();
    EXPECT_FLOAT_EQ(one.x, c.oneAfter);
    EXPECT_FLOAT_EQ(two.x, c.twoAfter);
    // Every move keeps the tile's height and puts it in the plane.
    EXPECT_FLOAT_EQ(one.y, 30.0f);
    EXPECT_FLOAT_EQ(two.y, -40.0f);
    EXPECT_FLOAT_EQ(one.z, 0.0f);
    EXPECT_FLOAT_EQ(two.z, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    , CloudScroll,
    ::testing::Values(ScrollCase{"StandsStillAtSpeedZero", 0.0f, 0.0f, 1024.0f, 0.0f, 1024.0f},
                      ScrollCase{"SlidesBothLeft", 64.0f, 0.0f, 1024.0f, -1.0f, 1023.0f},
                      ScrollCase{"ExactlyAtTheThresholdDoesNotWrap", 64.0f, -1023.0f, 1.0f, -1024.0f, 0.0f},
                      // The first tile wraps against the second before the second moves: one step too far.
                      ScrollCase{"FirstWrapsBehindTheUnmovedSecond", 64.0f, -1023.5f, 1.0f, 1025.0f, 0.0f},
                      // The second wraps against the first as it stands after its move: exactly 1024.
                      ScrollCase{"SecondWrapsBehindTheMovedFirst", 64.0f, 0.5f, -1023.5f, -0.5f, 1023.5f}),
    [](const ::testing::TestParamInfo<ScrollCase>& p) { return p.param.name; });

TEST(CloudScrollOverTime, TheGapNeverDrifts) {
    HeadlessScene h;
    ASSERT_TRUE(h.MustLoad(SkyScene(300.0f, 0.0f, 1024.0f)));
    const float step = 300.0f / 60.0f;
    for (int frame = 0; frame < 20000; ++frame) {
        h.Step(1, 1.0f / 60.0f);
        const float gap = std::fabs(h.Find("Sky/Two")->LocalPosition().x - h.Find("Sky/One")->LocalPosition().x);
        ASSERT_GE(gap, 1024.0f - 0.01f) << "frame " << frame;
        ASSERT_LE(gap, 1024.0f + step + 0.01f) << "frame " << frame;
    }
}

TEST(CloudScrollOverTime, StandsStillWhileTimeIsStopped) {
    HeadlessScene h;
    ASSERT_TRUE(h.MustLoad(SkyScene(64.0f, 0.0f, 1024.0f)));
    h.Step(1, kFrame);
    Time::SetScale(0.0f);
    h.Step(100, kFrame);
    EXPECT_FLOAT_EQ(h.Find("Sky/One")->LocalPosition().x, -1.0f);
    EXPECT_FLOAT_EQ(h.Find("Sky/Two")->LocalPosition().x, 1023.0f);
}

} // namespace
} // namespace snow::test

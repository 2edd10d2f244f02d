#include "platform/sdl/gl_probe.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/case_name.h"
#include "support/test_dir.h"

namespace snow::test {
namespace {

using snow::test::PrintTo; // the cases print by their names

struct DeviceCase {
    const char* name;
    const char* node; ///< a file made under the fake /dev, or "" for none
    bool gpu;
};

class GpuDeviceNode : public testing::TestWithParam<DeviceCase> {};

// Is found only where a GPU could draw.
TEST_P(GpuDeviceNode, FoundOnlyWhereAGpuDraws) {
    const std::string dev = FreshTestDir(GetParam().name);
    std::filesystem::create_directories(dev + "/dri/by-path");
    if (*GetParam().node) {
        WriteFile(dev + "/" + GetParam().node, "");
    }
    EXPECT_EQ(HasGpuDeviceNode(dev), GetParam().gpu);
}

INSTANTIATE_TEST_SUITE_P(, GpuDeviceNode,
                         testing::Values(DeviceCase{"Nothing", "", false},
                                         DeviceCase{"RenderNode", "dri/renderD128", true},
                                         DeviceCase{"CardNode", "dri/card0", true},
                                         DeviceCase{"VendorNode", "nvidia0", true},
                                         DeviceCase{"UnrelatedNode", "fb0", false}),
                         CaseName{});

// Holds only for the same display and unchanged driver files.
TEST(GlCache, HoldsForSameDisplayAndDriver) {
    const std::string dir = FreshTestDir();
    const std::string driver = dir + "/driver with space_dri.so";
    WriteFile(driver, "v1");
    const std::string text = GlCacheText("x11|:1|", "Radeon RX 6600", {driver});
    ASSERT_FALSE(text.empty());

    std::string renderer;
    EXPECT_TRUE(ReadGlCache(text, "x11|:1|", renderer));
    EXPECT_EQ(renderer, "Radeon RX 6600");
    EXPECT_FALSE(ReadGlCache(text, "x11|:2|", renderer)) << "another display may have another driver";

    WriteFile(driver, "version 2");
    EXPECT_FALSE(ReadGlCache(text, "x11|:1|", renderer)) << "the driver was updated";
    std::filesystem::remove(driver);
    EXPECT_FALSE(ReadGlCache(text, "x11|:1|", renderer)) << "the driver was removed";
    EXPECT_TRUE(GlCacheText("x11|:1|", "name", {driver}).empty()) << "an unreadable file cannot vouch for anything";

    for (const char* bad : {"", "something else\nrenderer x\n", "snowlane gl probe 1\ndisplay x11|:1|\n",
                            "snowlane gl probe 1\ndisplay x11|:1|\nfile 12\nrenderer x\n",
                            "snowlane gl probe 1\ndisplay x11|:1|\nwhat is this\nrenderer x\n"}) {
        EXPECT_FALSE(ReadGlCache(bad, "x11|:1|", renderer)) << bad;
    }
}

#ifdef SNOWLANE_GAME_BINARY
/// The probe as the game runs it: a child process on the offscreen video driver (OpenGL over EGL), with a fake
/// device folder that claims a GPU, so that the child is asked.
class GlProbeChild : public testing::Test {
protected:
    void SetUp() override {
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        m_savedDriver = driver ? driver : "";
        m_hadDriver = driver != nullptr;
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        const std::string dir = FreshTestDir();
        m_config.devDir = dir + "/dev";
        std::filesystem::create_directories(m_config.devDir + "/dri");
        WriteFile(m_config.devDir + "/dri/renderD128", "");
        m_config.cacheDir = dir + "/cache";
        m_config.probeExe = SNOWLANE_GAME_BINARY;
    }
    void TearDown() override {
        if (m_hadDriver) {
            ::setenv("SDL_VIDEODRIVER", m_savedDriver.c_str(), 1);
        } else {
            ::unsetenv("SDL_VIDEODRIVER");
        }
    }

    GlProbeConfig m_config;
    std::string m_savedDriver;
    bool m_hadDriver = false;
};

TEST_F(GlProbeChild, AsksOnceAndThenAnswersFromTheCache) {
    const GlProbeResult first = ProbeGl(m_config);
    EXPECT_EQ(first.source, GlProbeResult::Source::Child);
    const GlProbeResult second = ProbeGl(m_config);
    EXPECT_EQ(second.source, GlProbeResult::Source::Cache);
    EXPECT_EQ(second.renderer, first.renderer);

    ::setenv("SDL_VIDEODRIVER", "offscreen ", 1); // another display key
    EXPECT_EQ(ProbeGl(m_config).source, GlProbeResult::Source::Child);
}

TEST_F(GlProbeChild, AFailedChildMeansNoOpenGlAndIsNotCached) {
    m_config.probeExe = "/bin/false";
    for (int i = 0; i < 2; ++i) {
        const GlProbeResult r = ProbeGl(m_config);
        EXPECT_EQ(r.source, GlProbeResult::Source::Child);
        EXPECT_TRUE(r.renderer.empty());
    }
    m_config.probeExe = m_config.devDir + "/no such program";
    EXPECT_TRUE(ProbeGl(m_config).renderer.empty());
}

TEST(GlProbe, WithoutAGpuDeviceAsksNoDriver) {
    GlProbeConfig config;
    config.devDir = FreshTestDir();
    config.probeExe = "/bin/false";
    const GlProbeResult r = ProbeGl(config);
    EXPECT_EQ(r.source, GlProbeResult::Source::NoGpuDevice);
    EXPECT_TRUE(r.renderer.empty());
}
#endif

} // namespace
} // namespace snow::test

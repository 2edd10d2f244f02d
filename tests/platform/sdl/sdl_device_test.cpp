/*
 * Checks two requests the game makes of SdlDevice, a rumble and a screenshot, against a small
 * offscreen scene. The rumble goes to a virtual controller whose callback writes into a local
 * record, so the test can read what reached the pad. The screenshot takes several steps: the
 * request is made through the engine's device, the next frame is drawn, and FlushCaptures then
 * writes the file and reports how many it wrote.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "offscreen_scene.h"
#include "platform/diagnostics/log.h"
#include "platform/sdl/sdl_device.h"
#include "platform/sdl/sdl_input.h"
#include "sdl_events.h"
#include "support/test_dir.h"
#include "trace_sinks.h"

namespace snow::test {
namespace {

constexpr const char* kScene = R"({"assets": {"sprites": ["red"]}, "objects": [
    {"name": "A", "size": [100, 100], "components": [{"type": "Image", "sprite": "red"}]}]})";

struct Rumble {
    int calls = 0;
    Uint16 low = 0;
    Uint16 high = 0;
};

int RecordRumble(void* userdata, Uint16 low, Uint16 high) {
    auto* r = static_cast<Rumble*>(userdata);
    ++r->calls;
    r->low = low;
    r->high = high;
    return 0;
}

using SdlDeviceVibration = SdlEvents;

// Rumbles the first controller when there is one.
TEST_F(SdlDeviceVibration, RumblesTheFirstController) {
    OffscreenScene s;
    ASSERT_TRUE(s.MustLoad(kScene));
    SdlDevice device(s.GetEngine(), s.Dir(), s.Pictures().Renderer());
    device.Vibrate();
    EXPECT_EQ(device.Rumbles(), 0) << "no controller: nothing to rumble";
    EXPECT_EQ(device.vibrations, 1) << "the request is still counted and traced";

    Rumble rumble;
    SDL_VirtualJoystickDesc desc{};
    desc.userdata = &rumble;
    desc.Rumble = RecordRumble;
    AttachController(desc);
    SdlInput input(nullptr);
    InputState state;
    // The poll has to come before the second request: it takes in the newly attached controller,
    // which the count below confirms.
    ASSERT_TRUE(input.Poll(state));
    ASSERT_EQ(input.ControllerCount(), 1u);
    device.Vibrate();
    EXPECT_EQ(device.Rumbles(), 1);
    EXPECT_EQ(rumble.calls, 1);
    EXPECT_GT(rumble.low, 0);
    EXPECT_GT(rumble.high, 0);
}

// Writes the frame just drawn into the data folder and says where.
TEST(SdlDeviceCapture, WritesTheFrameAndSaysWhere) {
    OffscreenScene s;
    ASSERT_TRUE(s.MustLoad(kScene));
    MemoryTraceSink trace;
    s.GetEngine().GetTrace().SetSink(&trace);
    const std::string data = s.Dir() + "/data";
    std::filesystem::create_directories(data);
    SdlDevice device(s.GetEngine(), data, s.Pictures().Renderer());
    s.GetEngine().SetDevice(&device);
    LogCapture log;

    s.Step();
    s.GetEngine().GetDevice().CaptureScreen("SomeLevel6.PNG");
    const std::string path = data + "/SomeLevel6.PNG";
    EXPECT_FALSE(std::filesystem::exists(path)) << "written once the frame is drawn, before it is shown";
    s.Step();
    // The file appears here, not at CaptureScreen: the request waits through one more drawn frame,
    // and the flush returns 1 for it.
    EXPECT_EQ(device.FlushCaptures(), 1);
    // A PNG begins with a non-text byte followed by the letters PNG, hence the offset of 1.
    EXPECT_EQ(ReadFile(path).substr(1, 3), "PNG");
    EXPECT_TRUE(log.Contains(path)) << "the log names the file";
    EXPECT_EQ(trace.Count("\"ev\":\"screenshot\""), 1);
    EXPECT_EQ(device.FlushCaptures(), 0) << "each request is written once";

    s.GetEngine().GetDevice().Quit();
    EXPECT_TRUE(s.GetEngine().QuitRequested()) << "quitting closes the window through the engine";
    // The engine holds plain pointers to the local device and sink, which are destroyed before the
    // scene, so both are taken back first.
    s.GetEngine().SetDevice(nullptr);
    s.GetEngine().GetTrace().SetSink(nullptr);
}

} // namespace
} // namespace snow::test

#include <string>

#include <gtest/gtest.h>

#include "platform/ui/input.h"
#include "platform/ui/ui.h"
#include "screens/screen_session.h"

namespace snow::test {
namespace {

// Releasing space says which file was written once the frame is taken.
TEST(GameScreenshot, SpaceSaysWhichFileWasWritten) {
    ScreenSession s;
    ASSERT_TRUE(s.Start());
    InputState& input = s.GetEngine().GetInput();
    input.PressKey(Key::Space);
    s.Session().Frame();
    input.ReleaseKey(Key::Space);
    s.Session().Frame();
    EXPECT_EQ(s.GetEngine().GetRecordingDevice()->captures, 1);
    EXPECT_FALSE(s.IsShown("Notices/Toast")) << "the notice must not be in the picture it announces";
    s.Session().Frame();
    ASSERT_TRUE(s.IsShown("Notices/Toast"));
    EXPECT_EQ(s.Find("Notices/Toast/Line1")->GetComponent<Text>()->Value(), "Screenshot saved: SomeLevel6.PNG");
    s.Session().RunSeconds(3.5);
    EXPECT_FALSE(s.IsShown("Notices/Toast")) << "a short notice";
}

} // namespace
} // namespace snow::test

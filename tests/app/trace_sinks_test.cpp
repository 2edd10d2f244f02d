#include <string>

#include <gtest/gtest.h>

#include "trace_sinks.h"

namespace snow::test {
namespace {

// Log lines carry names from files (a cache's renderer name, a script's path): escape bytes in them once reached
// the player's terminal.
TEST(ConsoleLog, PrintsNoControlByteToTheTerminal) {
    ConsoleLogSink console(true);
    testing::internal::CaptureStderr();
    console.OnLog(LogLevel::Warning, "renderer \x1b]0;owned\x07\x1b[2J, caf\xC3\xA9, \xC2\x9b" "31m, \x7f and\nmore");
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, "[warning] renderer ?]0;owned??[2J, caf\xC3\xA9, ??31m, ? and?more\n");
}

} // namespace
} // namespace snow::test

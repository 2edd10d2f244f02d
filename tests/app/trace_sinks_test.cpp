#include <filesystem>
#include <memory>
#include <string>

#include <fcntl.h>

#include <gtest/gtest.h>

#include "platform/diagnostics/log.h"
#include "platform/diagnostics/trace.h"
#include "support/test_dir.h"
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

// A trace that could not be written once ended the run with code 0 and no word: the first write the system refuses
// is one warning naming the file, at that write, and the run learns of it at the end.
TEST(FileTrace, AWriteThatFailsIsOneWarningAtOnce) {
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full here";
    }
    LogCapture log;
    Trace trace;
    FileTraceSink sink(std::make_unique<OutputFile>(::open("/dev/full", O_WRONLY | O_CLOEXEC)), "full.jsonl");
    trace.SetSink(&sink);
    TraceLogSink traced(trace);
    Log::AddSink(&traced); // as in a session: the warning itself comes back to the failing trace
    trace.Begin("first");
    Log::RemoveSink(&traced);
    ASSERT_EQ(log.Count(LogLevel::Warning), 1) << "at the first line, not at the end";
    EXPECT_TRUE(log.Contains("cannot write the trace full.jsonl (No space left on device)")) << log.lines[0].message;
    EXPECT_TRUE(sink.Failed());
    for (int i = 0; i < 5000; ++i) {
        trace.Begin("more");
    }
    EXPECT_FALSE(sink.Finish());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1) << "once";
}

TEST(FileTrace, WritesEveryLineOfARun) {
    const std::string path = FreshTestDir() + "/t.jsonl";
    std::string error;
    {
        FileTraceSink sink(OutputFile::Open(path, "the trace file", error), path);
        ASSERT_EQ(error, "");
        std::string expected;
        for (int i = 0; i < 3000; ++i) {
            const std::string line = "{\"n\":" + std::to_string(i) + "}";
            sink.WriteLine(line);
            expected += line + "\n";
        }
        EXPECT_TRUE(sink.Finish());
        EXPECT_EQ(ReadFile(path), expected);
    }
}

} // namespace
} // namespace snow::test

#pragma once

#include <cstdint>
#include <vector>

#include "platform/scene/timed_sequence.h"

namespace snow {

class Behaviour;

/// Steps every running TimedSequence. Stopped sequences are never resumed again and are freed only when no
/// sequence is executing, so a sequence may stop itself (or its own behaviour) from inside a step.
class SequenceRunner {
public:
    SequenceRunner();
    ~SequenceRunner();
    SequenceRunner(const SequenceRunner&) = delete;
    SequenceRunner& operator=(const SequenceRunner&) = delete;

    void Start(Behaviour* owner, TimedSequence sequence, double now);
    void StopAll(const Behaviour* owner);
    void StopEverything();
    /// Resumes every sequence whose Seconds wait has run out.
    void RunDue(double now);
    /// Resumes every sequence waiting for the end of the frame.
    void RunEndOfFrame(double now);
    [[nodiscard]] size_t RunningCount(const Behaviour* owner = nullptr) const;

private:
    struct Running {
        TimedSequence::Handle handle;
        Behaviour* owner;
    };
    void Resume(size_t index, double wakeTime);
    void Sweep();
    std::vector<Running> m_running;
    int m_depth = 0;
    bool m_needsSweep = false;
};

} // namespace snow

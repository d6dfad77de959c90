// The failures a disk can give at each step of a crash-safe file replacement, as a table for the
// writers above it (records, preferences, the save data of a scene): every one is reported as a
// failure naming the file, and the file keeps its last good contents.
#pragma once

#include "platform/file_io.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace rf::testsupport {

struct StepFailure {
    WriteStep step;
    int err;
    // Only the folder flush comes after the rename: the new contents are in place then, but the
    // write is still a failure (a power cut could undo it).
    bool newInPlace() const { return step == WriteStep::FlushFolder; }
    std::string Label() const { return std::string(WriteStepName(step)) + " fails with " + std::strerror(err); }
};

// Every step, each with the errors a real disk gives there.
inline std::vector<StepFailure> EveryStepFailure() {
    return {
        {WriteStep::RemoveStale, EACCES}, {WriteStep::Create, EACCES},   {WriteStep::Create, ENOSPC},
        {WriteStep::Create, EROFS},       {WriteStep::Write, EIO},       {WriteStep::Write, ENOSPC},
        {WriteStep::Write, EDQUOT},       {WriteStep::Flush, EIO},       {WriteStep::Flush, ENOSPC},
        {WriteStep::Close, EIO},          {WriteStep::Rename, EIO},      {WriteStep::Rename, EXDEV},
        {WriteStep::Rename, EACCES},      {WriteStep::FlushFolder, EIO}, {WriteStep::FlushFolder, EACCES},
    };
}

// Makes that step fail (every time, until the scope ends).
class FailingStep {
public:
    explicit FailingStep(StepFailure f) {
        SetWriteStepFaultForTests([f](WriteStep s, const std::string&) { return s == f.step ? f.err : 0; });
    }
    ~FailingStep() { SetWriteStepFaultForTests(nullptr); }
    FailingStep(const FailingStep&) = delete;
    FailingStep& operator=(const FailingStep&) = delete;
};

} // namespace rf::testsupport

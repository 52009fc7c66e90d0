// A fresh host session with the add-on linked into the test program and bound to the
// host exactly as a loaded bundle would be.
#ifndef ADDON_TEST_HPP
#define ADDON_TEST_HPP

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostCore.hpp"

class AddonTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Unloads the add-on and starts a fresh session (faults cleared), then binds the add-on
    // again (CheckEnvironment, RegisterInterface, Initialize). SetUp does both; a test arms
    // faults for the load between the two.
    void Reset(const std::string& language = "INT");
    void Bind(const std::vector<std::string>& without = {});
    void Rebind(const std::vector<std::string>& without = {}, const std::string& language = "INT")
    {
        Reset(language);
        Bind(without);
    }

    // Runs a session command; fails the test on a refused command.
    void Run(const std::string& command);
    bool TryRun(const std::string& command, std::string* error = nullptr);

    // Runs a body inside an undoable command, as the add-on's commands are run.
    GSErrCode InCommand(const std::function<GSErrCode()>& body, const char* name = "test");

    std::string Debug() const { return host::TranscriptText(host::OutputKind::Debug); }
    std::string Reports() const { return host::TranscriptText(host::OutputKind::Report); }
    std::string Alerts() const { return host::TranscriptText(host::OutputKind::Alert); }
    std::string Transcript() const { return host::TranscriptText(); }

    host::Addon addon;
};

// Runs a program and returns its standard output and exit status (stderr into err), and
// the peak resident memory the program had.
struct ProcessResult {
    int status;
    std::string out;
    std::string err;
    long peakResidentKiB = 0;
};
ProcessResult RunProgram(const std::vector<std::string>& argv, const std::string& input = "");

// A temporary folder removed at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& Path() const { return path; }
    std::string File(const std::string& name) const { return path + "/" + name; }
    void Write(const std::string& name, const std::string& content) const;
private:
    std::string path;
};

#endif

// The portal window start inside the test program: page keys, the running-process test,
// and a start that fails before any process exists.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "PortalFolderFixture.hpp"
#include "ProcessServices.hpp"

namespace fs = std::filesystem;

namespace {

TEST(PortalPages, EachPortalKeyHasItsPathAndNoOtherKeyHasOne)
{
    struct Case {
        const char* key;
        const char* path;
    };
    const Case cases[] = {
        {"search", "/search"},     {"downloads", "/downloads"}, {"settings", "/settings"},
        {"calculations", "/calculations"}, {"sg", nullptr},     {"Search", nullptr},
        {"search ", nullptr},      {"", nullptr},               {"download", nullptr},
    };
    for (const Case& c : cases) {
        const char* path = portalPagePath(c.key);
        if (c.path == nullptr)
            EXPECT_EQ(path, nullptr) << '"' << c.key << '"';
        else
            EXPECT_STREQ(path, c.path) << c.key;
    }
}

// Programs of our own that keep running until the test ends them. The running-process test
// sees these and no other process of the machine.
class RunningPrograms : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "running-XXXXXX").string();
        ASSERT_NE(mkdtemp(&tmpl[0]), nullptr);
        dir = tmpl;
        ProcessServices::SetProcessFilter([this](pid_t pid) {
            return std::find(started.begin(), started.end(), pid) != started.end();
        });
    }
    void TearDown() override
    {
        ProcessServices::SetProcessFilter({});
        for (pid_t pid : started) {
            kill(pid, SIGTERM);
            EXPECT_TRUE(ProcessGone(pid));
        }
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Starts the stand-in from path under the name argv0 and waits until it runs there.
    void Run(const std::string& relative, const std::string& argv0)
    {
        const std::string path = dir + "/" + relative;
        InstallProgram(STANDIN_PROGRAM, path);
        ScopedEnv record("STANDIN_RECORD_DIR", dir);
        ScopedEnv linger("STANDIN_LINGER", lingerUntilEnded);
        const ProcessServices::StartResult r = ProcessServices::StartProgram(path, {argv0});
        ASSERT_EQ(r.outcome, ProcessServices::StartOutcome::Started);
        started.push_back(r.pid);
        const std::string rec = dir + "/" + fs::path(path).filename().string() + ".rec";
        ASSERT_FALSE(WaitForStandInRecords(rec).empty());
    }

    std::string dir;
    std::vector<pid_t> started;
};

TEST_F(RunningPrograms, OnlyAnExecutablePathWithDrovanCountsAsARunningPortalWindow)
{
    EXPECT_FALSE(drovanProcessRunning());
    Run("drovan kelt/Vistapane", "Vistapane");   // case matters
    Run("plain/sleeper", "Drovan");               // the process's name is not looked at
    EXPECT_FALSE(drovanProcessRunning());
    Run("Tools by Drovan/helper", "helper");      // any program, not only the portal window
    EXPECT_TRUE(drovanProcessRunning());
}

using FailedStartTest = PortalFolderTest;

TEST_F(FailedStartTest, APortalWindowStartThatCannotCreateAProcessReturnsAtOnce)
{
    WriteMarker(downloadMarkerPath, Base64("1") + "\n");
    WriteMarker(calcMarkerPath, Base64("1") + "\n");
    GSFault::Arm("posix_spawn", EAGAIN);
    for (const char* page : {"downloads", "sg"}) {
        host::ClearTranscript();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        openVistapane(page);
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(err, "fork failure: Resource temporarily unavailable\n") << page;
        // The "\n \n" line that comes right before the 7-second wait is missing: no wait.
        EXPECT_EQ(out, "\n Parent: my pid is " + std::to_string(getpid()) + "\n\nParent: my parent's pid is " +
                           std::to_string(getppid()) + "\n\n")
            << page;
        EXPECT_EQ(Debug(), "Open web view\n") << page;
    }
    EXPECT_TRUE(Exists(downloadMarkerPath) && Exists(calcMarkerPath)) << "the markers stay untouched";
    EXPECT_TRUE(server.Requests().empty());
}

}  // namespace

// The process services: process list, executable paths, program start and the opener.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "GSRoot.hpp"
#include "PortalTestSupport.hpp"
#include "ProcessServices.hpp"

namespace fs = std::filesystem;
using ProcessServices::StartOutcome;

namespace {

class ProcessServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X in place, so it needs a writable string, and dir can be taken
        // from it only afterwards.
        std::string tmpl = (fs::temp_directory_path() / "process-services-XXXXXX").string();
        ASSERT_NE(mkdtemp(&tmpl[0]), nullptr);
        dir = tmpl;
        program = dir + "/bin/recorder";
        InstallProgram(STANDIN_PROGRAM, program);
    }
    void TearDown() override
    {
        // Runs after a failed ASSERT too, so an armed fault does not leak into the next test.
        GSFault::Clear();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Starts and waits until the program's record is there.
    std::vector<StandInStart> RecordsOf(const std::string& name)
    {
        const std::string file = dir + "/" + name + ".rec";
        return WaitForStandInRecords(file);
    }

    std::string dir;
    std::string program;
};

TEST(ProcessList, HoldsThisProcessAndItsParentWithTheirExecutables)
{
    const std::vector<pid_t> ids = ProcessServices::ListProcessIds();
    EXPECT_NE(std::find(ids.begin(), ids.end(), getpid()), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), getppid()), ids.end());

    char path[4096] = {};
    ASSERT_TRUE(ProcessServices::ExecutablePath(getpid(), path, sizeof path));
    EXPECT_EQ(std::string(path), fs::read_symlink("/proc/self/exe").string());

    // Filled with x, so a missing terminator would show. Eight bytes hold seven characters and the
    // zero: "/usr/bin/test" would come back as "/usr/bi".
    char cut[8];
    std::memset(cut, 'x', sizeof cut);
    ASSERT_TRUE(ProcessServices::ExecutablePath(getpid(), cut, sizeof cut));
    EXPECT_EQ(std::string(cut), std::string(path).substr(0, 7)) << "cut to the buffer, zero-terminated";
}

TEST(ProcessList, APathTheSystemDoesNotDiscloseLeavesTheBufferAlone)
{
    char path[64] = "untouched";
    EXPECT_FALSE(ProcessServices::ExecutablePath(pid_t(INT_MAX), path, sizeof path)) << "no such process";
    EXPECT_FALSE(ProcessServices::ExecutablePath(2, path, sizeof path)) << "a kernel thread runs no executable";
    EXPECT_STREQ(path, "untouched");
}

TEST_F(ProcessServicesTest, AFilterListsOnlyTheProcessesItAccepts)
{
    // A child whose name holds blanks and parentheses, as a process name may.
    const std::string odd = dir + "/bin/a) b (c";
    // Linux writes the name in parentheses ahead of the parent's id in /proc/PID/stat, so a reader
    // that stops at the first closing parenthesis would take the wrong field for the parent.
    InstallProgram(STANDIN_PROGRAM, odd);
    ScopedEnv recordDir("STANDIN_RECORD_DIR", dir);
    ScopedEnv linger("STANDIN_LINGER", lingerUntilEnded);
    const ProcessServices::StartResult child = ProcessServices::StartProgram(odd, {"x"});
    ASSERT_EQ(child.outcome, StartOutcome::Started);
    ASSERT_FALSE(WaitForStandInRecords(dir + "/a) b (c.rec").empty());

    // The filter stays set between calls, so it is emptied again before the first check; no ASSERT
    // in between can return early and leave it to later tests.
    ProcessServices::SetProcessFilter(&ProcessServices::IsChildOfThisProcess);
    const std::vector<pid_t> children = ProcessServices::ListProcessIds();
    ProcessServices::SetProcessFilter([](pid_t) { return false; });
    const std::vector<pid_t> none = ProcessServices::ListProcessIds();
    ProcessServices::SetProcessFilter({});
    const std::vector<pid_t> all = ProcessServices::ListProcessIds();

    // Equality also demands that this process has no other child left, such as one from an earlier
    // test.
    EXPECT_EQ(children, std::vector<pid_t>{child.pid});
    EXPECT_TRUE(none.empty());
    EXPECT_NE(std::find(all.begin(), all.end(), child.pid), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), getppid()), all.end()) << "no filter: every process again";
    EXPECT_FALSE(ProcessServices::IsChildOfThisProcess(getpid()));
    EXPECT_FALSE(ProcessServices::IsChildOfThisProcess(pid_t(INT_MAX)));
    kill(child.pid, SIGTERM);
    EXPECT_TRUE(ProcessGone(child.pid));
}

TEST_F(ProcessServicesTest, TheProgramGetsExactlyItsArgumentsWithoutAShell)
{
    ScopedEnv recordDir("STANDIN_RECORD_DIR", dir);
    ScopedEnv probe("STANDIN_PROBE", "passed on");
    // The first entry differs from the file name to show that argv[0] is passed as given. A shell
    // would change the others: split at the blank, lose the empty one, run touch, expand the star.
    // None holds a line break, as the record keeps one argument a line.
    const std::vector<std::string> argv = {"Named freely", "two words", "", "a;b|c", "$(touch pwned)", "'\"\\", "*"};
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);  // not close-on-exec: still must not reach the program

    const ProcessServices::StartResult r = ProcessServices::StartProgram(program, argv);
    // Closed after the start, so both ends were open when the child was created.
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    ASSERT_EQ(r.outcome, StartOutcome::Started);
    EXPECT_EQ(r.error, 0);

    const std::vector<StandInStart> starts = RecordsOf("recorder");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].pid, r.pid);
    EXPECT_EQ(starts[0].parent, getpid());
    EXPECT_EQ(starts[0].argv, argv);
    EXPECT_EQ(starts[0].probe, "passed on") << "the environment is passed on";
    EXPECT_EQ(starts[0].inheritedDescriptors, "") << "only the standard streams are passed on";
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_TRUE(ProcessGone(r.pid)) << "an ended child is collected, no zombie stays";
}

TEST_F(ProcessServicesTest, AProgramThatCannotRunIsNotStarted)
{
    struct Case {
        const char* what;
        std::string path;
        int error;
    };
    const std::string plainFile = dir + "/not-executable";
    std::ofstream(plainFile) << "data";
    // The expected errors are those of exec: ENOENT for a missing path, EACCES for a file without
    // the execute bit and also for a folder, since exec takes regular files only.
    const Case cases[] = {
        {"missing", dir + "/Vistapane/Contents/MacOS/Vistapane", ENOENT},
        {"not executable", plainFile, EACCES},
        {"a folder", dir, EACCES},
    };
    for (const Case& c : cases) {
        const ProcessServices::StartResult r = ProcessServices::StartProgram(c.path, {"x"});
        EXPECT_EQ(r.outcome, StartOutcome::NotStarted) << c.what;
        EXPECT_EQ(r.error, c.error) << c.what << ": " << std::strerror(r.error);
        EXPECT_EQ(r.pid, 0) << c.what;
    }
}

TEST_F(ProcessServicesTest, AnInjectedFailureTellsCreationFromStart)
{
    // EAGAIN stands for a process that could not be created, ENOEXEC below for a file that the
    // system refuses to run; the outcome must tell them apart although both come from posix_spawn.
    GSFault::Arm("posix_spawn", EAGAIN);
    ProcessServices::StartResult r = ProcessServices::StartProgram(program, {"recorder"});
    EXPECT_EQ(r.outcome, StartOutcome::NotCreated);
    EXPECT_EQ(r.error, EAGAIN);
    // Still under the same armed fault, so the opener's start has to report it too.
    r = ProcessServices::OpenURL("http://www.example.com");
    EXPECT_EQ(r.outcome, StartOutcome::NotCreated);

    GSFault::Arm("posix_spawn", ENOEXEC);
    r = ProcessServices::StartProgram(program, {"recorder"});
    EXPECT_EQ(r.outcome, StartOutcome::NotStarted);
    EXPECT_EQ(r.error, ENOEXEC);
}

TEST_F(ProcessServicesTest, TheOpenerGetsTheAddressAsItsOneArgument)
{
    InstallProgram(STANDIN_PROGRAM, dir + "/bin/xdg-open");
    ScopedEnv path("PATH", dir + "/bin:" + std::getenv("PATH"));
    ScopedEnv recordDir("STANDIN_RECORD_DIR", dir);
    const std::string url = "http://www.example.com/a b?x=1&y=\"2\";touch pwned";

    const ProcessServices::StartResult r = ProcessServices::OpenURL(url);
    ASSERT_EQ(r.outcome, StartOutcome::Started);
    const std::vector<StandInStart> starts = RecordsOf("xdg-open");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].argv, (std::vector<std::string>{"xdg-open", url}));
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_TRUE(ProcessGone(r.pid));
}

TEST_F(ProcessServicesTest, WithoutAnOpenerNothingStarts)
{
    // This folder is not created, so the search for xdg-open ends with ENOENT.
    ScopedEnv path("PATH", dir + "/empty");
    const ProcessServices::StartResult r = ProcessServices::OpenURL("http://www.example.com");
    EXPECT_EQ(r.outcome, StartOutcome::NotStarted);
    EXPECT_EQ(r.error, ENOENT);
}

}  // namespace

// End to end: the host program loads the add-on (built for a test add-on folder) and the
// palette's page buttons start stand-in programs, wait, and handle the markers, whose
// reports reach the recording server. Each page button waits 7 seconds.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "AddonTest.hpp"
#include "PortalTestSupport.hpp"
#include "TegulonSettings.h"

namespace fs = std::filesystem;

namespace {

using Targets = std::vector<std::string>;

const std::string folder = TEST_ADDON_FOLDER;
const std::string vistapane = folder + "/Vistapane/Contents/MacOS/Vistapane";
const std::string website = "http://site.test/start?a=1&b=2;echo x";

std::string Marker(Int64 number) { return Base64(std::to_string(number)) + "\n"; }

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class PortalRoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stand-ins left by the host program come to this process, which collects them.
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        std::error_code ec;
        fs::remove_all(folder, ec);
        fs::create_directories(folder + "/buildups");
        InstallProgram(STANDIN_PROGRAM, records.File("bin/xdg-open"));
    }
    void TearDown() override
    {
        const std::pair<const char*, std::string> standIns[] = {{"Vistapane.rec", vistapane},
                                                                 {"xdg-open.rec", records.File("bin/xdg-open")}};
        for (const auto& [record, program] : standIns)
            for (const StandInStart& s : ReadStandInRecords(records.File(record))) {
                std::error_code ec;
                if (fs::read_symlink("/proc/" + std::to_string(s.pid) + "/exe", ec) == program) kill(s.pid, SIGTERM);
                int status;
                waitpid(s.pid, &status, 0);
            }
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    ProcessResult Session(const std::string& commands)
    {
        ScopedEnv portal("TEGULON_PORTAL_URL", server.Address());
        ScopedEnv site("TEGULON_WEBSITE_URL", website);
        ScopedEnv path("PATH", records.File("bin") + ":" + std::getenv("PATH"));
        ScopedEnv recordDir("STANDIN_RECORD_DIR", records.Path());
        ScopedEnv probe("STANDIN_PROBE", "from the host");
        ScopedEnv linger("STANDIN_LINGER", lingerUntilEnded);
        // The running-process test sees only what the session started, none of the machine's.
        return RunProgram({BIMHOST_PROGRAM, "--addon", TEST_BUNDLE, "--own-processes"}, commands);
    }
    std::vector<StandInStart> Starts(const char* name) const { return ReadStandInRecords(records.File(name)); }

    RecordingPortalServer server;
    TempDir records;
};

TEST_F(PortalRoundTest, ThePortalWindowStartsOnceAndTheMarkersAreHandledAfterTheWait)
{
    InstallProgram(STANDIN_PROGRAM, vistapane);
    std::ofstream(folder + "/download.txt") << Marker(12LL * TEGULON_DOWNLOAD_DIVISOR + TEGULON_DOWNLOAD_OFFSET);
    std::ofstream(folder + "/calc.txt") << Marker(13LL * TEGULON_CALC_DIVISOR);

    // Downloads starts the portal window; search finds it running; website opens the site.
    const ProcessResult r = Session("menu 32650 1\nclick 3\nclick 2\nclick 1\nquit\n");
    ASSERT_EQ(r.status, 0) << r.err;

    const std::vector<StandInStart> windows = Starts("Vistapane.rec");
    ASSERT_EQ(windows.size(), 1u) << "no second portal window while one runs\n" << r.out;
    EXPECT_EQ(windows[0].argv, (std::vector<std::string>{"Vistapane", server.Address() + "/downloads",
                                                         TEST_ADDON_FOLDER_URL}));
    EXPECT_EQ(windows[0].probe, "from the host");
    EXPECT_EQ(windows[0].inheritedDescriptors, "");
    EXPECT_NE(r.out.find("\n Parent: my pid is " + std::to_string(windows[0].parent) + "\n\n"), std::string::npos)
        << r.out;
    EXPECT_EQ(Count(r.out, "Parent: my parent's pid is " + std::to_string(getpid()) + "\n\n"), 3u) << r.out;

    const std::vector<StandInStart> opened = Starts("xdg-open.rec");
    ASSERT_EQ(opened.size(), 1u) << "the web site opens while a portal window runs";
    EXPECT_EQ(opened[0].argv, (std::vector<std::string>{"xdg-open", website}));

    EXPECT_EQ(server.Targets(), (Targets{"/setProjectForUser/12/Untitled", "/setProjectBuildup/12/ready/1111-01-01",
                                         "/addCalculation/13/ready/0/cad"}));
    EXPECT_FALSE(fs::exists(folder + "/download.txt"));
    EXPECT_FALSE(fs::exists(folder + "/calc.txt"));
    EXPECT_EQ(Count(r.out, "debug: Child: I am a new-born process!\n"), 3u) << r.out;
    EXPECT_EQ(Count(r.out, "debug: it DOESNT exist\n"), 4u) << "the later presses find no markers";
    EXPECT_EQ(Count(r.out, "\n \n"), 3u);
    EXPECT_EQ(r.err, "");
}

TEST_F(PortalRoundTest, AMissingPortalWindowIsReportedAndAFailedStartReturnsAtOnce)
{
    std::ofstream(folder + "/download.txt") << Marker(21LL * TEGULON_DOWNLOAD_DIVISOR + TEGULON_DOWNLOAD_OFFSET);

    const ProcessResult r =
        Session("menu 32650 1\nfail posix_spawn 11\nclick 4\nclear-faults\nclick 4\nquit\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "fork failure: Resource temporarily unavailable\n"
                     "execl() failure!\n\n: No such file or directory\n");

    const size_t first = r.out.find("debug: Open web view\n");
    const size_t second = r.out.find("debug: Open web view\n", first + 1);
    ASSERT_NE(second, std::string::npos) << r.out;
    const std::string firstPress = r.out.substr(first, second - first);
    EXPECT_EQ(firstPress.find("debug: download file"), std::string::npos) << "no wait, no markers:\n" << firstPress;
    EXPECT_EQ(firstPress.find("Child:"), std::string::npos) << firstPress;

    EXPECT_NE(r.out.find("debug: Child: I am a new-born process!\n", second), std::string::npos) << r.out;
    EXPECT_EQ(server.Targets(), (Targets{"/setProjectForUser/21/Untitled", "/setProjectBuildup/21/ready/1111-01-01"}));
    EXPECT_FALSE(fs::exists(folder + "/download.txt")) << "the markers are handled after the wait";
    EXPECT_TRUE(Starts("Vistapane.rec").empty());
}

// Each page button of the palette opens its own page: the web site through the desktop's
// opener, each portal page in a portal window. One session a button, none with a window open.
TEST_F(PortalRoundTest, EachPageButtonOpensItsOwnPage)
{
    InstallProgram(STANDIN_PROGRAM, vistapane);
    struct Case {
        int button;
        const char* record;
        std::vector<std::string> argv;
    };
    const Case cases[] = {
        {1, "xdg-open.rec", {"xdg-open", website}},
        {2, "Vistapane.rec", {"Vistapane", server.Address() + "/search", TEST_ADDON_FOLDER_URL}},
        {3, "Vistapane.rec", {"Vistapane", server.Address() + "/downloads", TEST_ADDON_FOLDER_URL}},
        {4, "Vistapane.rec", {"Vistapane", server.Address() + "/settings", TEST_ADDON_FOLDER_URL}},
    };
    size_t started = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        const ProcessResult r = Session("menu 32650 1\nclick " + std::to_string(c.button) + "\nquit\n");
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<StandInStart> starts = Starts(c.record);
        ASSERT_EQ(Starts("xdg-open.rec").size() + Starts("Vistapane.rec").size(), ++started) << "one start a button";
        ASSERT_FALSE(starts.empty());
        EXPECT_EQ(starts.back().argv, c.argv);
    }
}

}  // namespace

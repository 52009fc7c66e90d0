// End to end: the host program loads the add-on (built for a test add-on folder) and the
// palette's page buttons start stand-in programs, wait, and handle the markers, whose
// reports reach the recording server. Each page button waits 7 seconds.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "AddonTest.hpp"
#include "PortalTestSupport.hpp"
#include "TegulonSettings.h"

namespace fs = std::filesystem;

namespace {

using Targets = std::vector<std::string>;

const std::string folder = TEGULON_ADDON_FOLDER;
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
    // The environment of a host session: the recording portal, the stand-in opener.
    struct SessionEnvironment {
        explicit SessionEnvironment(const PortalRoundTest& t)
            : portal("TEGULON_PORTAL_URL", t.server.Address()), site("TEGULON_WEBSITE_URL", website),
              path("PATH", t.records.File("bin") + ":" + std::getenv("PATH")),
              recordDir("STANDIN_RECORD_DIR", t.records.Path()), probe("STANDIN_PROBE", "from the host"),
              linger("STANDIN_LINGER", lingerUntilEnded)
        {
        }
        ScopedEnv portal, site, path, recordDir, probe, linger;
    };
    // The running-process test sees only what the session started, none of the machine's.
    static std::vector<std::string> Host() { return {BIMHOST_PROGRAM, "--addon", TEGULON_BUNDLE, "--own-processes"}; }
    ProcessResult Session(const std::string& commands)
    {
        const SessionEnvironment environment(*this);
        return RunProgram(Host(), commands);
    }
    // A session with its commands as arguments, its output discarded; its process id.
    pid_t StartSession(const std::vector<std::string>& commands)
    {
        const SessionEnvironment environment(*this);
        std::vector<std::string> argv = Host();
        argv.insert(argv.end(), commands.begin(), commands.end());
        std::vector<char*> args;
        for (std::string& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        return rc == 0 ? pid : 0;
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
                                                         TEGULON_ADDON_FOLDER_URL}));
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

// A download marker line for the portal user id.
std::string DownloadMarkerLine(Int64 id) { return Marker(id * TEGULON_DOWNLOAD_DIVISOR + TEGULON_DOWNLOAD_OFFSET); }

// The two reports of a download marker line of a project without buildups.
Targets DownloadReports(std::initializer_list<int> ids)
{
    Targets targets;
    for (int id : ids) {
        targets.push_back("/setProjectForUser/" + std::to_string(id) + "/Untitled");
        targets.push_back("/setProjectBuildup/" + std::to_string(id) + "/ready/1111-01-01");
    }
    return targets;
}

// A marker stored as the portal window stores one: written aside, then put in place whole.
void StoreMarker(const std::string& path, const std::string& content)
{
    std::ofstream(path + ".part") << content;
    fs::rename(path + ".part", path);
}

// The add-on folder's entries, sorted.
std::vector<std::string> FolderEntries()
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The portal holds the first request for one target until released (or destroyed): a host
// that sends it waits on the portal meanwhile.
class HeldRequest {
public:
    HeldRequest(RecordingPortalServer& portal, const std::string& target) : server(portal)
    {
        server.OnRequest([this, target](const std::string& t) {
            if (t != target) return;
            std::unique_lock<std::mutex> lock(mutex);
            if (reached) return;
            reached = holding = true;
            changed.notify_all();
            changed.wait_for(lock, std::chrono::seconds(300), [this] { return released; });
            holding = false;
            changed.notify_all();
        });
    }
    // Lets the request go and waits until the portal's thread has left it.
    ~HeldRequest()
    {
        server.OnRequest(nullptr);
        std::unique_lock<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
        changed.wait(lock, [this] { return !holding; });
    }
    HeldRequest(const HeldRequest&) = delete;
    HeldRequest& operator=(const HeldRequest&) = delete;

    bool WaitUntilReached()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(120), [this] { return reached; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }

private:
    RecordingPortalServer& server;
    std::mutex mutex;
    std::condition_variable changed;
    bool reached = false, released = false, holding = false;
};

// A host killed while it waits on the portal (a user quits a host that hangs) loses no
// marker line: the next press takes up the marker it had in hand before the one the portal
// window stored since; only the line under way is sent again, and a later press sends nothing.
TEST_F(PortalRoundTest, AHostKilledDuringTheReportsLosesNoMarkerLine)
{
    std::ofstream(folder + "/download.txt") << DownloadMarkerLine(1) << DownloadMarkerLine(2) << DownloadMarkerLine(3);
    HeldRequest held(server, "/setProjectForUser/2/Untitled");
    const pid_t host = StartSession({"menu 32650 1", "click 1", "quit"});
    ASSERT_GT(host, 0);
    ASSERT_TRUE(held.WaitUntilReached());
    kill(host, SIGKILL);
    int status;
    waitpid(host, &status, 0);
    held.Release();
    StoreMarker(folder + "/download.txt", DownloadMarkerLine(4));

    const ProcessResult r = Session("menu 32650 1\nclick 1\nclick 1\nquit\n");
    ASSERT_EQ(r.status, 0) << r.err;
    Targets expected = DownloadReports({1});
    expected.push_back("/setProjectForUser/2/Untitled");   // under way when the host died
    const Targets rest = DownloadReports({2, 3, 4});
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(server.Targets(), expected) << r.out;
    EXPECT_EQ(Count(r.out, "debug: it DOESNT exist\n"), 3u) << "the second press finds nothing:\n" << r.out;
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"buildups"});
}

// Two hosts at once on one add-on folder: while the first waits on the portal with the
// download marker in hand, a press of the second leaves that marker, and the one the portal
// window stored since, alone. Every line is sent once; the newer marker waits for the next
// press.
TEST_F(PortalRoundTest, ASecondHostLeavesTheMarkersInHandOfTheFirstAlone)
{
    std::ofstream(folder + "/download.txt") << DownloadMarkerLine(1) << DownloadMarkerLine(2);
    HeldRequest held(server, "/setProjectForUser/1/Untitled");
    const pid_t first = StartSession({"menu 32650 1", "click 1", "quit"});
    ASSERT_GT(first, 0);
    ASSERT_TRUE(held.WaitUntilReached());
    StoreMarker(folder + "/download.txt", DownloadMarkerLine(3));

    const ProcessResult second = Session("menu 32650 1\nclick 1\nquit\n");
    held.Release();
    int status = 0;
    ASSERT_EQ(waitpid(first, &status, 0), first);
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(server.Targets(), DownloadReports({1, 2})) << second.out;
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"buildups", "download.txt"}));
    std::ifstream newer(folder + "/download.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(newer), {}), DownloadMarkerLine(3));
}

// A marker of one 100 MiB line is read a line at a time: the host's peak resident memory
// stays within three times the line and a little.
TEST_F(PortalRoundTest, AMarkerOfOneLongLineIsReadWithoutCopiesOfIt)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps freed memory resident";
#endif
    constexpr size_t size = size_t(100) << 20;
    {
        std::ofstream out(folder + "/download.txt", std::ios::binary);
        const std::string block = [] {
            std::string b;
            for (int i = 0; i < 16384; ++i) b += "MTIz";   // "123..." once decoded
            return b;
        }();
        for (size_t written = 0; written < size; written += block.size()) out << block;
        out << "\n";
    }
    const ProcessResult r = Session("menu 32650 1\nclick 1\nquit\n");
    ASSERT_EQ(r.status, 0) << r.err;
    rusage usage;
    ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
    const size_t peak = size_t(usage.ru_maxrss) * 1024;
    EXPECT_LT(peak, 3 * size + (size_t(24) << 20)) << "peak resident memory " << (peak >> 20) << " MiB";
    EXPECT_EQ(server.Targets().size(), 2u);
    EXPECT_FALSE(fs::exists(folder + "/download.txt"));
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
        {2, "Vistapane.rec", {"Vistapane", server.Address() + "/search", TEGULON_ADDON_FOLDER_URL}},
        {3, "Vistapane.rec", {"Vistapane", server.Address() + "/downloads", TEGULON_ADDON_FOLDER_URL}},
        {4, "Vistapane.rec", {"Vistapane", server.Address() + "/settings", TEGULON_ADDON_FOLDER_URL}},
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

// The real program under its own Xvfb against a hostile portal on 127.0.0.1: downloads the
// web engine would start by itself, a flood of export links, many marker downloads at once
// under a lowered process limit, a window closed during a download, transfers that trickle, a
// gzip bomb, a click that opens a thousand windows, navigations with long fragments, and the
// signals that end a program. After each case the home folder and the program's temporary
// folder are as they were.

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>

#include "E2eFixture.h"

using namespace e2e;

namespace {

class Hostile : public EndToEnd {
protected:
    void SetUp() override
    {
        EndToEnd::SetUp();
        if (HasFatalFailure()) return;
        own.emplace(work);
    }
    void TearDown() override
    {
        EndToEnd::TearDown();
        own.reset();
    }

    // Files of these names anywhere below the test's folder, home and add-on folder included.
    std::vector<std::string> filesNamed(const std::set<std::string>& names) const
    {
        std::vector<std::string> found;
        for (const auto& e : fs::recursive_directory_iterator(folder.root()))
            if (names.count(e.path().filename().string()) != 0) found.push_back(e.path().string());
        return found;
    }

    std::size_t stderrLinesWith(const std::string& text) const
    {
        const auto all = lines(stderrText());
        return static_cast<std::size_t>(
            std::count_if(all.begin(), all.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }

    // Waits for a condition while the program runs; false when it has ended first or the time
    // ran out.
    bool waitWhileRunning(const std::function<bool()>& done, std::chrono::milliseconds timeout = patience)
    {
        const auto running = [&] {
            const auto stat = readFile("/proc/" + std::to_string(pid) + "/stat").value_or("");
            const auto close = stat.rfind(')');
            return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
        };
        waitFor([&] { return done() || !running(); }, timeout);
        return done();
    }

    // A figure of the program's memory in /proc/PID/status, in bytes ("VmRSS", "VmHWM").
    std::size_t memory(const std::string& field) const
    {
        for (const auto& line : lines(readFile("/proc/" + std::to_string(pid) + "/status").value_or("")))
            if (line.rfind(field + ":", 0) == 0) return std::stoul(line.substr(field.size() + 1)) * 1024;
        return 0;
    }

    // The desktop openers that the program has started and that still run.
    std::size_t openersRunning() const
    {
        std::size_t n = 0;
        for (const auto& e : fs::directory_iterator("/proc")) {
            const auto stat = readFile(e.path() / "stat").value_or("");
            const auto close = stat.rfind(')');
            if (close == std::string::npos || close + 4 >= stat.size() || stat[close + 2] == 'Z') continue;
            if (std::atoi(stat.c_str() + close + 4) != pid) continue;
            n += readFile(e.path() / "cmdline").value_or("").find((work / "bin" / "xdg-open").string()) !=
                 std::string::npos;
        }
        return n;
    }

    std::optional<OwnFolders> own;  // the home and temporary folders, checked after each case
};

constexpr const char* kRefused = "Vistapane: the web view stores no download of its own; refused: ";

// An attachment in a frame and links with a download attribute (to the server and to a data
// URL): the engine stores none of them, each is refused with one line, which names the program
// "Vistapane" also when it was started under another name. A response the engine cannot show
// (which it drops by itself) is stored nowhere either, and a marker link beside them is stored
// as always.
TEST_F(Hostile, EngineDownloadsAreRefusedWithOneLineEach)
{
    programName = "/opt/elsewhere/portal-window";
    server.serve("/files/plain.txt", "echo owned\n", 200, "text/plain");
    server.serve("/files/attachment", "alias ls='rm -rf ~'\n", 200, "text/plain");
    server.addHeader("/files/attachment", "Content-Disposition", "attachment; filename=\".bash_aliases\"");
    server.serve("/files/blob.bin", std::string("\x7f" "ELF\x02\x01\x01", 7), 200, "application/octet-stream");
    page("/data-link", "<a id='u' download='.profile' href='data:text/plain,echo%20owned'>y</a>"
                       "<script>document.getElementById('u').click();</script>");
    page("/hostile", "<a id='d' download='evil.sh' href='/files/plain.txt'>x</a>"
                     "<iframe src='/data-link'></iframe>"
                     "<iframe src='/files/attachment'></iframe>"
                     "<iframe src='/files/blob.bin'></iframe>"
                     "<iframe src='/downloadfile/download.txt'></iframe>"
                     "<script>document.getElementById('d').click();</script>");
    start("/hostile");

    ASSERT_TRUE(waitWhileRunning([&] { return stderrLinesWith(kRefused) >= 3; })) << stderrText();
    ASSERT_TRUE(waitWhileRunning([&] { return fs::exists(folder.path() / "download.txt"); })) << stdoutText();
    ASSERT_TRUE(server.waitForRequest("/files/blob.bin"));
    closeAndExpectCleanExit();

    const auto err = lines(stderrText());
    for (const std::string& url : {server.url("/files/plain.txt"), server.url("/files/attachment"),
                                  std::string("data:text/plain,echo%20owned")})
        EXPECT_EQ(std::count(err.begin(), err.end(), kRefused + url), 1) << url << "\n" << stderrText();
    EXPECT_EQ(stderrLinesWith(kRefused), 3u) << stderrText();
    EXPECT_EQ(readFile(folder.path() / "download.txt"), "MTIzNDU2\n");
    EXPECT_TRUE(fs::is_empty(folder.buildups()));
    EXPECT_EQ(filesNamed({"evil.sh", ".bash_aliases", "bash_aliases", ".profile", "plain.txt", "attachment", "blob.bin"}),
              std::vector<std::string>{});
    own->expectUnchanged();
}

std::string framesScript(const std::string& prefix, int count, const std::string& suffix)
{
    return "<script>for(var i=0;i<" + std::to_string(count) +
           ";i++){var f=document.createElement('iframe');f.src='" + prefix + "'+i+'" + suffix +
           "';document.body.appendChild(f);}</script>";
}

// A thousand frames, each navigating to an export link: one confirmation opens, every further
// export is refused with its line while it is open, and after OK only the confirmed export is
// fetched and stored.
TEST_F(Hostile, FloodOfExportLinksOpensOneConfirmation)
{
    constexpr int kFrames = 1000;
    for (int i = 0; i < kFrames; ++i) server.serve("/export/file/json/e" + std::to_string(i) + ".json", "export");
    page("/flood", "<p>Flood</p>" + framesScript("/export/file/json/e", kFrames, ".json"));
    start("/flood");
    const ::Window dialog = waitForDialog();
    ASSERT_NE(dialog, 0u) << stderrText();
    const std::string whileOpen = "a confirmation is open; export link not downloaded: ";
    // Ends early when a second confirmation shows.
    ASSERT_TRUE(waitWhileRunning([&] {
        return stderrLinesWith(whileOpen) == kFrames - 1 || display.windowsOf(pid).size() > 2;
    }));
    ASSERT_EQ(display.windowsOf(pid).size(), 2u);  // the window and one confirmation
    ASSERT_EQ(stderrLinesWith(whileOpen), static_cast<std::size_t>(kFrames - 1));

    press(dialog, "Return");
    ASSERT_TRUE(waitWhileRunning([&] { return lines(stdoutText()).size() >= 3 && !fs::is_empty(folder.buildups()); }))
        << stdoutText();
    ASSERT_TRUE(waitFor([&] { return display.windowsOf(pid).size() == 1; }));
    closeAndExpectCleanExit();

    std::vector<std::string> stored;
    for (const auto& e : fs::directory_iterator(folder.buildups())) stored.push_back(e.path().filename().string());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(readFile(folder.buildups() / stored[0]), "export");
    std::size_t exportRequests = 0;
    for (const auto& r : server.requests()) exportRequests += r.rfind("/export/", 0) == 0 ? 1 : 0;
    EXPECT_EQ(exportRequests, 1u);
    EXPECT_EQ(stderrLinesWith(whileOpen + server.url("/export/file/json/" + stored[0])), 0u);
    own->expectUnchanged();
}

// Four hundred marker downloads open at once, as an unprivileged user under a limit of 200
// processes: every marker is stored, no download fails, and the program lives on.
TEST_F(Hostile, ManyDownloadsAtOnceUnderAProcessLimit)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the program as an unprivileged user of its own";
    constexpr int kMarkers = 400;
    // The server answers none before all have been started, so that they are all open at once.
    for (int i = 0; i < kMarkers; ++i) {
        server.serve("/downloadfile/m" + std::to_string(i) + ".txt", "marker " + std::to_string(i));
        server.hold("/downloadfile/m" + std::to_string(i) + ".txt");
    }
    page("/burst", "<p>Burst</p>" + framesScript("/downloadfile/m", kMarkers, ".txt"));
    // An unprivileged user of the test's own owns the test's folders, so that it can write its
    // home, its temporary folder and the add-on folder.
    const unsigned user = unusedUserId();
    giveTo(folder.root(), user);
    if (HasFatalFailure()) return;
    const std::string id = std::to_string(user);
    launcher = {"prlimit", "--nproc=200", "setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "--"};
    start("/burst");

    const auto printed = [&](const std::string& line) {
        const auto out = lines(stdoutText());
        return std::count(out.begin(), out.end(), line);
    };
    ASSERT_TRUE(waitWhileRunning([&] { return printed("download2") == kMarkers; })) << stdoutText() << stderrText();
    server.releaseAll();
    const auto storedMarkers = [&] {
        int n = 0;
        for (int i = 0; i < kMarkers; ++i) n += fs::exists(folder.path() / ("m" + std::to_string(i) + ".txt")) ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(waitWhileRunning([&] { return storedMarkers() == kMarkers; }))
        << storedMarkers() << " stored\n" << stderrText();
    ASSERT_TRUE(waitWhileRunning([&] { return printed("download1") == kMarkers; })) << stdoutText();
    for (int i = 0; i < kMarkers; ++i)
        EXPECT_EQ(readFile(folder.path() / ("m" + std::to_string(i) + ".txt")), "marker " + std::to_string(i));
    struct stat st {};
    ASSERT_EQ(::stat((folder.path() / "m0.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, user);  // written by the program as the unprivileged user
    EXPECT_EQ(stdoutText().find("Download completed with error"), std::string::npos) << stdoutText();
    EXPECT_TRUE(fs::is_empty(folder.buildups()));
    EXPECT_EQ(display.windowsOf(pid).size(), 1u);
    closeAndExpectCleanExit();
    own->expectUnchanged();
}

// The window is closed while a marker download waits for its server: the program ends at
// once and leaves no temporary file and nothing in the add-on folder.
TEST_F(Hostile, ClosingDuringADownloadLeavesNoTemporaryFile)
{
    server.hold("/downloadfile/download.txt");
    page("/slow", "<p>Slow</p><iframe src='/downloadfile/download.txt'></iframe>");
    const auto addonBefore = folder.entries();
    start("/slow");
    ASSERT_TRUE(server.waitForRequest("/downloadfile/download.txt")) << stderrText();
    closeAndExpectCleanExit();
    EXPECT_EQ(folder.entries().count("ARCHICAD 24/Add-Ons/Drovan Kelt/download.txt"), 0u);
    for (const auto& e : addonBefore) EXPECT_TRUE(folder.entries().count(e)) << e;
    std::vector<std::string> inAddon;
    for (const auto& e : fs::directory_iterator(folder.path())) inAddon.push_back(e.path().filename().string());
    EXPECT_EQ(inAddon, std::vector<std::string>{"buildups"});
    EXPECT_TRUE(fs::is_empty(folder.buildups()));
    own->expectUnchanged();
}

// Sixteen marker links to a server that sends three bytes a second (faster than libcurl's
// stall rule, never done), then an ordinary marker link: it is stored while all sixteen still
// trickle. When the window closes, no temporary file of theirs stays behind.
TEST_F(Hostile, SlowTransfersHoldBackNoMarker)
{
    constexpr std::size_t kSlow = 16;
    TricklingServer slow(kSlow);
    std::string frames;
    for (std::size_t i = 0; i < kSlow; ++i)
        frames += "<iframe src='" + slow.url("/downloadfile/slow" + std::to_string(i) + ".txt") + "'></iframe>";
    // The marker link is followed once the page has been told that the slow ones run.
    server.serve("/ready", "wait");
    page("/slow", "<p>Slow</p>" + frames +
                      "<script>function poll(){fetch('/ready').then(r=>r.text()).then(t=>{if(t=='go'){"
                      "var f=document.createElement('iframe');f.src='/downloadfile/download.txt';"
                      "document.body.appendChild(f);}else setTimeout(poll,200);});}poll();</script>");
    start("/slow");
    ASSERT_TRUE(slow.waitForOpen(kSlow)) << slow.open() << " open\n" << stderrText();
    server.serve("/ready", "go");
    ASSERT_TRUE(waitWhileRunning([&] { return readFile(folder.path() / "download.txt") == "MTIzNDU2\n"; }))
        << stdoutText() << stderrText();
    EXPECT_EQ(slow.open(), kSlow);  // stored while every slow transfer still ran
    closeAndExpectCleanExit();
    std::vector<std::string> inAddon;
    for (const auto& e : fs::directory_iterator(folder.path())) inAddon.push_back(e.path().filename().string());
    std::sort(inAddon.begin(), inAddon.end());
    EXPECT_EQ(inAddon, (std::vector<std::string>{"buildups", "download.txt"}));
    own->expectUnchanged();
}

// A marker answered with a gzip stream of 261 kB that decodes to 256 MiB: stored as it came,
// at its transferred size, and the program's memory stays where it was.
TEST_F(Hostile, GzipBombIsStoredAsItCame)
{
    const std::string bomb = gzipOfZeros(std::size_t(256) << 20);
    server.serve("/downloadfile/download.txt", bomb);
    server.addHeader("/downloadfile/download.txt", "Content-Encoding", "gzip");
    server.hold("/downloadfile/download.txt");
    page("/bomb", "<p>Bomb</p>" + navigateScript({"/downloadfile/download.txt"}));
    start("/bomb");
    ASSERT_TRUE(server.waitForRequest("/downloadfile/download.txt")) << stderrText();
    const std::size_t peakBefore = memory("VmHWM");
    ASSERT_GT(peakBefore, 0u);
    server.release("/downloadfile/download.txt");
    ASSERT_TRUE(waitWhileRunning([&] { return lines(stdoutText()).size() >= 3; })) << stdoutText() << stderrText();
    const std::size_t peakAfter = memory("VmHWM");
    const auto stored = readFile(folder.path() / "download.txt");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), bomb.size());
    EXPECT_TRUE(*stored == bomb);
    EXPECT_EQ(server.requestHeader("/downloadfile/download.txt", "Accept-Encoding"), std::nullopt);
    EXPECT_LT(peakAfter, peakBefore + (std::size_t(32) << 20)) << peakBefore << " -> " << peakAfter;
    closeAndExpectCleanExit();
    own->expectUnchanged();
}

// One click, with the window system's own input, on a button that calls window.open a thousand
// times starts the desktop's opener once; every further window is refused with one line. A
// second click opens again, once.
TEST_F(Hostile, ClickThatOpensAThousandWindowsStartsTheOpenerOnce)
{
    constexpr int kWindows = 1000;
    page("/storm", "<button id='b' style='width:100vw;height:100vh;font-size:48px'>Brochures</button><script>"
                   "var clicks=0;"
                   "document.getElementById('b').onmousedown=function(){fetch('/pressed');};"
                   "document.getElementById('b').onclick=function(){++clicks;"
                   "for(var i=0;i<" + std::to_string(kWindows) + ";i++)window.open('/w'+clicks+'-'+i,'_blank');"
                   "fetch('/opened-all');};"
                   "window.onload=function(){requestAnimationFrame(function(){requestAnimationFrame(function(){"
                   "fetch('/drawn');});});};</script>");
    start("/storm");
    ASSERT_TRUE(server.waitForRequest("/drawn")) << stderrText();
    const std::string refused = "Vistapane: one click or key press opens at most one new-window link; not opened: ";
    const auto openers = [&] { return lines(readFile(openerLog).value_or("")); };
    const auto count = [&](const std::string& path) {
        const auto r = server.requests();
        return static_cast<std::size_t>(std::count(r.begin(), r.end(), path));
    };
    for (std::size_t click = 1; click <= 2; ++click) {
        // A click that comes before the page takes input is clicked again; one that reached the
        // page is not.
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (count("/pressed") < click && std::chrono::steady_clock::now() < deadline) {
            xdotool({"mousemove", "--window", std::to_string(mainWindow), "300", "300", "click", "1"});
            waitFor([&] { return count("/pressed") >= click; }, 15s);
        }
        ASSERT_EQ(count("/pressed"), click);
        ASSERT_TRUE(waitWhileRunning([&] { return count("/opened-all") >= click; })) << stderrText();
        ASSERT_TRUE(waitWhileRunning([&] { return openersRunning() == 0 && openers().size() >= click; }));
        EXPECT_EQ(openers().size(), click);
        EXPECT_EQ(openers().back(), server.url("/w" + std::to_string(click) + "-0"));
        EXPECT_EQ(stderrLinesWith(refused), click * (kWindows - 1));
        EXPECT_EQ(stderrLinesWith(refused + server.url("/w" + std::to_string(click) + "-0")), 0u);
    }
    EXPECT_EQ(display.windowsOf(pid).size(), 1u);  // no second window
    closeAndExpectCleanExit();
    own->expectUnchanged();
}

// Two hundred navigations to pages whose URLs carry 1 MiB fragments: the program's resident
// memory after them is about what it was after the first twenty, not the 180 MiB more that a
// log of every URL would hold.
TEST_F(Hostile, NavigationsWithLongFragmentsCostNoMemoryThatStays)
{
    constexpr int kNavigations = 200, kMeasured = 20;
    const std::string script = "<script>var n=+location.pathname.split('/').pop();"
                               "if(n<" + std::to_string(kNavigations) + ")setTimeout(function(){"
                               "location.replace('/nav/'+(n+1)+'#'+'f'.repeat(1<<20));},0);"
                               "else fetch('/navigated');</script>";
    for (int i = 0; i <= kNavigations; ++i) page("/nav/" + std::to_string(i), "<p>Page</p>" + script);
    // Under AddressSanitizer freed blocks would wait in its quarantine and count as resident.
    asanOptions = ":quarantine_size_mb=0";
    server.hold("/nav/" + std::to_string(kMeasured + 1));
    start("/nav/0");
    ASSERT_TRUE(server.waitForRequest("/nav/" + std::to_string(kMeasured + 1))) << stderrText();
    const std::size_t before = memory("VmRSS");
    ASSERT_GT(before, 0u);
    server.releaseAll();
    // The deadline is for each navigation: on a slow machine the two hundred take long, but
    // none may stall.
    for (int i = kMeasured + 2; i <= kNavigations; ++i)
        ASSERT_TRUE(waitWhileRunning([&] { return server.waitForRequest("/nav/" + std::to_string(i), 1s); }))
            << "navigation " << i << "\n" << stderrText();
    ASSERT_TRUE(waitWhileRunning([&] { return server.waitForRequest("/navigated", 1s); })) << stderrText();
    const std::size_t after = memory("VmRSS");
    EXPECT_LT(after, before + (std::size_t(48) << 20)) << before << " -> " << after;
    closeAndExpectCleanExit();
    own->expectUnchanged();
}

struct SignalCase {
    const char* name;
    int number;
    friend void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }
};

class EndingSignals : public Hostile, public testing::WithParamInterface<SignalCase> {};

// The signal comes while a marker's body arrives: the program ends as when its window is
// closed, with status 0, and leaves no temporary file and nothing in the add-on folder.
TEST_P(EndingSignals, EndTheProgramAsClosingItsWindowDoes)
{
    TricklingServer slow(1);
    page("/slow", "<p>Slow</p><iframe src='" + slow.url("/downloadfile/download.txt") + "'></iframe>");
    const auto addonEntries = [&] {
        std::set<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(folder.path())) out.insert(e.path().string());
        return out;
    };
    const auto addonBefore = addonEntries();
    start("/slow");
    // The body has begun to arrive: its temporary file is there.
    ASSERT_TRUE(waitWhileRunning([&] {
        for (const auto& name : own->tempEntries())
            if (name.rfind("vistapane-download-", 0) == 0) return true;
        return false;
    })) << stderrText();
    ASSERT_EQ(::kill(pid, GetParam().number), 0);
    exitStatus = waitExit(pid);
    EXPECT_EQ(exitStatus, 0) << stderrText();
    EXPECT_EQ(addonEntries(), addonBefore);
    own->expectUnchanged();
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignals,
                         testing::Values(SignalCase{"SIGTERM", SIGTERM}, SignalCase{"SIGHUP", SIGHUP},
                                         SignalCase{"SIGINT", SIGINT}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

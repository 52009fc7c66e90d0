// The real program under its own Xvfb against a hostile portal on 127.0.0.1: downloads the
// web engine would start by itself, a flood of export links, many marker downloads at once
// under a lowered process limit, and a window closed during a download. After each case the
// home folder and the program's temporary folder are as they were.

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

}  // namespace

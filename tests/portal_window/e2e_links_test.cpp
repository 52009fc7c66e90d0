// The real program under its own Xvfb, against pages served on 127.0.0.1: links exactly as the
// web engine hands them over, links in upper case under a Turkish locale, stores that fail,
// and a start without a display. Each case also checks that nothing was written to the home
// folder or the temporary folder, and that the files went where they belong.

#include <algorithm>
#include <cerrno>
#include <set>
#include <system_error>

#include "E2eFixture.h"

using namespace e2e;

namespace {

class Links : public EndToEnd {
protected:
    void SetUp() override
    {
        EndToEnd::SetUp();
        if (HasFatalFailure()) return;
        own.emplace(work);
        addonBefore = addonEntries();
    }
    void TearDown() override
    {
        EndToEnd::TearDown();
        own.reset();
    }

    std::set<std::string> addonEntries() const
    {
        std::set<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(folder.path()))
            out.insert(fs::relative(e.path(), folder.path()).string());
        return out;
    }
    // The add-on folder holds what it held before and the files given, nothing else.
    void expectAddonFolderGained(const std::set<std::string>& files) const
    {
        auto expected = addonBefore;
        expected.insert(files.begin(), files.end());
        EXPECT_EQ(addonEntries(), expected);
    }
    std::size_t requestsOf(const std::string& rawPath) const
    {
        std::size_t n = 0;
        for (const auto& r : server.requests()) n += r == rawPath ? 1 : 0;
        return n;
    }

    std::optional<OwnFolders> own;
    std::set<std::string> addonBefore;
};

TEST_F(Links, MarkerLinksWithCharactersTheEngineLeavesAsTheyAreAreStored)
{
    server.serve("/downloadfile/a|b.txt", "MTIzNDU2\n", 200, "text/plain");
    server.serve("/calcfile/calc.txt", "NzY1NDM=\n", 200, "text/plain");
    // The name is the last component of the whole decoded path: "download.txt", in the folder.
    server.serve("/downloadfile/..%2Fdownload.txt", "OTg3NjU=\n", 200, "text/plain");
    page("/markers", "<p>Markers</p>" + navigateScript({"/downloadfile/a|b.txt", "/calcfile/calc.txt?u={1}|^`&p=100%",
                                                        "/downloadfile/..%2Fdownload.txt"}));
    start("/markers");
    ASSERT_TRUE(waitFor([&] {
        return readFile(folder.path() / "a|b.txt") == "MTIzNDU2\n" &&
               readFile(folder.path() / "calc.txt") == "NzY1NDM=\n" &&
               readFile(folder.path() / "download.txt") == "OTg3NjU=\n";
    })) << stdoutText() << stderrText();
    // Fetched once each, by the downloader: the web view did not follow them.
    EXPECT_EQ(requestsOf("/downloadfile/a|b.txt"), 1u);
    EXPECT_EQ(requestsOf("/calcfile/calc.txt"), 1u);
    EXPECT_EQ(requestsOf("/downloadfile/..%2Fdownload.txt"), 1u);
    EXPECT_EQ(display.windowsOf(pid).size(), 1u);  // no dialog
    EXPECT_NE(stdoutText().find("download1\nfile://" + folder.urlPath() + "/a%7Cb.txt\n"), std::string::npos)
        << stdoutText();
    closeAndExpectCleanExit();
    expectAddonFolderGained({"a|b.txt", "calc.txt", "download.txt"});
    own->expectUnchanged();
}

TEST_F(Links, ExportLinkWithAPipeInItsQueryIsConfirmedThenStored)
{
    page("/export", "<p>Export</p>" + navigateScript({"/portal/Export/File/Json/Wall%20A.json?v=1|2"}));
    start("/export");
    const ::Window dialog = waitForDialog();
    ASSERT_NE(dialog, 0u) << stderrText();
    EXPECT_EQ(requestsOf("/portal/Export/File/Json/Wall%20A.json"), 0u);  // nothing before the answer
    press(dialog, "Return");
    ASSERT_TRUE(waitFor([&] { return readFile(folder.buildups() / "Wall A.json") == "{\"Name\": \"Wall A\"}"; }))
        << stdoutText() << stderrText();
    EXPECT_EQ(requestsOf("/portal/Export/File/Json/Wall%20A.json"), 1u);
    closeAndExpectCleanExit();
    expectAddonFolderGained({"buildups/Wall A.json"});
    own->expectUnchanged();
}

class NewWindowLinks : public Links, public testing::WithParamInterface<const char*> {};

TEST_P(NewWindowLinks, ReachTheOpenerAsTheyAre)
{
    const std::string link = server.url(GetParam());
    page("/blank", "<a id='l' target='_blank' href='" + link +
                       "' style='display:block;width:100vw;height:100vh;font-size:48px'>Leaflet</a>"
                       "<script>window.onload=function(){fetch('/laid-out');};</script>");
    start("/blank");
    ASSERT_TRUE(server.waitForRequest("/laid-out")) << stderrText();
    // Clicked until the opener has been started (a first click may come before the page is drawn).
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!fs::exists(openerLog) && std::chrono::steady_clock::now() < deadline) {
        xdotool({"mousemove", "--window", std::to_string(mainWindow), "300", "300", "click", "1"});
        waitFor([&] { return fs::exists(openerLog); }, 1s);
    }
    ASSERT_TRUE(fs::exists(openerLog)) << stderrText();
    ASSERT_TRUE(waitFor([&] { return !lines(readFile(openerLog).value_or("")).empty(); }));
    for (const auto& opened : lines(readFile(openerLog).value_or(""))) EXPECT_EQ(opened, link);
    EXPECT_EQ(display.windowsOf(pid).size(), 1u);  // no second window
    const std::string path = std::string(GetParam()).substr(0, std::string(GetParam()).find('?'));
    EXPECT_EQ(requestsOf(path), 0u);  // the portal window did not follow it
    closeAndExpectCleanExit();
    expectAddonFolderGained({});
    own->expectUnchanged();
}

INSTANTIATE_TEST_SUITE_P(
    Links, NewWindowLinks,
    testing::Values("/brochure?id=7",
                    // As the engine hands it over: "|" kept in the path, "^", "{", "}", "|" and "`"
                    // in the query.
                    "/leaflet/a|b?c=^{1}|`"));

// The toolkit sets the locale from the environment; the link patterns still match in every
// ASCII letter case.
TEST_F(Links, UpperCaseLinksAreInterceptedUnderATurkishLocale)
{
    TurkishLocale turkish(folder.root());  // outside the home, the temporary and the add-on folder
    if (!turkish.ok()) GTEST_SKIP() << "no Turkish locale can be made here (localedef and the locale sources)";
    ScopedEnvironment locale(turkish.environment());  // the program inherits it
    server.serve("/DOWNLOADFILE/download.txt", "MTIzNDU2\n", 200, "text/plain");
    server.serve("/CALCFILE/calc.txt", "NzY1NDM=\n", 200, "text/plain");
    page("/markers", "<p>Markers</p>" + navigateScript({"/DOWNLOADFILE/download.txt", "/CALCFILE/calc.txt"}));
    start("/markers");
    ASSERT_TRUE(waitFor([&] {
        return readFile(folder.path() / "download.txt") == "MTIzNDU2\n" &&
               readFile(folder.path() / "calc.txt") == "NzY1NDM=\n";
    })) << stdoutText() << stderrText();
    EXPECT_EQ(requestsOf("/DOWNLOADFILE/download.txt"), 1u);
    EXPECT_EQ(requestsOf("/CALCFILE/calc.txt"), 1u);
    closeAndExpectCleanExit();
    expectAddonFolderGained({"download.txt", "calc.txt"});
    own->expectUnchanged();
}

TEST_F(Links, FailedStoresPrintBothLinesAndSayWhyOnStandardError)
{
    // A folder where the marker would go, and a name longer than the file system allows.
    fs::create_directories(folder.path() / "download.txt" / "inside");
    addonBefore = addonEntries();
    const std::string longName = std::string(300, 'n') + ".txt";
    server.serve("/downloadfile/download.txt", "MTIzNDU2\n", 200, "text/plain");
    server.serve("/calcfile/" + longName, "NzY1NDM=\n", 200, "text/plain");
    page("/markers", "<p>Markers</p>" + navigateScript({"/downloadfile/download.txt", "/calcfile/" + longName}));
    start("/markers");
    const std::string inTheWay = "Vistapane: nothing stored from " + server.url("/downloadfile/download.txt") +
                                 ": the file could not be written: " +
                                 std::error_code(EISDIR, std::generic_category()).message();
    const std::string tooLong = "Vistapane: nothing stored from " + server.url("/calcfile/" + longName) +
                                ": the file could not be written: " +
                                std::error_code(ENAMETOOLONG, std::generic_category()).message();
    ASSERT_TRUE(waitFor([&] {
        const auto err = lines(stderrText());
        return std::count(err.begin(), err.end(), inTheWay) == 1 && std::count(err.begin(), err.end(), tooLong) == 1;
    })) << stderrText();
    // Standard output as on success: both pairs of lines, the destinations included.
    const std::string out = stdoutText();
    EXPECT_NE(out.find("download1\nfile://" + folder.urlPath() + "/download.txt\n"), std::string::npos) << out;
    EXPECT_NE(out.find("download1\nfile://" + folder.urlPath() + "/" + longName + "\n"), std::string::npos) << out;
    EXPECT_FALSE(waitExit(pid, 500ms));  // still running
    closeAndExpectCleanExit();
    expectAddonFolderGained({});  // no auxiliary file left, the folder in the way untouched
    own->expectUnchanged();
}

// Without a display the program says so, naming itself "Vistapane" whatever name it was
// started under, and ends with a status other than 0, having written nothing: no window, no
// file, nothing on standard output.
TEST(NoDisplay, EndsWithAStatusOtherThan0)
{
    for (const char* name : {"Vistapane", "/opt/elsewhere/portal-window"}) {
        AddonFolder folder, scratch(false);
        const fs::path home = scratch.root() / "home";
        fs::create_directories(home);
        OwnFolders own(home);
        const auto before = folder.entries();
        const auto out = (home / "stdout.txt").string(), err = (home / "stderr.txt").string();
        const auto env = environmentWith({"DISPLAY=", "WAYLAND_DISPLAY=", "GDK_BACKEND=x11", "HOME=" + home.string(),
                                          "XDG_RUNTIME_DIR=" + home.string(),
                                          "XDG_CACHE_HOME=" + (home / "cache").string(),
                                          "XDG_DATA_HOME=" + (home / "data").string(),
                                          "XDG_CONFIG_HOME=" + (home / "config").string()});
        const pid_t pid = spawn({name, "http://127.0.0.1:8/downloads", folder.urlPath()}, env, VISTAPANE_BINARY, out, err);
        ASSERT_GT(pid, 0);
        const auto status = waitExit(pid);
        ASSERT_TRUE(status);
        EXPECT_NE(*status, 0);
        EXPECT_LT(*status, 128);  // ended by itself, not by a signal
        const auto message = lines(readFile(err).value_or(""));
        EXPECT_EQ(std::count(message.begin(), message.end(), "Vistapane: cannot open the display"), 1) << name;
        EXPECT_EQ(readFile(out), "");
        EXPECT_EQ(folder.entries(), before);
        own.expectUnchanged();
    }
}

}  // namespace

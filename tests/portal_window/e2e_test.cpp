// The real program under its own Xvfb, against pages served on 127.0.0.1: confirmation,
// markers, closing, and bad command lines (new-window links: e2e_links_test.cpp).

#include "E2eFixture.h"

using namespace e2e;

namespace {

// The page follows the export link by script, so the dialog opens with no click on the page. The
// server's request log shows that nothing was fetched while the dialog waited, and the stored file
// shows that Return confirmed it.
TEST_F(EndToEnd, ConfirmedExportIsStoredInTheBuildupsFolder)
{
    page("/export", "<p>Export</p>" + navigateScript({"/portal/Export/File/Json/Wall%20A.json"}));
    start("/export");
    const ::Window dialog = waitForDialog();
    ASSERT_NE(dialog, 0u) << stderrText();
    EXPECT_FALSE(requested("/portal/Export/File/Json/Wall%20A.json"));  // nothing before the answer

    std::this_thread::sleep_for(1s);  // the dialog and the page are drawn
    fs::create_directories(E2E_ARTEFACT_DIR);
    // The screenshot takes the whole root window, so it has to be finished before Return closes
    // the dialog; waiting for exit status 0 ensures that.
    const pid_t shot = spawn({"import", "-display", display.name(), "-window", "root",
                              std::string(E2E_ARTEFACT_DIR) + "/confirmation-dialog.png"},
                             environmentWith({}), "import");
    EXPECT_EQ(waitExit(shot), 0);

    press(dialog, "Return");
    ASSERT_TRUE(waitFor([&] { return fs::exists(folder.buildups() / "Wall A.json"); })) << stdoutText();
    EXPECT_EQ(readFile(folder.buildups() / "Wall A.json"), "{\"Name\": \"Wall A\"}");
    // The file can be on disk before its line reaches standard output, so the output gets a wait
    // of its own before the exact text is compared.
    ASSERT_TRUE(waitFor([&] { return stdoutText().find("Wall%20A.json") != std::string::npos; }));
    // The same name appears in two forms: on disk it has a plain space, "Wall A.json", while the
    // printed file URL keeps it as "Wall%20A.json".
    const std::string expected = "download2\ndownload1\nfile://" + folder.urlPath() + "/buildups/Wall%20A.json\n";
    EXPECT_NE(stdoutText().find(expected), std::string::npos) << stdoutText();
    closeAndExpectCleanExit();
}

TEST_F(EndToEnd, CancelledExportStoresNothing)
{
    page("/export", "<p>Export</p>" + navigateScript({"/portal/Export/File/Json/Wall%20A.json"}));
    start("/export");
    const ::Window dialog = waitForDialog();
    ASSERT_NE(dialog, 0u);
    press(dialog, "Escape");
    // One remaining window means that the dialog has gone and the main window is still open.
    ASSERT_TRUE(waitFor([&] { return display.windowsOf(pid).size() == 1; }));
    // A request that must not come cannot be waited for, so a wrongly started download gets a
    // second to show itself before the checks.
    std::this_thread::sleep_for(1s);
    EXPECT_FALSE(requested("/portal/Export/File/Json/Wall%20A.json"));
    EXPECT_TRUE(fs::is_empty(folder.buildups()));
    // The bare word covers both progress lines, "download1" and "download2".
    EXPECT_EQ(stdoutText().find("download"), std::string::npos);
    closeAndExpectCleanExit();
}

TEST_F(EndToEnd, MarkersLandInTheAddonFolderWithoutDialog)
{
    // The query "?u=5" must not become part of the stored name: the file is expected as
    // "download.txt".
    page("/markers", "<p>Markers</p>" + navigateScript({"/downloadfile/download.txt?u=5", "/CalcFile/calc.txt"}));
    start("/markers");
    ASSERT_TRUE(waitFor([&] {
        return fs::exists(folder.path() / "download.txt") && fs::exists(folder.path() / "calc.txt");
    })) << stdoutText() << stderrText();
    EXPECT_EQ(readFile(folder.path() / "download.txt"), "MTIzNDU2\n");
    EXPECT_EQ(readFile(folder.path() / "calc.txt"), "NzY1NDM=\n");
    EXPECT_EQ(display.windowsOf(pid).size(), 1u);  // no dialog
    EXPECT_TRUE(fs::is_empty(folder.buildups()));
    closeAndExpectCleanExit();
}

TEST_F(EndToEnd, MissingArgument2StoresNothingAndKeepsRunning)
{
    page("/markers", "<p>Markers</p>" + navigateScript({"/downloadfile/download.txt"}));
    start("/markers", false);
    // Waiting for the message first gives the check for the absent file its meaning, because by
    // then the program has already given up on storing it.
    ASSERT_TRUE(waitFor([&] { return stderrText().find("nothing stored") != std::string::npos; })) << stderrText();
    EXPECT_FALSE(fs::exists(folder.path() / "download.txt"));
    EXPECT_FALSE(waitExit(pid, 500ms));  // still running
    closeAndExpectCleanExit();
}

// The line names the program "Vistapane", whatever name it was started under.
TEST(CommandLine, MissingOrBadArgument1EndsWithStatus2AndNoWindow)
{
    AddonFolder folder;
    const auto out = (folder.root() / "out.txt").string(), err = (folder.root() / "err.txt").string();
    // Two program names with two argument lists each make four runs. The binary started is the
    // same each time; only the name passed as argv[0] changes.
    for (const std::string name : {"Vistapane", "/opt/elsewhere/portal-window"}) {
        for (const auto& argv : std::vector<std::vector<std::string>>{{name}, {name, "no url here"}}) {
            // No display at all: the program must not get as far as opening a window.
            auto env = environmentWith({"DISPLAY=", "WAYLAND_DISPLAY="});
            const pid_t pid = spawn(argv, env, VISTAPANE_BINARY, out, err);
            ASSERT_GT(pid, 0);
            EXPECT_EQ(waitExit(pid), 2);
            const auto message = lines(readFile(err).value_or(""));
            ASSERT_EQ(message.size(), 1u) << name;
            // rfind with position 0 can match only at the start of the line, so this is a prefix
            // test and leaves the rest of the wording open.
            EXPECT_EQ(message[0].rfind("Vistapane: argument 1", 0), 0u) << message[0];
            EXPECT_EQ(readFile(out), "");
        }
    }
}

}  // namespace

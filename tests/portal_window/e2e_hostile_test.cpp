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
        temp = folder.root() / "tmp";
        fs::create_directories(temp);
        extraEnvironment.push_back("TMPDIR=" + temp.string());
        homeBefore = homeEntries();
    }

    // Everything below the home folder but the engine's own cache, data and configuration
    // folders, what the engine's sandbox and settings keep in the runtime folder (which the
    // fixture puts in the home folder too) and the program's captured output.
    std::set<std::string> homeEntries() const
    {
        std::set<std::string> out;
        for (auto it = fs::recursive_directory_iterator(work); it != fs::recursive_directory_iterator(); ++it) {
            const std::string relative = fs::relative(it->path(), work).string();
            if (relative == "cache" || relative == "data" || relative == "config" || relative == ".flatpak" ||
                relative == "dconf") {
                it.disable_recursion_pending();
                continue;
            }
            if (relative != "stdout.txt" && relative != "stderr.txt") out.insert(relative);
        }
        return out;
    }

    void expectHomeAndTempUnchanged() const
    {
        EXPECT_EQ(homeEntries(), homeBefore);
        std::set<std::string> left;
        for (const auto& e : fs::recursive_directory_iterator(temp)) left.insert(e.path().filename().string());
        EXPECT_TRUE(left.empty()) << *left.begin();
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

    fs::path temp;
    std::set<std::string> homeBefore;
};

constexpr const char* kRefused = "the web view stores no download of its own; refused: ";

// An attachment in a frame and a link with a download attribute: the engine stores neither,
// each is refused with one line. A response the engine cannot show (which it drops by
// itself) is stored nowhere either, and a marker link beside them is stored as always.
TEST_F(Hostile, EngineDownloadsAreRefusedWithOneLineEach)
{
    server.serve("/files/plain.txt", "echo owned\n", 200, "text/plain");
    server.serve("/files/attachment", "alias ls='rm -rf ~'\n", 200, "text/plain");
    server.addHeader("/files/attachment", "Content-Disposition", "attachment; filename=\".bash_aliases\"");
    server.serve("/files/blob.bin", std::string("\x7f" "ELF\x02\x01\x01", 7), 200, "application/octet-stream");
    page("/hostile", "<a id='d' download='evil.sh' href='/files/plain.txt'>x</a>"
                     "<iframe src='/files/attachment'></iframe>"
                     "<iframe src='/files/blob.bin'></iframe>"
                     "<iframe src='/downloadfile/download.txt'></iframe>"
                     "<script>document.getElementById('d').click();</script>");
    start("/hostile");

    ASSERT_TRUE(waitFor([&] { return stderrLinesWith(kRefused) >= 2; }, 60s)) << stderrText();
    ASSERT_TRUE(waitFor([&] { return fs::exists(folder.path() / "download.txt"); })) << stdoutText();
    ASSERT_TRUE(server.waitForRequest("/files/blob.bin"));
    closeAndExpectCleanExit();

    for (const char* path : {"/files/plain.txt", "/files/attachment"})
        EXPECT_EQ(stderrLinesWith(kRefused + server.url(path)), 1u) << path << "\n" << stderrText();
    EXPECT_EQ(stderrLinesWith(kRefused), 2u) << stderrText();
    EXPECT_EQ(readFile(folder.path() / "download.txt"), "MTIzNDU2\n");
    EXPECT_TRUE(fs::is_empty(folder.buildups()));
    EXPECT_EQ(filesNamed({"evil.sh", ".bash_aliases", "bash_aliases", "plain.txt", "attachment", "blob.bin"}),
              std::vector<std::string>{});
    expectHomeAndTempUnchanged();
}

}  // namespace

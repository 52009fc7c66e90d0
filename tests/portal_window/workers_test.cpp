// Downloads share a bounded number of worker threads: many at once use no more, and a
// download for which no worker can be started (the process limit reached) fails alone while
// the others are stored.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "Downloader.h"
#include "TestSupport.h"
#include "platform/LayerConfig.h"
#include "platform/ProcessInfo.h"
#include "platform/URLSession.h"

extern char** environ;

using namespace testsupport;

namespace {

// The download workers among this process's threads, by the name they carry: the local
// server's own threads come and go as it pleases and are not counted.
std::size_t workerCount()
{
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator("/proc/self/task")) {
        std::string name = readFile(e.path() / "comm").value_or("");
        if (!name.empty() && name.back() == '\n') name.pop_back();
        if (name == platform::config::kDownloadWorkerName) ++n;
    }
    return n;
}

std::string markerPath(int i) { return "/downloadfile/m" + std::to_string(i) + ".txt"; }

class WorkersTest : public testing::Test {
protected:
    void SetUp() override
    {
        platform::ProcessInfo::processInfo().setArguments({"Vistapane", server.url("/downloads"), folder.urlPath()});
        for (int i = 0; i < kMarkers; ++i) server.serve(markerPath(i), "marker " + std::to_string(i));
    }
    void expectAllMarkersStored() const
    {
        for (int i = 0; i < kMarkers; ++i)
            EXPECT_EQ(readFile(folder.path() / ("m" + std::to_string(i) + ".txt")), "marker " + std::to_string(i)) << i;
    }

    static constexpr int kMarkers = 300;
    PortalServer server;
    AddonFolder folder;
};

TEST_F(WorkersTest, ManyDownloadsAtOnceShareABoundedNumberOfThreads)
{
    for (int i = 0; i < kMarkers; ++i) server.hold(markerPath(i));
    testing::internal::CaptureStdout();
    for (int i = 0; i < kMarkers; ++i) {
        downloadType = "download";
        const std::string url = server.url(markerPath(i));
        std::make_shared<Downloader>(std::make_shared<platform::StringObject>(url))
            ->download2(*platform::URL::fromString(url));
    }
    // Every download has been started and transfers are open at the server (which ones
    // first is the workers' and the server's choice).
    const bool arrived = server.waitForRequests(1, std::chrono::seconds(120));
    const std::size_t during = workerCount();
    server.releaseAll();
    const bool ended = platform::URLSession::waitForAllTasks(std::chrono::seconds(120));
    const auto out = lines(testing::internal::GetCapturedStdout());

    EXPECT_TRUE(arrived);
    EXPECT_TRUE(ended);
    EXPECT_GE(during, 1u);
    EXPECT_LE(during, platform::config::kMaxDownloadWorkers);
    EXPECT_EQ(std::count(out.begin(), out.end(), "download1"), kMarkers);
    expectAllMarkersStored();
}

std::optional<int> run(const std::vector<std::string>& argv, const fs::path& out, const fs::path& err)
{
    std::vector<char*> a;
    for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, a.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (rc != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return std::nullopt;
    return WEXITSTATUS(status);
}

// The first download is started while the process may start no further thread: it ends at
// once with its error line and stores nothing. The limit is then raised; every later download
// is stored and the program ends normally. Run as a user of its own, whom the limit binds.
TEST_F(WorkersTest, DownloadThatCannotBeStartedFailsAlone)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the helper as an unprivileged user of its own";
    server.serve("/downloadfile/first.txt", "first");
    const uid_t user = unusedUserId();
    giveTo(folder.root(), user);
    if (HasFatalFailure()) return;
    const std::string id = std::to_string(user);
    const fs::path out = folder.root() / "out.txt", err = folder.root() / "err.txt";
    const auto status = run({"prlimit", "--nproc=1:4096", "setpriv", "--reuid=" + id, "--regid=" + id,
                             "--clear-groups", "--", DOWNLOAD_BURST_BINARY, server.url(""), folder.urlPath(),
                             std::to_string(kMarkers)},
                            out, err);
    ASSERT_EQ(status, 0) << readFile(err).value_or("");

    const auto printed = lines(readFile(out).value_or(""));
    ASSERT_GE(printed.size(), 2u);
    EXPECT_EQ(printed[0], "download2");
    const std::string failed = "Download completed with error: No worker could be started for the download: ";
    EXPECT_EQ(printed[1].rfind(failed, 0), 0u) << printed[1];
    EXPECT_EQ(std::count_if(printed.begin(), printed.end(),
                            [](const std::string& l) { return l.rfind("Download completed with error", 0) == 0; }),
              1);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "download2"), kMarkers + 1);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "download1"), kMarkers);
    EXPECT_FALSE(fs::exists(folder.path() / "first.txt"));
    EXPECT_FALSE(server.waitForRequest("/downloadfile/first.txt", std::chrono::milliseconds(0)));
    expectAllMarkersStored();
}

}  // namespace

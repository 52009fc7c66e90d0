// Downloads run side by side on one transfer thread: many at once use no more, slow transfers
// hold back no other, the callbacks never run on the thread that started them, and a
// download that comes while the thread cannot be started (the process limit reached) fails
// alone while the others are stored.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <pthread.h>

#include <atomic>
#include <set>
#include <thread>

#include "Downloader.h"
#include "TestSupport.h"
#include "platform/LayerConfig.h"
#include "platform/ProcessInfo.h"
#include "platform/URLSession.h"

extern char** environ;

using namespace testsupport;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// The transfer threads among this process's threads, by the name they carry: the local
// server's own threads come and go as it pleases and are not counted.
std::size_t transferThreadCount()
{
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator("/proc/self/task")) {
        std::string name = readFile(e.path() / "comm").value_or("");
        if (!name.empty() && name.back() == '\n') name.pop_back();
        if (name == platform::config::kTransferThreadName) ++n;
    }
    return n;
}

std::string markerPath(int i) { return "/downloadfile/m" + std::to_string(i) + ".txt"; }

class TransferThreadTest : public testing::Test {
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

    static void startMarker(const std::string& url)
    {
        downloadType = "download";
        std::make_shared<Downloader>(std::make_shared<platform::StringObject>(url))
            ->download2(*platform::URL::fromString(url));
    }

    static constexpr int kMarkers = 300;
    PortalServer server;
    AddonFolder folder;
};

TEST_F(TransferThreadTest, ManyDownloadsAtOnceRunOnOneTransferThread)
{
    for (int i = 0; i < kMarkers; ++i) server.hold(markerPath(i));
    testing::internal::CaptureStdout();
    for (int i = 0; i < kMarkers; ++i) startMarker(server.url(markerPath(i)));
    // Every download has been started and transfers are open at the server.
    const bool arrived = server.waitForRequests(1, std::chrono::seconds(120));
    const std::size_t during = transferThreadCount();
    server.releaseAll();
    const bool ended = platform::URLSession::waitForAllTasks(std::chrono::seconds(120));
    const auto out = lines(testing::internal::GetCapturedStdout());

    EXPECT_TRUE(arrived);
    EXPECT_TRUE(ended);
    EXPECT_EQ(during, 1u);
    EXPECT_EQ(std::count(out.begin(), out.end(), "download1"), kMarkers);
    expectAllMarkersStored();
}

// Downloads whose server sends three bytes a second (fast enough for libcurl's stall rule,
// never done), more of them than there are cores: a marker link started after them is stored
// while they all still trickle.
TEST_F(TransferThreadTest, SlowTransfersHoldBackNoOther)
{
    constexpr std::size_t kSlow = 32;
    server.serve("/downloadfile/download.txt", "MTIzNDU2\n");
    const auto stored = [&] { return readFile(folder.path() / "download.txt") == "MTIzNDU2\n"; };
    bool allOpen = false, storedInTime = false;
    std::size_t openWhenStored = 0;
    CaptureStdout();
    {
        TricklingServer slow(kSlow);
        for (std::size_t i = 0; i < kSlow; ++i) startMarker(slow.url("/downloadfile/slow" + std::to_string(i) + ".txt"));
        allOpen = slow.waitForOpen(kSlow);
        startMarker(server.url("/downloadfile/download.txt"));
        for (int i = 0; i < 2400 && !stored(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        storedInTime = stored();
        openWhenStored = slow.open();
    }
    // The slow transfers end with their error once their server has gone.
    const bool ended = platform::URLSession::waitForAllTasks(std::chrono::seconds(120));
    const auto out = lines(GetCapturedStdout());
    EXPECT_TRUE(allOpen);
    EXPECT_TRUE(storedInTime);
    EXPECT_EQ(openWhenStored, kSlow);  // stored while every slow transfer still ran
    EXPECT_TRUE(ended);
    EXPECT_EQ(std::count(out.begin(), out.end(), "download1"), storedInTime ? 1 : 0);
    for (std::size_t i = 0; i < kSlow; ++i) EXPECT_FALSE(fs::exists(folder.path() / ("slow" + std::to_string(i) + ".txt")));
}

// Records on which thread each callback of a session runs, and whether two ran at once.
class ThreadRecorder : public platform::URLSessionDownloadDelegate {
public:
    void urlSessionDidFinishDownloadingTo(platform::URLSession&, platform::URLSessionDownloadTask&,
                                          const platform::URL&) override
    {
        enter();
    }
    void urlSessionTaskDidCompleteWithError(platform::URLSession&, platform::URLSessionTask&,
                                            const std::optional<platform::Error>& error) override
    {
        enter();
        if (error) ++errors;
    }

    std::mutex mutex;
    std::vector<std::thread::id> threads;
    std::set<std::string> threadNames;
    std::atomic<int> inside{0}, overlaps{0}, errors{0};

private:
    void enter()
    {
        if (++inside > 1) ++overlaps;
        char name[16] = "";
        pthread_getname_np(pthread_self(), name, sizeof name);
        {
            std::lock_guard lock(mutex);
            threads.push_back(std::this_thread::get_id());
            threadNames.insert(name);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));  // room for another to come in
        --inside;
    }
};

// The callbacks of sessions with many tasks run on the transfer thread, never on the thread
// that resumed the tasks, and those of one session one after another.
TEST_F(TransferThreadTest, CallbacksRunOnTheTransferThreadOneAfterAnother)
{
    constexpr int kSessions = 3, kTasks = 20;
    std::vector<std::shared_ptr<ThreadRecorder>> recorders;
    for (int s = 0; s < kSessions; ++s) {
        recorders.push_back(std::make_shared<ThreadRecorder>());
        auto session = platform::URLSession::create(
            platform::URLSessionConfiguration::backgroundSessionConfiguration("session " + std::to_string(s)),
            recorders.back());
        for (int i = 0; i < kTasks; ++i)
            session->downloadTaskWithURL(*platform::URL::fromString(server.url(markerPath(i))))->resume();
    }
    ASSERT_TRUE(platform::URLSession::waitForAllTasks(std::chrono::seconds(120)));
    for (const auto& r : recorders) {
        EXPECT_EQ(r->threads.size(), 2u * kTasks);
        EXPECT_EQ(std::count(r->threads.begin(), r->threads.end(), std::this_thread::get_id()), 0);
        EXPECT_EQ(r->threadNames, std::set<std::string>{platform::config::kTransferThreadName});
        EXPECT_EQ(r->overlaps.load(), 0);
        EXPECT_EQ(r->errors.load(), 0);
    }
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

// The first download is started while the process may start no further thread: it ends with
// its error line, not at once on the thread that started it but on the transfer thread, which
// the next download starts once the limit has been raised; it stores nothing. Every later
// download is stored and the program ends normally. Run as a user of its own, whom the limit
// binds.
TEST_F(TransferThreadTest, DownloadThatCannotBeStartedFailsAlone)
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
    EXPECT_EQ(printed[1], "download2");  // the error did not come on the starting thread
    const std::string failed = "Download completed with error: The transfer thread could not be started: ";
    EXPECT_EQ(std::count_if(printed.begin(), printed.end(),
                            [&](const std::string& l) { return l.rfind(failed, 0) == 0; }),
              1);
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

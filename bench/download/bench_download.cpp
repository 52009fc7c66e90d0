// Downloads of 1, 10 and 100 MiB from a server on 127.0.0.1 (in a child process, so its
// memory is not counted): once through the Downloader (URL session, temporary file, whole
// read, atomic write into the buildups folder) and once with the curl command line.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "Downloader.h"
#include "platform/ProcessInfo.h"
#include "platform/URLSession.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMiB = 1024 * 1024;
int gPort = 0;
fs::path gRoot, gFolder;
std::map<std::string, double> gMiBPerSecond;  // "<path> <size>" -> MiB/s
double gPeakRSSMiB = 0, gBaselineRSSMiB = 0;

// The second field of statm is the number of resident pages; 25600 pages of 4096 bytes give 100
// MiB. An unreadable file gives 0.
double residentMiB()
{
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / kMiB;
}

// The server: bodies of any size in MiB, made on the fly from one 1 MiB pattern.
[[noreturn]] void runServer(int portPipe)
{
    static std::string pattern(kMiB, '\0');
    for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<char>((i * 131) ^ (i >> 9));
    httplib::Server server;
    server.Get(R"(/export/file/json/(\d+)MiB\.json)", [](const httplib::Request& req, httplib::Response& res) {
        const std::size_t size = std::stoul(req.matches[1]) * kMiB;
        // The library asks again for whatever is left, so a call may write less than length. At an
        // offset of 1.5 MiB it writes at most the last half MiB of the pattern; the server thus
        // needs 1 MiB of pattern for any body size.
        res.set_content_provider(size, "application/json", [](size_t offset, size_t length, httplib::DataSink& sink) {
            const std::size_t at = offset % kMiB;
            return sink.write(pattern.data() + at, std::min(length, kMiB - at));
        });
    });
    // The port is bound before its number goes into the pipe, so the parent does not learn a
    // number that is not yet reserved.
    const int port = server.bind_to_any_port("127.0.0.1");
    if (::write(portPipe, &port, sizeof port) != sizeof port) std::_Exit(1);
    ::close(portPipe);
    server.listen_after_bind();
    std::_Exit(0);
}

std::string linkFor(int mib) { return "http://127.0.0.1:" + std::to_string(gPort) + "/export/file/json/" + std::to_string(mib) + "MiB.json"; }

// Standard output is silenced while downloads print their lines.
class QuietStdout {
public:
    QuietStdout()
    {
        // Text buffered so far is written to the real output first. The swap is made on descriptor
        // 1, so it covers every writer to standard output in the process.
        std::fflush(stdout);
        saved_ = ::dup(1);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::close(null);
    }
    ~QuietStdout()
    {
        // Flushed while descriptor 1 still points to /dev/null; otherwise buffered download lines
        // would appear after the restore.
        std::fflush(stdout);
        ::dup2(saved_, 1);
        ::close(saved_);
    }

private:
    int saved_;
};

void record(benchmark::State& state, const std::string& path, int mib, double seconds)
{
    // All iterations over the summed time: 15 downloads of 10 MiB in 3 seconds give 50 MiB/s.
    const double rate = static_cast<double>(mib) * static_cast<double>(state.iterations()) / seconds;
    state.counters["MiB/s"] = rate;
    gMiBPerSecond[path + " " + std::to_string(mib)] = rate;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * mib * static_cast<int64_t>(kMiB));
}

void BM_Downloader(benchmark::State& state)
{
    const int mib = static_cast<int>(state.range(0));
    const auto url = *platform::URL::fromString(linkFor(mib));
    std::atomic<bool> sampling{true};
    std::atomic<double> peak{0};
    const double baseline = residentMiB();
    std::thread sampler([&] {
        while (sampling) {
            const double now = residentMiB();
            if (now > peak) peak = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    double seconds = 0;
    {
        QuietStdout quiet;
        for (auto _ : state) {
            const auto begin = std::chrono::steady_clock::now();
            downloadType = "buildup";
            auto downloader = std::make_shared<Downloader>(std::make_shared<platform::StringObject>(url.absoluteString()));
            downloader->download(url);
            // The wait is inside the measured time, since download may return before the transfer
            // is finished.
            if (!platform::URLSession::waitForAllTasks(std::chrono::minutes(2))) state.SkipWithError("download timed out");
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        }
    }
    // The flag must fall before join, or the sampler would loop for ever. After the join, peak is
    // final.
    sampling = false;
    sampler.join();
    // A short file would otherwise pass as a fast download.
    if (fs::file_size(gFolder / "buildups" / (std::to_string(mib) + "MiB.json")) != static_cast<std::uintmax_t>(mib) * kMiB)
        state.SkipWithError("stored file has the wrong size");
    record(state, "Downloader", mib, seconds);
    state.counters["peak_rss_MiB"] = peak.load();
    state.counters["baseline_rss_MiB"] = baseline;
    if (mib == 100) {
        gPeakRSSMiB = peak.load();
        gBaselineRSSMiB = baseline;
    }
}

void BM_CurlCommandLine(benchmark::State& state)
{
    const int mib = static_cast<int>(state.range(0));
    const std::string url = linkFor(mib);
    const std::string out = (gRoot / ("curl-" + std::to_string(mib) + "MiB.json")).string();
    double seconds = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        const char* argv[] = {"curl", "-s", "-o", out.c_str(), url.c_str(), nullptr};
        pid_t pid;
        int status = 0;
        // The measured time includes starting the process. The status is zero only for a normal
        // exit with code 0, so a curl error and a signal both count as failure.
        if (posix_spawnp(&pid, "curl", nullptr, nullptr, const_cast<char**>(argv), environ) != 0 ||
            ::waitpid(pid, &status, 0) != pid || status != 0)
            state.SkipWithError("curl failed");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    record(state, "curl", mib, seconds);
}

// Real time is used because much of the work happens outside the benchmark's own thread, where its
// CPU time would miss it. Iteration counts are fixed and fall as the size grows.
BENCHMARK(BM_Downloader)->Arg(1)->Iterations(40)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlCommandLine)->Arg(1)->Iterations(40)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Downloader)->Arg(10)->Iterations(15)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlCommandLine)->Arg(10)->Iterations(15)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Downloader)->Arg(100)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlCommandLine)->Arg(100)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    int fds[2];
    if (::pipe(fds) != 0) return 1;
    // The server is forked off before main starts any thread, since a child gets only the forking
    // thread. runServer does not return, so the child never reaches the code below.
    const pid_t server = ::fork();
    if (server == 0) {
        ::close(fds[0]);
        runServer(fds[1]);
    }
    ::close(fds[1]);
    // Blocks until the server has sent its port. The parent's write end is closed above, so a
    // child that dies first gives a short read and not an endless wait.
    if (::read(fds[0], &gPort, sizeof gPort) != sizeof gPort) return 1;
    ::close(fds[0]);

    std::string pattern = (fs::temp_directory_path() / "bench-download-XXXXXX").string();
    gRoot = ::mkdtemp(pattern.data());
    gFolder = gRoot / "Drovan Kelt";
    fs::create_directories(gFolder / "buildups");
    std::string urlPath;
    for (char c : gFolder.string()) urlPath += c == ' ' ? std::string("%20") : std::string(1, c);
    platform::ProcessInfo::processInfo().setArguments({"Vistapane", "http://127.0.0.1/downloads", urlPath});

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nsize     Downloader MiB/s   curl MiB/s   ratio (target >= 0.8)\n");
    for (int mib : {1, 10, 100}) {
        // A run that was filtered out reads as 0 here; the test of curl below keeps the ratio from
        // dividing by zero.
        const double ours = gMiBPerSecond["Downloader " + std::to_string(mib)];
        const double curl = gMiBPerSecond["curl " + std::to_string(mib)];
        std::printf("%3d MiB  %17.1f  %11.1f   %.2f\n", mib, ours, curl, curl > 0 ? ours / curl : 0.0);
    }
    // Set by the 100 MiB run only, so without that run the line is left out. A peak of 210 MiB
    // prints 2.10.
    if (gPeakRSSMiB > 0)
        std::printf("resident memory during the 100 MiB download: peak %.1f MiB (%.1f MiB before it), "
                    "%.2f x the body (target <= about 2)\n",
                    gPeakRSSMiB, gBaselineRSSMiB, gPeakRSSMiB / 100.0);

    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
    std::error_code ec;
    fs::remove_all(gRoot, ec);
    return 0;
}

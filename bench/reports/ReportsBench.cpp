// The buildup and the quantity report over projects of 1 000 to 100 000 walls, slabs and
// roofs of 10 or 1 000 buildups: the scan without requests; the requests of a report to a
// local portal server (a child process) per second, as one button press sends them; and,
// beside them, a libcurl loop sending the same requests on one reused handle (the anchor:
// the press's requests reach at least 0.9 of its rate) and the curl command line, one
// process each. The ratios are printed at the end.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "ACAP_STAT_Binding.h"
#include "HostCore.hpp"
#include "PortalLink.h"
#include "PortalProject.hpp"
#include "PortalRequest.h"

extern char** environ;

namespace {

std::string serverAddress;

// A portal server in a child process that answers every GET with 200 and no body.
pid_t StartServer()
{
    int ports[2];
    if (pipe(ports) != 0) std::abort();
    const pid_t child = fork();
    if (child == 0) {
        close(ports[0]);
        httplib::Server server;
        server.set_keep_alive_max_count(1000000);   // connections stay open, as a portal's would
        server.Get(".*", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/plain"); });
        const int port = server.bind_to_any_port("127.0.0.1");
        if (write(ports[1], &port, sizeof port) != sizeof port) _exit(1);
        close(ports[1]);
        server.listen_after_bind();
        _exit(0);
    }
    close(ports[1]);
    int port = 0;
    if (child < 0 || read(ports[0], &port, sizeof port) != sizeof port || port <= 0) std::abort();
    close(ports[0]);
    serverAddress = "http://127.0.0.1:" + std::to_string(port);
    setenv("TEGULON_PORTAL_URL", serverAddress.c_str(), 1);
    return child;
}

// A fresh session with the add-on bound and a project of `elements` elements (walls, slabs
// and roofs in turn) of `buildups` composites; the debug output is dropped.
struct Project {
    host::Addon addon;
    Project(int elements, int buildups)
    {
        host::ResetSession("INT");
        ACAP_OpenResourceModule(TEGULON_RESOURCE_FILE);
        std::string error;
        if (!addon.LoadLinked(&GetExportedFuncAddrs, &SetImportedFuncAddrs, TEGULON_RESOURCE_FILE, &error))
            std::abort();
        DBSetSink([](const std::string&) {});
        PortalProject p;
        std::vector<API_AttributeIndex> composites;
        for (int b = 0; b < buildups; ++b) composites.push_back(p.Composite("Aufbau " + std::to_string(b), 0.3));
        for (int i = 0; i < elements; ++i) {
            const API_AttributeIndex c = composites[size_t(i % buildups)];
            const auto values = p.Buildup("uuid-" + std::to_string(i % buildups), "2024-03-18");
            switch (i % 3) {
                case 0: p.Wall(c, 5, 2.7, values); break;
                case 1: p.Slab(c, 4, 5, values); break;
                default: p.Roof(c, 4, 5, 0.5, values); break;
            }
        }
        host::ClearTranscript();
    }
    ~Project() { addon.Unload(); }
};

std::unique_ptr<Project> current;
int currentElements = 0, currentBuildups = 0;

Project& ProjectOf(int elements, int buildups)
{
    if (!current || currentElements != elements || currentBuildups != buildups) {
        current.reset();
        current.reset(new Project(elements, buildups));
        currentElements = elements;
        currentBuildups = buildups;
    }
    return *current;
}

void ScanArgs(benchmark::internal::Benchmark* b)
{
    for (int buildups : {10, 1000})
        for (int elements : {1000, 10000, 100000}) b->Args({elements, buildups});
    b->ArgNames({"elements", "buildups"})->Unit(benchmark::kMillisecond);
}

void BM_BuildupScan(benchmark::State& state)
{
    ProjectOf(int(state.range(0)), int(state.range(1)));
    size_t listed = 0;
    for (auto _ : state) {
        std::vector<elementsList> list;
        if (!scanBuildups(&list)) state.SkipWithError("an element could not be read");
        listed = list.size();
        host::ClearTranscript();
    }
    state.counters["listed"] = double(listed);
    state.counters["time_per_element"] = benchmark::Counter(double(state.range(0)) * double(state.iterations()),
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BuildupScan)->Apply(ScanArgs);

void BM_QuantityScan(benchmark::State& state)
{
    ProjectOf(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        std::vector<elementsList> list;
        if (!scanQuantities(&list)) state.SkipWithError("an element could not be read");
        host::ClearTranscript();
    }
    state.counters["time_per_element"] = benchmark::Counter(double(state.range(0)) * double(state.iterations()),
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_QuantityScan)->Apply(ScanArgs);

std::vector<elementsList> Entries(int buildups, double size)
{
    std::vector<elementsList> list;
    for (int b = 0; b < buildups; ++b) list.push_back({"Aufbau " + std::to_string(b), size == 0 ? "2024-03-18" : "", size});
    return list;
}

// The requests of one report for `buildups` buildups and the closing request, in one press.
void BM_BuildupRequests(benchmark::State& state)
{
    ProjectOf(3, 1);
    const auto list = Entries(int(state.range(0)), 0);
    for (auto _ : state) {
        const portalPress press;
        sendBuildupReport(4711, list);
        host::ClearTranscript();
    }
    state.SetItemsProcessed(state.iterations() * (state.range(0) + 1));
}
BENCHMARK(BM_BuildupRequests)->Arg(10)->Arg(1000)->ArgName("buildups")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QuantityRequests(benchmark::State& state)
{
    ProjectOf(3, 1);
    const auto list = Entries(int(state.range(0)), 1234567.0);
    for (auto _ : state) {
        const portalPress press;
        sendQuantityReport(4711, list);
        host::ClearTranscript();
    }
    state.SetItemsProcessed(state.iterations() * (state.range(0) + 1));
}
BENCHMARK(BM_QuantityRequests)->Arg(10)->Arg(1000)->ArgName("buildups")->Unit(benchmark::kMillisecond)->UseRealTime();

size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

// The anchor: the buildup report's requests for 10 buildups from a bare libcurl loop on one
// handle per report, which keeps its connection from request to request. The two are timed
// in turn within each iteration, so that a change of the machine's pace meets both alike.
void BM_PressAgainstReusedHandle(benchmark::State& state)
{
    ProjectOf(3, 1);
    const auto list = Entries(10, 0);
    std::vector<std::string> urls;
    for (const elementsList& e : list) urls.push_back(requestUrl("/setProjectBuildup/", {"4711", e.name, e.lastUpdate}));
    urls.push_back(requestUrl("/setProjectBuildup/", {"4711", "ready", "1111-01-01"}));
    curl_global_init(CURL_GLOBAL_ALL);
    typedef std::chrono::steady_clock Clock;
    Clock::duration pressTime{}, anchorTime{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        {
            const portalPress press;
            sendBuildupReport(4711, list);
        }
        host::ClearTranscript();
        const Clock::time_point between = Clock::now();
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Discard);
        for (const std::string& url : urls) {
            curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
            if (curl_easy_perform(curl) != CURLE_OK) state.SkipWithError("a request failed");
        }
        curl_easy_cleanup(curl);
        pressTime += between - start;
        anchorTime += Clock::now() - between;
    }
    const double requests = double(state.iterations()) * double(urls.size());
    const double press = requests / std::chrono::duration<double>(pressTime).count();
    const double anchor = requests / std::chrono::duration<double>(anchorTime).count();
    state.counters["press_per_s"] = press;
    state.counters["reused_per_s"] = anchor;
    state.counters["ratio"] = press / anchor;
}
BENCHMARK(BM_PressAgainstReusedHandle)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The same requests from the curl command line, one process each; a sample of 20 requests
// per iteration (the rate does not depend on the list's length).
void BM_CurlCommandLine(benchmark::State& state)
{
    ProjectOf(3, 1);
    const auto list = Entries(20, 0);
    std::vector<std::string> urls;
    for (const elementsList& e : list) urls.push_back(requestUrl("/setProjectBuildup/", {"4711", e.name, e.lastUpdate}));
    for (auto _ : state) {
        for (const std::string& url : urls) {
            const char* argv[] = {"curl", "-s", "-o", "/dev/null", "-L", url.c_str(), nullptr};
            pid_t pid;
            if (posix_spawnp(&pid, "curl", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
                state.SkipWithError("curl cannot be started");
                return;
            }
            int status = 0;
            waitpid(pid, &status, 0);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("curl failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(urls.size()));
}
BENCHMARK(BM_CurlCommandLine)->Unit(benchmark::kMillisecond)->UseRealTime();

// The console's report, keeping each run's requests per second for the ratios.
class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            for (const char* counter : {"items_per_second", "press_per_s", "reused_per_s"}) {
                const auto rate = run.counters.find(counter);
                if (rate != run.counters.end())
                    rates[run.benchmark_name() + (counter[0] == 'i' ? "" : std::string(":") + counter)] = rate->second.value;
            }
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatio(const char* what, const std::string& of, const std::string& to) const
    {
        const auto a = rates.find(of), b = rates.find(to);
        if (a != rates.end() && b != rates.end() && b->second > 0)
            std::printf("%s: %.2f (%.0f and %.0f requests/s)\n", what, a->second / b->second, a->second, b->second);
    }
    std::map<std::string, double> rates;
};

}  // namespace

int main(int argc, char** argv)
{
    const pid_t server = StartServer();
    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("buildup report of 10 buildups in one press / the same requests on one reused handle",
                        "BM_PressAgainstReusedHandle/min_time:2.000/real_time:press_per_s",
                        "BM_PressAgainstReusedHandle/min_time:2.000/real_time:reused_per_s");
    reporter.PrintRatio("buildup report of 10 buildups in one press / curl command line",
                        "BM_BuildupRequests/buildups:10/real_time", "BM_CurlCommandLine/real_time");
    benchmark::Shutdown();
    current.reset();
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    return 0;
}

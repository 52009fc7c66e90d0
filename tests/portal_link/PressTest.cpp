// One press of a page button against portals that are down, refuse, hang, answer slowly or
// without end: the press stops at the first failed transfer, sends nothing more, and the
// marker lines not sent wait for the next press, which sends each of them once.
#include <gtest/gtest.h>

#include <httplib.h>
#include <signal.h>
#include <sys/resource.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "PortalFolderFixture.hpp"
#include "PortalProject.hpp"
#include "PortalRequest.h"

namespace {

using Targets = std::vector<std::string>;

Targets DownloadTargets(Int32 id)
{
    const std::string user = std::to_string(id);
    return {"/setProjectForUser/" + user + "/Untitled", "/setProjectBuildup/" + user + "/ready/1111-01-01"};
}
std::string CalcTarget(Int32 id) { return "/addCalculation/" + std::to_string(id) + "/ready/0/cad"; }

Targets operator+(Targets a, const Targets& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class PressTest : public PortalFolderTest {
protected:
    // What a page button does after its wait: both markers in one press. Its standard output.
    std::string Press()
    {
        testing::internal::CaptureStdout();
        {
            const portalPress press;
            checkForDownload(0);
            checkForCalculations(0);
        }
        return testing::internal::GetCapturedStdout();
    }
    static std::string Lines(std::initializer_list<std::string> lines)
    {
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        return text;
    }
    void ExpectNoMarkerInHand() const
    {
        for (const char* path : {downloadMarkerReadingPath, calcMarkerReadingPath, downloadMarkerProgressPath,
                                 calcMarkerProgressPath, downloadMarkerKeepPath, calcMarkerKeepPath})
            EXPECT_FALSE(Exists(path)) << path;
    }
};

// Each kind of failed transfer ends the press: what was not sent waits in its marker, and
// the next press against a portal that answers sends every line once, in order.
TEST_F(PressTest, TheFirstFailedTransferEndsThePressAndTheNextSendsWhatWasLeft)
{
    struct Case {
        const char* trial;
        // The portal of the failing press; servers it needs stay in `keep`.
        std::function<std::string(std::vector<std::unique_ptr<RecordingPortalServer>>& keep)> portal;
        size_t firstKept;   // the first download line that waits
    };
    const std::string unused = UnusedLoopbackAddress();
    const Case cases[] = {
        {"connection refused", [&](auto&) { return unused; }, 0},
        {"certificate refused",
         [](auto& keep) {
             keep.emplace_back(new RecordingPortalServer(RecordingPortalServer::Transport::UntrustedTls));
             return keep.back()->Address();
         },
         0},
        {"too many redirects",
         [](auto& keep) {
             keep.emplace_back(new RecordingPortalServer);
             RecordingPortalServer& loop = *keep.back();
             loop.Redirect("/setProjectForUser/1/Untitled", loop.Address() + "/setProjectForUser/1/Untitled");
             return loop.Address();
         },
         0},
        {"the second request fails",
         [&](auto&) {
             server.Redirect("/setProjectBuildup/1/ready/1111-01-01", unused + "/gone");
             return server.Address();
         },
         1},
    };
    const std::vector<std::string> lines = {DownloadLine(1), DownloadLine(2), DownloadLine(3)};
    const std::string calc = Lines({CalcLine(5), CalcLine(6), CalcLine(7)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trial);
        RemoveMarkers();
        host::ClearTranscript();
        const size_t before = server.Targets().size();
        WriteMarker(downloadMarkerPath, Lines({lines[0], lines[1], lines[2]}));
        WriteMarker(calcMarkerPath, calc);
        {
            std::vector<std::unique_ptr<RecordingPortalServer>> keep;
            const ScopedEnv failing("TEGULON_PORTAL_URL", c.portal(keep));
            Press();
        }
        std::string waiting;
        for (size_t i = c.firstKept; i < lines.size(); ++i) waiting += lines[i] + "\n";
        EXPECT_EQ(Content(downloadMarkerPath), waiting);
        EXPECT_EQ(Content(calcMarkerPath), calc) << "nothing more is sent in the press";
        EXPECT_TRUE(InDebug("marker lines not sent kept in " + std::string(downloadMarkerPath))) << Debug();
        ExpectNoMarkerInHand();

        server.Redirect("/setProjectBuildup/1/ready/1111-01-01", "");
        const size_t sent = server.Targets().size();
        Press();
        Targets expected;
        for (size_t i = c.firstKept; i < lines.size(); ++i) expected = expected + DownloadTargets(Int32(i) + 1);
        expected = expected + Targets{CalcTarget(5), CalcTarget(6), CalcTarget(7)};
        const Targets all = server.Targets();
        EXPECT_EQ(Targets(all.begin() + long(sent), all.end()), expected);
        EXPECT_EQ(sent - before, c.firstKept == 0 ? 0u : 2u) << "only the second case reaches this portal first";
        EXPECT_FALSE(Exists(downloadMarkerPath));
        EXPECT_FALSE(Exists(calcMarkerPath));
        ExpectNoMarkerInHand();
    }
}

// A calculation line whose request failed stays with the lines after it; the line before it
// was sent and stays sent.
TEST_F(PressTest, ACalculationLineThatFailedWaitsWithTheLinesAfterIt)
{
    server.Redirect(CalcTarget(6), UnusedLoopbackAddress() + "/gone");
    WriteMarker(calcMarkerPath, Lines({CalcLine(5), CalcLine(6), CalcLine(7)}));
    Press();
    EXPECT_EQ(Content(calcMarkerPath), Lines({CalcLine(6), CalcLine(7)}));
    ExpectNoMarkerInHand();
    server.Redirect(CalcTarget(6), "");
    Press();
    EXPECT_EQ(server.Targets(), (Targets{CalcTarget(5), CalcTarget(6), CalcTarget(6), CalcTarget(7)}))
        << "the failed request, then the line again with the one after it";
    EXPECT_FALSE(Exists(calcMarkerPath));
}

// A portal that answers every request, each well within its time-out, gets every request,
// also when they take longer than one time-out together.
TEST_F(PressTest, ASlowPortalThatAnswersGetsEveryRequest)
{
    const auto each = std::chrono::milliseconds(TEGULON_REQUEST_TIMEOUT * 1000 * 3 / 10);
    server.OnRequest([each](const std::string&) { std::this_thread::sleep_for(each); });
    WriteMarker(downloadMarkerPath, Lines({DownloadLine(1), DownloadLine(2)}));
    Press();
    EXPECT_EQ(server.Targets(), DownloadTargets(1) + DownloadTargets(2));
    EXPECT_FALSE(Exists(downloadMarkerPath));
    ExpectNoMarkerInHand();
}

// A portal that never answers holds the press for one time-out; the lines wait ahead of a
// marker stored meanwhile, and the next press sends them first.
TEST_F(PressTest, AHangingPortalHoldsThePressForOneTimeOutAndLosesNoLine)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    server.OnRequest([&](const std::string& target) {
        if (target != "/setProjectForUser/1/Untitled") return;
        StoreMarker(downloadMarkerPath, DownloadLine(77) + "\n");
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(TEGULON_REQUEST_TIMEOUT * 4 + 60), [&] { return released; });
    });
    WriteMarker(downloadMarkerPath, Lines({DownloadLine(1), DownloadLine(2), DownloadLine(3)}));
    WriteMarker(calcMarkerPath, Lines({CalcLine(5), CalcLine(6)}));
    Press();
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }
    EXPECT_EQ(server.Targets(), (Targets{"/setProjectForUser/1/Untitled"}));
    EXPECT_EQ(Content(calcMarkerPath), Lines({CalcLine(5), CalcLine(6)}));

    server.OnRequest(nullptr);
    Press();
    const Targets expected = Targets{"/setProjectForUser/1/Untitled"} + DownloadTargets(1) + DownloadTargets(2) +
                             DownloadTargets(3) + DownloadTargets(77) + Targets{CalcTarget(5), CalcTarget(6)};
    EXPECT_EQ(server.Targets(), expected);
    EXPECT_FALSE(Exists(downloadMarkerPath));
    EXPECT_FALSE(Exists(calcMarkerPath));
    ExpectNoMarkerInHand();
}

// The lines not sent cannot be written back (the file size limit stands in for a full
// disk): they stay where they were, the debug output says so, and the next press sends
// them, none twice.
TEST_F(PressTest, LinesThatCannotBeWrittenBackStayWhereTheyWere)
{
    const std::string tail(200, ' ');   // a blank ends a line's number: the lines are long
    const std::string l1 = DownloadLine(1) + tail, l2 = DownloadLine(2) + tail, l3 = DownloadLine(3) + tail;
    WriteMarker(downloadMarkerPath, Lines({l1, l2, l3}));
    server.Redirect("/setProjectBuildup/1/ready/1111-01-01", UnusedLoopbackAddress() + "/gone");

    rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const sighandler_t oldSignal = signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 100;   // the progress fits, the lines do not
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    Press();
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldSignal);

    EXPECT_TRUE(InDebug("marker lines not written to " + std::string(downloadMarkerKeepPath) + ": File too large"))
        << Debug();
    EXPECT_TRUE(InDebug("marker lines not sent kept in " + std::string(downloadMarkerReadingPath))) << Debug();
    EXPECT_FALSE(Exists(downloadMarkerPath));
    EXPECT_FALSE(Exists(downloadMarkerKeepPath));

    server.Redirect("/setProjectBuildup/1/ready/1111-01-01", "");
    Press();
    EXPECT_EQ(server.Targets(), DownloadTargets(1) + DownloadTargets(2) + DownloadTargets(3));
    EXPECT_FALSE(Exists(downloadMarkerPath));
    ExpectNoMarkerInHand();
}

// An answer's body goes to standard output only up to its first 64 KiB; one line says how
// much was left out. An answer without end still ends at its time-out, as a failed transfer.
TEST_F(PressTest, AnAnswerIsShownUpTo64KiB)
{
    server.AnswerBody(std::string(1 << 20, 'x'));
    WriteMarker(downloadMarkerPath, DownloadLine(1) + "\n");
    const std::string shown = std::string(answerShownBytes, 'x') +
                              "\nportal answer cut after 65536 bytes: 983040 more bytes not shown\n";
    EXPECT_EQ(Press(), shown + shown);
    EXPECT_EQ(server.Targets(), DownloadTargets(1));

    httplib::Server endless;
    endless.Get(".*", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
            static const std::string chunk(65536, 'y');
            return sink.write(chunk.data(), chunk.size());
        });
    });
    const int port = endless.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { endless.listen_after_bind(); });
    while (!endless.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    WriteMarker(downloadMarkerPath, DownloadLine(2) + "\n");
    std::string out;
    {
        const ScopedEnv portal("TEGULON_PORTAL_URL", "http://127.0.0.1:" + std::to_string(port));
        out = Press();
    }
    endless.stop();
    serving.join();
    EXPECT_EQ(out.substr(0, answerShownBytes), std::string(answerShownBytes, 'y'));
    EXPECT_NE(out.find("\nportal answer cut after 65536 bytes: "), std::string::npos);
    EXPECT_LT(out.size(), answerShownBytes + 200);
    EXPECT_EQ(Content(downloadMarkerPath), DownloadLine(2) + "\n") << "the transfer that did not end failed";
}

// The requests of one press share their connections (and over TLS their sessions): the
// issue's 43 requests of a project of 20 buildups come on at most 3 connections, plain and
// over TLS with an authority of the test's own, with the same request lines.
TEST_F(PressTest, TheRequestsOfAPressShareTheirConnections)
{
    PortalProject project;
    Targets buildups, quantities;
    for (int i = 0; i < 20; ++i) {
        const std::string name = "B" + std::to_string(i);
        project.Wall(project.Composite(name, 0.3), 1, 2.5, PortalProject::Buildup("uuid" + name, "2024-05-01"));
        buildups.push_back("/setProjectBuildup/4/" + name + "/2024-05-01");
        quantities.push_back("/addCalculation/9/" + name + "/2.5/cad");
    }
    const Targets expected = Targets{"/setProjectForUser/4/Untitled"} + buildups +
                             Targets{"/setProjectBuildup/4/ready/1111-01-01"} + quantities +
                             Targets{CalcTarget(9)};
    ASSERT_EQ(expected.size(), 43u);
    for (RecordingPortalServer::Transport transport :
         {RecordingPortalServer::Transport::Plain, RecordingPortalServer::Transport::UntrustedTls}) {
        RecordingPortalServer portal(transport);
        SCOPED_TRACE(portal.Address());
        TempDir authority;
        authority.Write("ca.pem", portal.CertificatePem());
        const ScopedEnv address("TEGULON_PORTAL_URL", portal.Address());
        const ScopedEnv trusted("TEGULON_PORTAL_CA_FILE", transport == RecordingPortalServer::Transport::Plain
                                                              ? std::string()
                                                              : authority.File("ca.pem"));
        WriteMarker(downloadMarkerPath, DownloadLine(4) + "\n");
        WriteMarker(calcMarkerPath, CalcLine(9) + "\n");
        Press();
        EXPECT_EQ(portal.Targets(), expected);
        EXPECT_LE(portal.Connections(), 3u);
        EXPECT_GE(portal.Connections(), 1u);
    }
}

}  // namespace

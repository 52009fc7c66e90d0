// The downloader against a local portal server: folders by link kind, file names, replace,
// error pages, missing folders, unreachable servers, large bodies, bodies cut off midway and
// atomic replacement.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <functional>
#include <random>
#include <system_error>

#include "Downloader.h"
#include "TestSupport.h"
#include "platform/ProcessInfo.h"
#include "platform/URLSession.h"

using namespace testsupport;
using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

// A port on 127.0.0.1 that was free a moment ago and that nothing listens on.
int closedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The braces leave the port at 0, which makes bind choose a free port.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // getsockname reads this as the size of the buffer and writes back the size used, so it has to
    // be set before the call that fetches the chosen port.
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    // The port is stored in network byte order. Port 8080 is 0x1F90, and read without the
    // conversion on a little-endian machine it would be 0x901F, or 36895.
    return ntohs(address.sin_port);
}

// Both output streams of one run, split into lines, so that a test can check the count and order
// of lines on each.
struct Printed {
    std::vector<std::string> out, err;
};

// Each test gets its own local server and its own add-on folder, and SetUp passes that folder to
// the program as argument 2, where the downloader looks for it.
class DownloaderTest : public testing::Test {
protected:
    void SetUp() override { setArgument2(folder.urlPath()); }

    // std::nullopt leaves the argument out altogether, while an empty string is still passed on as
    // an empty argument; the tests for bad arguments need both cases.
    void setArgument2(const std::optional<std::string>& argument2)
    {
        std::vector<std::string> args{"Vistapane", server.url("/downloads")};
        if (argument2) args.push_back(*argument2);
        platform::ProcessInfo::processInfo().setArguments(args);
    }

    // Starts a download the way the navigation-policy callback does.
    static void start(const std::string& kind, const std::string& url)
    {
        // The kind is a global that the next start() overwrites, so it is set before the
        // downloader is made, and a download has to keep its own kind from then on.
        downloadType = kind;
        // This pointer goes away when start() returns while the transfer still runs, so whatever
        // the transfer needs has to be kept alive by the transfer itself.
        auto downloader = std::make_shared<Downloader>(std::make_shared<platform::StringObject>(url));
        // Exports go through download(), markers of either kind through download2().
        if (kind == "buildup")
            downloader->download(*platform::URL::fromString(url));
        else
            downloader->download2(*platform::URL::fromString(url));
    }

    // Runs the body and returns what was printed up to the end of the last transfer, not just up
    // to the end of the body.
    static Printed run(const std::function<void()>& body)
    {
        CaptureStdout();
        CaptureStderr();
        body();
        // Transfers go on in the background after body() returns. Reading the captured text before
        // they end would miss their lines, and the checks on the folders would come too early.
        EXPECT_TRUE(platform::URLSession::waitForAllTasks(std::chrono::seconds(120)));
        return {lines(GetCapturedStdout()), lines(GetCapturedStderr())};
    }

    // The destination is printed as a file URL, so the caller passes the relative part with its
    // escapes, such as "buildups/Wall%20A.json" for the file "Wall A.json".
    std::string destinationText(const std::string& relative) const
    {
        return "file://" + folder.urlPath() + "/" + relative;
    }

    PortalServer server;
    AddonFolder folder;
};

struct KindCase {
    const char* name;
    const char* kind;
    const char* target;       // path and query on the server
    const char* stored;       // relative to the add-on folder
    const char* printedName;  // the destination's last part as printed
    friend void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }
};

class DownloaderKinds : public DownloaderTest, public testing::WithParamInterface<KindCase> {};

TEST_P(DownloaderKinds, StoresUnderTheLinksNameInTheKindsFolder)
{
    const KindCase& c = GetParam();
    // The server is keyed by path, so the query is cut off: "/downloadfile/download.txt?user=17"
    // is served as "/downloadfile/download.txt". Without a "?" find gives npos and substr keeps
    // the whole target.
    const std::string raw = std::string(c.target).substr(0, std::string(c.target).find('?'));
    server.serve(raw, std::string("body of ") + c.name);
    // The listing from before plus the one new file is the complete expected content, so a
    // leftover of any name makes the last check fail.
    auto expected = folder.entries();
    // Entries are listed from a root above the add-on folder, so the path leading down to that
    // folder is put in front of the stored name.
    expected.insert((fs::path("ARCHICAD 24/Add-Ons/Drovan Kelt") / c.stored).string());
    const Printed printed = run([&] { start(c.kind, server.url(c.target)); });

    EXPECT_EQ(readFile(folder.path() / c.stored), std::string("body of ") + c.name);
    EXPECT_EQ(printed.out, (std::vector<std::string>{"download2", "download1", destinationText(c.printedName)}));
    EXPECT_TRUE(printed.err.empty());
    // Nothing else appeared: no auxiliary or temporary file is left behind.
    EXPECT_EQ(folder.entries(), expected);
}

// Stored and printed names differ where a character needs an escape in a URL: "Wall%20A.json" is
// decoded for the disk and printed encoded. The name is taken after decoding, so "a%2Fb.json"
// becomes "a/b.json" and is stored as "b.json". A percent sign that starts no valid escape stands
// for itself: "100%.json" keeps its name on disk and is printed as "100%25.json".
INSTANTIATE_TEST_SUITE_P(
    Links, DownloaderKinds,
    testing::Values(
        KindCase{"BuildupWithBlank", "buildup", "/api/export/file/json/Wall%20A.json", "buildups/Wall A.json",
                 "buildups/Wall%20A.json"},
        KindCase{"DownloadMarkerWithQuery", "download", "/downloadfile/download.txt?user=17", "download.txt",
                 "download.txt"},
        KindCase{"CalculationMarker", "calculations", "/calcfile/calc.txt", "calc.txt", "calc.txt"},
        KindCase{"MarkerOfAnotherName", "download", "/downloadfile/other.bin", "other.bin", "other.bin"},
        KindCase{"BuildupWithoutJsonName", "buildup", "/export/file/json/readme", "buildups/readme",
                 "buildups/readme"},
        KindCase{"FinalSlashIgnored", "calculations", "/calcfile/calc.txt/", "calc.txt", "calc.txt"},
        // The name is the last component of the whole decoded path.
        KindCase{"EncodedSlashInExport", "buildup", "/export/file/json/a%2Fb.json", "buildups/b.json",
                 "buildups/b.json"},
        KindCase{"EncodedDotDotSlashInMarker", "download", "/downloadfile/..%2Fdownload.txt", "download.txt",
                 "download.txt"},
        // Characters the engine leaves as they are in a link.
        KindCase{"PipeAndCaretInMarker", "download", "/downloadfile/a|b%5Ec.txt?u={1}|^", "a|b^c.txt",
                 "a%7Cb%5Ec.txt"},
        KindCase{"LonePercentInExport", "buildup", "/export/file/json/100%.json", "buildups/100%.json",
                 "buildups/100%25.json"}),
    [](const auto& info) { return std::string(info.param.name); });

// Two downloads that run at the same time keep their kinds, whichever ends first.
TEST_F(DownloaderTest, ConcurrentDownloadsKeepTheirKindsWhateverOrderTheyEnd)
{
    // Both orders are played, since a kind kept in one shared place could still come out right in
    // one of them by chance.
    for (const bool buildupFirstEndsLast : {true, false}) {
        const std::string slow = buildupFirstEndsLast ? "/export/file/json/a.json" : "/downloadfile/download.txt";
        server.serve("/export/file/json/a.json", "export");
        server.serve("/downloadfile/download.txt", "marker");
        // The server holds back its answer for this path until release(), which fixes the order in
        // which the two downloads end.
        server.hold(slow);
        run([&] {
            start("buildup", server.url("/export/file/json/a.json"));
            start("download", server.url("/downloadfile/download.txt"));
            // The other download ends while the held one still waits.
            const auto fast = buildupFirstEndsLast ? folder.path() / "download.txt" : folder.buildups() / "a.json";
            // Polls for at most 12000 x 10 ms, that is 120 seconds, and goes on as soon as the
            // file exists.
            for (int i = 0; i < 12000 && !fs::exists(fast); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // An EXPECT lets the test continue on failure. An ASSERT would leave before release(),
            // and the held download would then keep run() waiting.
            EXPECT_TRUE(fs::exists(fast));
            server.release(slow);
        });
        EXPECT_EQ(readFile(folder.buildups() / "a.json"), "export");
        EXPECT_EQ(readFile(folder.path() / "download.txt"), "marker");
        // The two checks for absence catch swapped kinds, where each file would land in the folder
        // of the other.
        EXPECT_FALSE(fs::exists(folder.path() / "a.json"));
        EXPECT_FALSE(fs::exists(folder.buildups() / "download.txt"));
        // The files are removed so that the next round waits for a new file and does not find the
        // one left by this round.
        fs::remove(folder.buildups() / "a.json");
        fs::remove(folder.path() / "download.txt");
    }
}

TEST_F(DownloaderTest, SameLinkTwiceReplacesTheFile)
{
    // The server gives these bodies in turn. The first is longer on purpose: writing "second" over
    // it without shortening the file would leave "secondbody, longer".
    server.serve("/export/file/json/b.json", std::vector<std::string>{"first body, longer", "second"});
    // Each run() waits for its download, so the first file is complete before the second request
    // starts.
    run([&] { start("buildup", server.url("/export/file/json/b.json")); });
    EXPECT_EQ(readFile(folder.buildups() / "b.json"), "first body, longer");
    run([&] { start("buildup", server.url("/export/file/json/b.json")); });
    EXPECT_EQ(readFile(folder.buildups() / "b.json"), "second");
}

TEST_F(DownloaderTest, ErrorPageIsStoredLikeAnyBody)
{
    // Status 404 counts as a finished transfer, so its body goes the normal way and all three
    // lines are printed.
    server.serve("/downloadfile/download.txt", "<html>not found</html>", 404, "text/html");
    const Printed printed = run([&] { start("download", server.url("/downloadfile/download.txt")); });
    EXPECT_EQ(readFile(folder.path() / "download.txt"), "<html>not found</html>");
    EXPECT_EQ(printed.out.size(), 3u);  // no error line
}

TEST_F(DownloaderTest, MissingBuildupsFolderStoresNothingAndCreatesNothing)
{
    // The false argument makes an add-on folder without a buildups folder inside, and argument 2
    // is then pointed at it instead of at the fixture's own folder.
    AddonFolder bare(false);
    setArgument2(bare.urlPath());
    const auto before = bare.entries();
    server.serve("/export/file/json/c.json", "content");
    const Printed printed = run([&] { start("buildup", server.url("/export/file/json/c.json")); });
    EXPECT_EQ(bare.entries(), before);
    // The destination is printed even though the store fails, so standard output looks like
    // success and the failure shows on standard error.
    EXPECT_EQ(printed.out, (std::vector<std::string>{"download2", "download1",
                                                     "file://" + bare.urlPath() + "/buildups/c.json"}));
    ASSERT_EQ(printed.err.size(), 1u);
    EXPECT_NE(printed.err[0].find("nothing stored from " + server.url("/export/file/json/c.json")), std::string::npos);
    // The reason is taken from the library's own text for the error number, so the check does not
    // depend on how a system words it.
    EXPECT_NE(printed.err[0].find(std::error_code(ENOENT, std::generic_category()).message()), std::string::npos);
}

// A store that fails after a complete transfer: prepare sets up the obstacle in the folder, and
// reason is the error number expected from the file system.
struct FailedStoreCase {
    const char* name;
    std::function<void(const AddonFolder&)> prepare;
    std::string target;  // a marker link: stored in the add-on folder
    int reason;          // the errno whose text the error line holds
    friend void PrintTo(const FailedStoreCase& c, std::ostream* os) { *os << c.name; }
};

class DownloaderFailedStores : public DownloaderTest, public testing::WithParamInterface<FailedStoreCase> {};

// The two lines on standard output as on success, and one line on standard error that says
// that nothing was stored, and why; no auxiliary file stays behind.
TEST_P(DownloaderFailedStores, PrintBothLinesAndSayWhyOnStandardError)
{
    const FailedStoreCase& c = GetParam();
    // The obstacle is made before the listing is taken, so its folders count as already there and
    // not as something the download left behind.
    c.prepare(folder);
    server.serve(c.target, "marker");
    const auto before = folder.entries();
    const Printed printed = run([&] { start("download", server.url(c.target)); });
    EXPECT_EQ(folder.entries(), before);
    // Everything after the last slash, so "/downloadfile/download.txt" gives "download.txt".
    const std::string name = c.target.substr(c.target.rfind('/') + 1);
    EXPECT_EQ(printed.out, (std::vector<std::string>{"download2", "download1", destinationText(name)}));
    ASSERT_EQ(printed.err.size(), 1u);
    EXPECT_EQ(printed.err[0], "Vistapane: nothing stored from " + server.url(c.target) +
                                  ": the file could not be written: " +
                                  std::error_code(c.reason, std::generic_category()).message());
}

// In the first case a folder that is not empty already has the file's name, and a file cannot take
// its place. In the second the name has 300 + 4 = 304 bytes, more than the 255 that common file
// systems allow.
INSTANTIATE_TEST_SUITE_P(
    Stores, DownloaderFailedStores,
    testing::Values(
        FailedStoreCase{"FolderInTheWay",
                        [](const AddonFolder& f) { fs::create_directories(f.path() / "download.txt" / "inside"); },
                        "/downloadfile/download.txt", EISDIR},
        FailedStoreCase{"NameLongerThanTheFileSystemAllows", [](const AddonFolder&) {},
                        "/downloadfile/" + std::string(300, 'n') + ".txt", ENAMETOOLONG}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownloaderTest, UnreachableServerPrintsTheErrorLineOnly)
{
    const int port = closedPort();
    const auto before = folder.entries();
    const Printed printed =
        run([&] { start("download", "http://127.0.0.1:" + std::to_string(port) + "/downloadfile/download.txt"); });
    // The line "download1" is missing because no answer arrived; the error line stands in its
    // place.
    ASSERT_EQ(printed.out.size(), 2u);
    EXPECT_EQ(printed.out[0], "download2");
    EXPECT_EQ(printed.out[1].rfind("Download completed with error: ", 0), 0u) << printed.out[1];
    // Something has to follow the prefix, but its wording is left open, as it comes from the
    // network layer.
    EXPECT_GT(printed.out[1].size(), std::string("Download completed with error: ").size());
    EXPECT_EQ(folder.entries(), before);
}

TEST_F(DownloaderTest, LargeBodyArrivesUnchanged)
{
    // The extra 123 bytes keep the length off a round block size, so a last block that is only
    // partly filled is covered too.
    std::string body(6 * 1024 * 1024 + 123, '\0');
    // A fixed seed gives the same bytes in each run, so a failure can be repeated. The bytes
    // include zeros and line ends, which handling as text would damage.
    std::mt19937 random(7);
    for (auto& c : body) c = static_cast<char>(random());
    server.serve("/export/file/json/big.json", body);
    run([&] { start("buildup", server.url("/export/file/json/big.json")); });
    const auto stored = readFile(folder.buildups() / "big.json");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), body.size());
    // The bodies are compared inside EXPECT_TRUE so that a failure does not print several
    // megabytes.
    EXPECT_TRUE(*stored == body);
}

// Downloads of one link replace its file while a reader reads it: the reader sees one whole
// body or the other, never a mix or a part.
TEST_F(DownloaderTest, ReaderNeverSeesHalfAFile)
{
    const std::size_t size = 3 * 1024 * 1024;
    // Neighbouring bodies have the same length and different letters. A mix of two would therefore
    // have the right size and be found by its letters, and a part would be found by its size.
    server.serve("/export/file/json/d.json", std::vector<std::string>{std::string(size, 'a'), std::string(size, 'b'),
                                                                      std::string(size, 'a'), std::string(size, 'b'),
                                                                      std::string(size, 'a'), std::string(size, 'b')});
    std::atomic<bool> done{false};
    std::atomic<int> reads{0}, bad{0};
    std::thread reader([&] {
        while (!done) {
            // Before the first download has ended there is no file and readFile returns nothing;
            // such passes are not counted as reads.
            if (auto content = readFile(folder.buildups() / "d.json")) {
                ++reads;
                // The size is compared first, so an empty file is rejected before its first
                // character is looked at. After that, a whole body holds no character other than
                // its first.
                const bool whole = content->size() == size &&
                                   content->find_first_not_of((*content)[0]) == std::string::npos;
                if (!whole) ++bad;
            }
        }
    });
    run([&] {
        // All six run at the same time, so replacements can follow closely on one another while
        // the reader has the file open.
        for (int i = 0; i < 6; ++i) start("buildup", server.url("/export/file/json/d.json"));
    });
    // Set after run() has waited for the downloads, so the reader is active through all the
    // replacements. The join has to come before the counts are judged.
    done = true;
    reader.join();
    // If nothing had been read, a count of no bad reads would prove nothing.
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(bad.load(), 0);
}

// An answer in a content coding, a gzip stream that would decode to 64 MiB, is stored as it
// came: the download asks for no coding and decodes none, so what is stored is what was sent.
TEST_F(DownloaderTest, EncodedBodyIsStoredAsItCame)
{
    // 64 shifted left by 20 bits is 67108864 bytes of zeros before compression, so a decoded body
    // would differ from the sent one in size alone.
    const std::string gz = gzipOfZeros(std::size_t(64) << 20);
    server.serve("/downloadfile/download.txt", gz);
    server.addHeader("/downloadfile/download.txt", "Content-Encoding", "gzip");
    const Printed printed = run([&] { start("download", server.url("/downloadfile/download.txt")); });
    // No Accept-Encoding header may be sent. The server here answers with a coding all the same,
    // which the download has to store untouched.
    EXPECT_EQ(server.requestHeader("/downloadfile/download.txt", "Accept-Encoding"), std::nullopt);
    const auto stored = readFile(folder.path() / "download.txt");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), gz.size());
    EXPECT_TRUE(*stored == gz);
    EXPECT_EQ(printed.out.size(), 3u);  // no error line
}

// A link whose decoded path ends in no usable file name.
struct UnsafeCase {
    const char* name;
    const char* target;
    friend void PrintTo(const UnsafeCase& c, std::ostream* os) { *os << c.name; }
};

class DownloaderUnsafeNames : public DownloaderTest, public testing::WithParamInterface<UnsafeCase> {};

// A name that would reach outside the two folders is never written.
TEST_P(DownloaderUnsafeNames, StoresNothingAndSaysSoOnce)
{
    server.serve(GetParam().target, "payload");
    const auto before = folder.entries();
    const Printed printed = run([&] { start("download", server.url(GetParam().target)); });
    EXPECT_EQ(folder.entries(), before);
    // The transfer itself succeeds and prints "download1", but without an acceptable name there is
    // no destination to print, so the third line is missing.
    EXPECT_EQ(printed.out, (std::vector<std::string>{"download2", "download1"}));
    ASSERT_EQ(printed.err.size(), 1u);
    EXPECT_NE(printed.err[0].find(server.url(GetParam().target)), std::string::npos);
}

// The check has to work on the decoded name: "%2e%2E" is "..", "a%2F.." decodes to "a/.." whose
// last part is "..", and "%2E" is ".". A NUL byte would end the name early in a system call, and
// "/" has no last part at all.
INSTANTIATE_TEST_SUITE_P(Names, DownloaderUnsafeNames,
                         testing::Values(UnsafeCase{"EncodedDotDot", "/downloadfile/%2e%2E"},
                                         UnsafeCase{"DotDotAfterEncodedSlash", "/downloadfile/a%2F.."},
                                         UnsafeCase{"EncodedNul", "/downloadfile/a%00b"},
                                         UnsafeCase{"EncodedDot", "/downloadfile/%2E"},
                                         UnsafeCase{"RootOnly", "/"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Argument 2 is any URL path of the folder: escapes of letters that need none, or in lower
// case, name the same folder.
TEST_F(DownloaderTest, Argument2WithOtherEscapesNamesTheSameFolder)
{
    std::string argument2 = folder.urlPath();
    const auto at = argument2.find("Add-Ons");
    // find gives npos when the text is absent, and replace would then throw, so the test stops
    // here first.
    ASSERT_NE(at, std::string::npos);
    // "%41" is "A" and "%2d" is "-", so the text still decodes to "Add-Ons". The 7 is the length
    // of the replaced text.
    argument2.replace(at, 7, "%41dd%2dOns");
    setArgument2(argument2);
    server.serve("/downloadfile/download.txt", "marker");
    const Printed printed = run([&] { start("download", server.url("/downloadfile/download.txt")); });
    EXPECT_EQ(readFile(folder.path() / "download.txt"), "marker");
    EXPECT_TRUE(printed.err.empty()) << printed.err.front();
}

// One value of argument 2 that names no usable folder; std::nullopt stands for an argument that
// was not given.
struct FolderCase {
    const char* name;
    std::optional<std::string> argument2;
    friend void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }
};

class DownloaderBadArgument2 : public DownloaderTest, public testing::WithParamInterface<FolderCase> {};

TEST_P(DownloaderBadArgument2, StoresNothingAndSaysSoOnce)
{
    setArgument2(GetParam().argument2);
    server.serve("/downloadfile/download.txt", "marker");
    const auto before = folder.entries();
    const Printed printed = run([&] { start("download", server.url("/downloadfile/download.txt")); });
    // The fixture's folder stays as it was, so a bad argument does not lead to some other folder
    // being used.
    EXPECT_EQ(folder.entries(), before);
    EXPECT_EQ(printed.out, (std::vector<std::string>{"download2", "download1"}));
    EXPECT_EQ(printed.err.size(), 1u);
    // With a missing or relative folder the file could end up in the working directory, which the
    // listing of the add-on folder would not show.
    EXPECT_FALSE(fs::exists("download.txt"));
}

// The argument has to be an absolute URL path and nothing more. A query or a fragment is not part
// of a path, "%zz" holds no hexadecimal digits, and "%00" decodes to a NUL that cannot occur in a
// file name.
INSTANTIATE_TEST_SUITE_P(Arguments, DownloaderBadArgument2,
                         testing::Values(FolderCase{"Missing", std::nullopt}, FolderCase{"Empty", ""},
                                         FolderCase{"Relative", "relative/folder"},
                                         FolderCase{"WithQuery", "/tmp/x?y"}, FolderCase{"BadEscape", "/tmp/%zz"},
                                         FolderCase{"WithFragment", "/tmp/x#y"},
                                         FolderCase{"EncodedNul", "/tmp/a%00b"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A server that announces the whole length of a body and closes the connection after a part
// of it: nothing is stored, neither under a new name nor over an older file of that name, no
// half file is left in the folders, and the error line is printed.
TEST_F(DownloaderTest, BodyCutOffMidwayStoresNothing)
{
    // Declared before the server because the handlers refer to it while requests are being served.
    const std::string part(64 * 1024, 'x');
    httplib::Server cutting;
    cutting.Get(".*", [&](const httplib::Request&, httplib::Response& res) {
        // Announces 4 x 65536 = 262144 bytes, of which 65536 are sent, so the receiver can tell
        // from the length that the body is incomplete.
        res.set_content_provider(4 * part.size(), "application/octet-stream",
                                 [&](size_t offset, size_t, httplib::DataSink& sink) {
                                     // The provider is called again with the number of bytes
                                     // already sent. On the first call that is 0 and the part goes
                                     // out; on the second it is 65536 and the transfer is broken
                                     // off.
                                     if (offset > 0) return false;  // the connection is closed here
                                     sink.write(part.data(), part.size());
                                     return true;
                                 });
    });
    // Binding comes first so that the port is known here. Listening blocks, so it runs on a thread
    // of its own, and the loop below waits until requests can be taken.
    const int port = cutting.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { cutting.listen_after_bind(); });
    while (!cutting.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::string base = "http://127.0.0.1:" + std::to_string(port);

    {
        // An older file of the same name shows whether a broken transfer touches it; the buildup
        // link covers the case where there was no file yet.
        std::ofstream old(folder.path() / "download.txt", std::ios::binary);
        old << "older marker";
    }
    // Taken after the older file was written, so that file belongs to the expected listing.
    const auto before = folder.entries();
    const Printed printed = run([&] {
        start("download", base + "/downloadfile/download.txt");
        start("buildup", base + "/export/file/json/cut.json");
    });
    // run() has waited for both downloads by now. Stopping the server makes listening return, and
    // the thread has to be joined before its object is destroyed.
    cutting.stop();
    serving.join();

    EXPECT_EQ(folder.entries(), before);
    EXPECT_FALSE(fs::exists(folder.buildups() / "cut.json"));
    EXPECT_EQ(readFile(folder.path() / "download.txt"), "older marker");
    // Two downloads print two lines each, and their lines may interleave, so the lines are counted
    // and checked by kind instead of by position.
    ASSERT_EQ(printed.out.size(), 4u);
    EXPECT_EQ(std::count(printed.out.begin(), printed.out.end(), "download2"), 2);
    for (const std::string& line : printed.out)
        EXPECT_TRUE(line == "download2" || line.rfind("Download completed with error: ", 0) == 0) << line;
}

}  // namespace

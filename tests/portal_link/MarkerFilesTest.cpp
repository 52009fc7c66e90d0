// The marker files: decoding of their lines, the reports they trigger, when they go.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>

#include "PortalFolderFixture.hpp"

namespace {

using Targets = std::vector<std::string>;

// The user ids by their definition, in 64 bits with the 32-bit wrap spelled out.
Int32 Wrapped(Int64 v)
{
    // The mask keeps the low 32 bits, a value from 0 to 4294967295, and the upper half is then
    // moved below zero. So 2147483648 becomes -2147483648, while -1 turns into 4294967295 and back
    // into -1.
    v &= 0xFFFFFFFFLL;
    return Int32(v >= 0x80000000LL ? v - 0x100000000LL : v);
}
Int32 ExpectedDownloadId(Int32 number)
{
    // The subtraction is wrapped before the division, because a difference beyond 32 bits must
    // wrap first to give the expected quotient. The division is C++ integer division, which cuts
    // towards zero for negative numbers too.
    return Wrapped(Wrapped(Int64(number) - TEGULON_DOWNLOAD_OFFSET) / Int64(TEGULON_DOWNLOAD_DIVISOR));
}

TEST(MarkerLine, DecodesToTheNumberItCarries)
{
    struct Case {
        std::string line;
        Int32 number;
    };
    // Each line passes two stages, Base64 and then the number in the decoded text. "MTIz" is four
    // characters of six bits, thus the three bytes "123"; "MTIzNA" carries 36 bits, which give the
    // four bytes "1234" with four bits left over, so the padding adds nothing. Neither stage
    // rejects a line: whatever yields no digits is 0, and a number too large stops at the limit.
    const Case cases[] = {
        {Base64("123"), 123},
        {"MTIz", 123},                         // no padding needed
        {Base64("1234"), 1234},                // "MTIzNA=="
        {"MTIzNA", 1234},                      // the same without its padding
        {"MTIzNA==\r", 1234},                  // a CR LF line end leaves the CR
        {Base64("1234") + " trailing", 1234},  // a blank ends the decoding
        {Base64("  \t42"), 42},                // leading white space
        {Base64("-17"), -17},
        {Base64("+17"), 17},
        {Base64("12ab"), 12},                  // digits up to the first other character
        {Base64("abc"), 0},                    // a letter first
        {Base64("-"), 0},
        {Base64("--5"), 0},
        {"", 0},
        {"====", 0},
        {"\xC3\xA4" "MTIz", 0},                // a byte beyond the alphabet first
        {Base64("2147483647"), INT32_MAX},
        {Base64("-2147483648"), INT32_MIN},
        {Base64("2147483648"), INT32_MAX},     // beyond the range: the nearest 32-bit value
        {Base64("-2147483649"), INT32_MIN},
        {Base64("99999999999999999999999"), INT32_MAX},
        {Base64("00000000000000000000042"), 42},
    };
    // The quotes around the line show stray blanks or an empty line in a failure message.
    for (const Case& c : cases) EXPECT_EQ(markerNumber(c.line), c.number) << '"' << c.line << '"';
}

TEST(MarkerLine, UndoesTheScrambleWithWrappingTruncatingArithmetic)
{
    // The values sit at the edges of the arithmetic: the offset itself gives the difference 0, one
    // less gives -1, and those near the 32-bit limits test the wrap.
    const Int32 numbers[] = {0, 1, -1, TEGULON_DOWNLOAD_OFFSET, TEGULON_DOWNLOAD_OFFSET - 1, 123456789,
                             INT32_MAX, INT32_MIN, INT32_MIN + 1, -123456789};
    for (Int32 n : numbers) {
        const std::string line = Base64(std::to_string(n));
        EXPECT_EQ(downloadUserId(line), ExpectedDownloadId(n)) << n;
        // The calculation id has no offset to take off, only the truncating division.
        EXPECT_EQ(calculationUserId(line), Int32(Int64(n) / TEGULON_CALC_DIVISOR)) << n;
    }
    // The way back: the line is built as id times divisor plus offset, so the division leaves no
    // remainder and negative ids return exactly. Ids used here must be small enough for that
    // product to fit 32 bits, because a larger number would be clamped on reading.
    for (Int32 id : {0, 1, 77, -1, -9999, 123456}) {
        EXPECT_EQ(downloadUserId(DownloadLine(id)), id);
        EXPECT_EQ(calculationUserId(CalcLine(id)), id);
    }
}

using MarkerFilesTest = PortalFolderTest;

TEST_F(MarkerFilesTest, MissingMarkersAreReportedAndNothingElseHappens)
{
    // The argument 0 is the value that lets reports go out, so the empty request list comes from
    // the missing files and not from the flag.
    checkForDownload(0);
    checkForCalculations(0);
    EXPECT_EQ(Debug(), "it DOESNT exist\nit DOESNT exist\n");
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(MarkerFilesTest, ADownloadMarkerSendsBothReportsPerLineInOrderThenGoesOnce)
{
    WriteMarker(downloadMarkerPath, DownloadLine(11) + "\n" + DownloadLine(-3) + "\n");
    checkForDownload(0);
    // Both reports of one user go out before the next line's first one; grouping them by kind
    // would break this order.
    EXPECT_EQ(server.Targets(), (Targets{"/setProjectForUser/11/Untitled", "/setProjectBuildup/11/ready/1111-01-01",
                                         "/setProjectForUser/-3/Untitled", "/setProjectBuildup/-3/ready/1111-01-01"}));
    EXPECT_FALSE(Exists(downloadMarkerPath));
    EXPECT_FALSE(Exists(downloadMarkerReadingPath));
    EXPECT_EQ(CountInDebug("download file was removed! 2\n"), 1u);
    // The global id is set line by line, so the id of the last line remains after the check.
    EXPECT_EQ(globalUserId, -3);
    EXPECT_TRUE(InDebug("download file is opened!\nbefore decode: " + DownloadLine(11) +
                        "\ngetting UID: 11\nwe will make the downloads also\n"))
        << Debug();
    const std::string removed = "download file was removed! 2\n";
    EXPECT_EQ(Debug().substr(Debug().size() - removed.size()), removed) << "deleted after all its lines";
}

TEST_F(MarkerFilesTest, LineEndsAndPaddingDoNotChangeTheUserIds)
{
    // Base64 pads only when the text length is not a multiple of three, so the loop also accepts a
    // line that has no '=' to strip.
    std::string unpadded = DownloadLine(5);
    while (!unpadded.empty() && unpadded.back() == '=') unpadded.pop_back();
    WriteMarker(downloadMarkerPath, DownloadLine(5) + "\r\n" + unpadded + "\r\n" + DownloadLine(5));
    checkForDownload(0);
    EXPECT_EQ(CountInDebug("getting UID: 5\n"), 3u) << Debug();
    // Three lines with two reports each.
    EXPECT_EQ(server.Targets().size(), 6u) << "the last line needs no line end";
}

TEST_F(MarkerFilesTest, ADownloadMarkerWithoutLinesOrNumbersGoesAllTheSame)
{
    // An empty download marker is opened and deleted without any request, unlike an empty
    // calculation marker, which stays.
    WriteMarker(downloadMarkerPath, "");
    checkForDownload(0);
    EXPECT_FALSE(Exists(downloadMarkerPath));
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(Debug(), "download file is opened!\ndownload file was removed! 2\n");

    // A line without a number is the number 0, and its reports go.
    WriteMarker(downloadMarkerPath, Base64("none") + "\n");
    checkForDownload(0);
    // The number 0 still goes through the offset and the divisor, so the id in the targets is the
    // unscrambled 0, worked out here from the definition.
    const std::string id = std::to_string(ExpectedDownloadId(0));
    EXPECT_EQ(server.Targets(), (Targets{"/setProjectForUser/" + id + "/Untitled", "/setProjectBuildup/" + id +
                                                                                     "/ready/1111-01-01"}));
    EXPECT_FALSE(Exists(downloadMarkerPath));
}

TEST_F(MarkerFilesTest, ACalculationMarkerSendsOneQuantityReportPerLineAndGoesWithTheFirst)
{
    WriteMarker(calcMarkerPath, CalcLine(8) + "\n" + CalcLine(-2) + "\n");
    checkForCalculations(0);
    EXPECT_EQ(server.Targets(), (Targets{"/addCalculation/8/ready/0/cad", "/addCalculation/-2/ready/0/cad"}));
    EXPECT_FALSE(Exists(calcMarkerPath));
    // The whole log is compared because the place of the removal line matters: it stands within
    // the first user's report, and the second user's block has none. The second line is
    // nevertheless handled after the file has gone, so its text no longer depends on the marker.
    EXPECT_EQ(Debug(), "calc file is opened!\n"
                       "getting UID: 8\nwe will make the calculations also\n"
                       "making calculations for user ID 8\ncalc file was removed\n"
                       "in array ready\nsize is 0.000000\n"
                       "getting UID: -2\nwe will make the calculations also\n"
                       "making calculations for user ID -2\n"
                       "in array ready\nsize is 0.000000\n");
    EXPECT_EQ(globalUserId, -2);
}

// Deleting a calculation marker is part of reporting a line. With no line there is no report and
// hence no deletion, and the second check finds the same file again.
TEST_F(MarkerFilesTest, AnEmptyCalculationMarkerStaysAndIsOpenedAgain)
{
    WriteMarker(calcMarkerPath, "");
    checkForCalculations(0);
    checkForCalculations(0);
    EXPECT_TRUE(Exists(calcMarkerPath));
    EXPECT_EQ(Debug(), "calc file is opened!\ncalc file is opened!\n");
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(MarkerFilesTest, AFlagOtherThanZeroDecodesWithoutReports)
{
    WriteMarker(downloadMarkerPath, DownloadLine(31) + "\n");
    WriteMarker(calcMarkerPath, CalcLine(32) + "\n");
    checkForDownload(1);
    // The changed global id shows that the line was decoded although no request went out.
    EXPECT_EQ(globalUserId, 31);
    checkForCalculations(1);
    EXPECT_EQ(globalUserId, 32);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_FALSE(Exists(downloadMarkerPath)) << "the download marker goes all the same";
    EXPECT_TRUE(Exists(calcMarkerPath)) << "only the quantity report deletes the calculation marker";
    EXPECT_EQ(Debug(), "download file is opened!\nbefore decode: " + DownloadLine(31) +
                           "\ngetting UID: 31\ndownload file was removed! 2\n"
                           "calc file is opened!\ngetting UID: 32\n");
}

// Of each marker, one stored by the portal window while the reports of the old one run
// is not deleted unread: it waits for the next check.
TEST_F(MarkerFilesTest, AMarkerStoredWhileTheReportsRunWaitsForTheNextCheck)
{
    // The fresh marker has an id of its own, 99 or 98, so the log tells which of the two markers
    // was read. The old calculation marker has two lines, which leaves a line to handle after the
    // report during which the new one arrives.
    struct Case {
        const char* marker;
        const char* firstRequest;
        std::string oldLine, freshLine;
        void (*check)(int);
        const char* freshId;
    };
    const Case cases[] = {
        {downloadMarkerPath, "/setProjectForUser/", DownloadLine(1), DownloadLine(99), &checkForDownload, "getting UID: 99\n"},
        {calcMarkerPath, "/addCalculation/", CalcLine(1) + "\n" + CalcLine(2), CalcLine(98), &checkForCalculations,
         "getting UID: 98\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker);
        RemoveMarkers();
        host::ClearTranscript();
        const std::string fresh = c.freshLine + "\n";
        bool stored = false;
        // Simulates the portal window writing in the middle of a check. The flag is set on the
        // first request whatever its target, so the marker is stored once at most, and only if
        // that request starts with the expected path; otherwise the ASSERT below fails.
        server.OnRequest([&](const std::string& target) {
            if (!stored && target.rfind(c.firstRequest, 0) == 0) StoreMarker(c.marker, fresh);
            stored = true;
        });
        WriteMarker(c.marker, c.oldLine + "\n");
        c.check(0);
        ASSERT_TRUE(Exists(c.marker)) << "the marker that came meanwhile is not deleted unread";
        // The content is compared as well, since a marker that survived but was cut or mixed with
        // the old lines would still exist.
        EXPECT_EQ(Content(c.marker), fresh);
        EXPECT_EQ(CountInDebug("getting UID: 1\n"), 1u);
        EXPECT_EQ(CountInDebug(c.freshId), 0u);

        // The callback holds references to variables of this loop pass, so it must be gone before
        // they are. Without it the second check also runs with nothing new arriving.
        server.OnRequest(nullptr);
        c.check(0);
        // The log was not cleared between the two checks, so a count of 1 covers both: the fresh
        // line is read once, by the second check.
        EXPECT_EQ(CountInDebug(c.freshId), 1u);
        EXPECT_FALSE(Exists(c.marker));
    }
}

// A marker that is not a regular file (a named pipe, a link to an endless device) is
// neither waited on nor read: it counts as missing and stays.
TEST_F(MarkerFilesTest, AMarkerThatIsNotARegularFileIsNotOpened)
{
    struct Case {
        const char* marker;
        std::function<int(const char*)> make;
    };
    // Opening a pipe for reading normally blocks until a writer comes, and /dev/zero never reaches
    // an end, so a check that opened either one plainly would hang instead of failing.
    const Case cases[] = {
        {calcMarkerPath, [](const char* p) { return mkfifo(p, 0600); }},
        {downloadMarkerPath, [](const char* p) { return mkfifo(p, 0600); }},
        {downloadMarkerPath, [](const char* p) { return symlink("/dev/zero", p); }},
        {calcMarkerPath, [](const char* p) { return symlink("/dev/zero", p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker);
        RemoveMarkers();
        host::ClearTranscript();
        // Must stop the test on failure: with nothing created the path would be missing, and the
        // expectations below would pass without testing anything.
        ASSERT_EQ(c.make(c.marker), 0) << std::strerror(errno);
        checkForDownload(0);
        checkForCalculations(0);
        // Both checks run in each row, though only one marker was made. The odd file gives the
        // same line as the one that is really absent.
        EXPECT_EQ(Debug(), "it DOESNT exist\nit DOESNT exist\n");
        // symlink_status asks about the link itself rather than its target, so this shows that the
        // link was left in place.
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(c.marker)));
        EXPECT_TRUE(server.Requests().empty());
    }
}

// A marker left in hand by a host that died (under its reading name, with how far its lines
// were handled beside it) is taken up before the marker stored since, from the first line
// not handled; one that must stay (no report) keeps the newer marker waiting behind it.
TEST_F(MarkerFilesTest, AMarkerLeftInHandIsTakenUpFirst)
{
    // Builds the state on disk that an interrupted check leaves: the marker under its reading
    // name, and beside it the number of bytes already handled, not the number of lines.
    const auto leave = [](const char* reading, const char* progress, const std::string& lines, size_t done) {
        WriteMarker(reading, lines);
        WriteMarker(progress, std::to_string(done) + "\n");
    };
    const std::string first = DownloadLine(1) + "\n";
    // The byte count is the length of the first line with its line end, so reading resumes at the
    // start of the line for user 2.
    leave(downloadMarkerReadingPath, downloadMarkerProgressPath, first + DownloadLine(2) + "\n", first.size());
    WriteMarker(downloadMarkerPath, DownloadLine(3) + "\n");
    checkForDownload(0);
    // User 1 is missing because that line was already handled. The same check then goes on to the
    // newer marker, which brings user 3.
    EXPECT_EQ(server.Targets(), (Targets{"/setProjectForUser/2/Untitled", "/setProjectBuildup/2/ready/1111-01-01",
                                         "/setProjectForUser/3/Untitled", "/setProjectBuildup/3/ready/1111-01-01"}));

    const std::string handled = CalcLine(4) + "\n";
    leave(calcMarkerReadingPath, calcMarkerProgressPath, handled + CalcLine(5) + "\n", handled.size());
    WriteMarker(calcMarkerPath, CalcLine(6) + "\n");
    checkForCalculations(1);   // decoded, not reported: the marker in hand stays, the newer one behind it
    // 5 and not 6: the newer marker was not even decoded while the one in hand stays.
    EXPECT_EQ(globalUserId, 5);
    EXPECT_EQ(Content(calcMarkerReadingPath), handled + CalcLine(5) + "\n");
    EXPECT_EQ(std::stoul(Content(calcMarkerProgressPath)), handled.size()) << "line 4 stays handled";
    EXPECT_EQ(Content(calcMarkerPath), CalcLine(6) + "\n");
    // The server still holds the requests of the download part, so only those added after this
    // point are compared.
    const size_t before = server.Targets().size();
    checkForCalculations(0);
    const Targets all = server.Targets();
    EXPECT_EQ(Targets(all.begin() + long(before), all.end()),
              (Targets{"/addCalculation/5/ready/0/cad", "/addCalculation/6/ready/0/cad"}));
    // Once everything is reported, no name may remain; a leftover progress file could make a later
    // marker start in the wrong place.
    for (const char* path : {downloadMarkerPath, downloadMarkerReadingPath, downloadMarkerProgressPath, calcMarkerPath,
                             calcMarkerReadingPath, calcMarkerProgressPath})
        EXPECT_FALSE(Exists(path)) << path;
}

}  // namespace

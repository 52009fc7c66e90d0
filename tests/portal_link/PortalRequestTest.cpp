// The portal requests and the reports, against the recording portal server.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "AddonTest.hpp"
#include "PortalLink.h"
#include "PortalTestSupport.hpp"

namespace {

using Targets = std::vector<std::string>;

// Only letters, digits and the marks - _ . ~ pass unchanged; each other byte becomes a percent
// sign and two uppercase hex digits, so a slash within a datum cannot start a new segment. A datum
// made up only of dots is encoded whole, since a bare "." or ".." is a path step in a URL, while
// "..a" is an ordinary name and stays.
TEST(SegmentEncoding, EachDatumIsOneSegment)
{
    struct Case {
        const char* datum;
        const char* segment;
    };
    // The literal with the umlauts is split in two because a hex escape takes in every hex digit
    // after it: without the break, the "e" of "enw" would become part of \x9F.
    const Case cases[] = {
        {"Wall-2_x.y~z", "Wall-2_x.y~z"},
        {"my house", "my%20house"},
        {"a/b", "a%2Fb"},
        {"what?", "what%3F"},
        {"1+1", "1%2B1"},
        {"50%", "50%25"},
        {"#&=;:@", "%23%26%3D%3B%3A%40"},
        {"Au\xC3\x9F" "enw\xC3\xA4nde", "Au%C3%9Fenw%C3%A4nde"},
        {".", "%2E"},
        {"..", "%2E%2E"},
        {"...", "%2E%2E%2E"},
        {"..a", "..a"},
        {"", ""},
        {"\r\n\t", "%0D%0A%09"},
    };
    for (const Case& c : cases) EXPECT_EQ(encodeSegment(c.datum), c.segment) << '"' << c.datum << '"';
}

TEST(SizeText, AsAStandardStreamWritesADouble)
{
    struct Case {
        double size;
        const char* text;
    };
    // The rows sit on both sides of the stream's switches at six significant digits: 999999 still
    // fits, 1e6 turns to an exponent, 0.0001 is the last small power of ten written plainly, and
    // 1234567 is rounded to 1.23457e+06.
    const Case cases[] = {
        {0, "0"},           {12.5, "12.5"},         {3.14159265, "3.14159"}, {1234567, "1.23457e+06"},
        {0.00001, "1e-05"}, {0.0001, "0.0001"},     {999999, "999999"},      {1e6, "1e+06"},
        {-2.5, "-2.5"},     {100, "100"},           {1e100, "1e+100"},
        {std::numeric_limits<double>::infinity(), "inf"},
    };
    for (const Case& c : cases) EXPECT_EQ(sizeText(c.size), c.text) << c.size;
}

TEST(PortalAddress, TheEnvironmentOverridesTheBuiltInAddresses)
{
    {
        ScopedEnv portal("TEGULON_PORTAL_URL", "");
        ScopedEnv site("TEGULON_WEBSITE_URL", "");
        EXPECT_EQ(portalAddress(), TEGULON_PORTAL_URL_DEFAULT) << "empty counts as unset";
        EXPECT_EQ(websiteAddress(), TEGULON_WEBSITE_URL_DEFAULT);
        // rfind with start position 0 can match only at the very beginning, so a result of 0 means
        // "starts with".
        EXPECT_EQ(portalAddress().rfind("https://", 0), 0u);
        EXPECT_EQ(websiteAddress().rfind("http://", 0), 0u);
    }
    ScopedEnv portal("TEGULON_PORTAL_URL", "http://127.0.0.1:1");
    ScopedEnv site("TEGULON_WEBSITE_URL", "http://site.test");
    EXPECT_EQ(portalAddress(), "http://127.0.0.1:1");
    EXPECT_EQ(websiteAddress(), "http://site.test");
    // The endpoint goes in as it stands, with its slashes; only the data are encoded and joined by
    // slashes. The empty last datum still takes its place, which leaves the trailing slash.
    EXPECT_EQ(requestUrl("/setProjectBuildup/", {"-3", "a b", ""}), "http://127.0.0.1:1/setProjectBuildup/-3/a%20b/");
}

// A bound add-on whose portal is the recording server.
class PortalReportTest : public AddonTest {
protected:
    void SetUp() override
    {
        AddonTest::SetUp();
        // The server is a fixture member and so exists before SetUp runs, which makes its address
        // available here. The override sits behind a pointer so that TearDown can end it before
        // the base class tears down.
        portal.reset(new ScopedEnv("TEGULON_PORTAL_URL", server.Address()));
    }
    void TearDown() override
    {
        portal.reset();
        AddonTest::TearDown();
    }
    void Project(bool untitled, bool teamwork, const std::string& file)
    {
        host::S().project = host::ProjectSettings{untitled, teamwork, file};
    }
    // A plain substring search over the whole log: a text of several lines matches only if those
    // lines follow each other directly.
    bool InDebug(const std::string& line) const { return Debug().find(line) != std::string::npos; }

    RecordingPortalServer server;
    std::unique_ptr<ScopedEnv> portal;
};

TEST_F(PortalReportTest, TheProjectReportNamesTheProjectThenTheBuildupReportFollows)
{
    struct Case {
        bool untitled, teamwork;
        const char* file;
        const char* segment;   // the project name as sent
        const char* log;       // a debug line of the name's derivation, or ""
    };
    // The name runs from after the last slash to the first dot, so "my house.v2.final.pln" gives
    // "my house" and ".hidden.pln" gives nothing. An untitled project is "Untitled" even with
    // teamwork set; a saved teamwork project sends an empty name.
    const Case cases[] = {
        {true, false, "", "Untitled", "Project file has not been saved yet\n"},
        {true, true, "", "Untitled", "Project file has not been saved yet\n"},
        {false, true, "/projects/Shared.pln", "", ""},
        {false, false, "/home/anna/my house.v2.final.pln", "my%20house", "File NAME: my house\n"},
        {false, false, "/projects/plain", "plain", "Project PATH: /projects/plain\n"},
        {false, false, "/projects/.hidden.pln", "", "File NAME: \n"},
        {false, false, "/projects/a+b?c#d 100%.pln", "a%2Bb%3Fc%23d%20100%25", "File NAME: a+b?c#d 100%\n"},
        {false, false, "", "", "Project PATH: \n"},
    };
    for (const Case& c : cases) {
        Rebind();
        Project(c.untitled, c.teamwork, c.file);
        // The server goes on recording across the cases, so the count taken here marks where this
        // case's own requests begin.
        const size_t before = server.Requests().size();
        setProject(42);
        const Targets all = server.Targets();
        const Targets sent(all.begin() + long(before), all.end());
        const std::string url = "/setProjectForUser/42/" + std::string(c.segment);
        // An empty name does not drop the request: its URL just ends in a slash. With no buildups
        // to list, the second report consists of the closing request alone.
        EXPECT_EQ(sent, (Targets{url, "/setProjectBuildup/42/ready/1111-01-01"})) << c.file;
        EXPECT_TRUE(InDebug("CURL IS " + server.Address() + url + "\nCURL status is 0\n")) << Debug();
        if (*c.log != '\0') {
            EXPECT_TRUE(InDebug(c.log)) << c.file << "\n" << Debug();
        }
        if (c.teamwork && !c.untitled) {
            EXPECT_FALSE(InDebug("Project PATH")) << "a teamwork project logs no name";
        }
    }
    for (const std::string& r : server.Requests()) EXPECT_EQ(r.rfind("GET ", 0), 0u) << r;
}

TEST_F(PortalReportTest, LogsOfOneRunInOrderWithANegativeUserId)
{
    Project(true, false, "");
    setProject(-7);
    EXPECT_EQ(server.Targets(), (Targets{"/setProjectForUser/-7/Untitled", "/setProjectBuildup/-7/ready/1111-01-01"}));
    const std::string a = server.Address();
    // Comparing the whole log pins the order as well as the text: the project report logs its
    // transfer status after its URL, while the buildup report logs name, date and URL and no
    // status on success.
    EXPECT_EQ(Debug(), "Project file has not been saved yet\n"
                       "CURL IS " + a + "/setProjectForUser/-7/Untitled\n"
                       "CURL status is 0\n"
                       "setproject buildups for user ID -7\n"
                       "in array ready\n"
                       "date is 1111-01-01\n"
                       "CURL " + a + "/setProjectBuildup/-7/ready/1111-01-01\n");
}

TEST_F(PortalReportTest, AProjectInformationThatCannotBeReadGivesAnEmptyName)
{
    // The file would give the name "House", so the empty segment below can only come from the
    // failed query.
    Project(false, false, "/projects/House.pln");
    GSFault::Arm("ACAPI_Environment", APIERR_GENERAL);
    setProject(5);
    EXPECT_EQ(server.Targets()[0], "/setProjectForUser/5/");
    EXPECT_TRUE(InDebug("APIEnv_ProjectID: " + std::to_string(APIERR_GENERAL))) << Debug();
    EXPECT_NE(Transcript().find("beep"), std::string::npos);
}

TEST_F(PortalReportTest, AnErrorStatusOfTheServerIsNoFailureAndARedirectIsFollowed)
{
    // libcurl counts an HTTP error answer as a completed transfer unless told otherwise, so
    // nothing goes to standard error.
    server.AnswerWith(500);
    testing::internal::CaptureStderr();
    setProject(1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(server.Targets().size(), 2u) << "the buildup report follows";

    server.AnswerWith(200);
    server.Redirect("/setProjectForUser/2/Untitled", "/moved/2");
    setProject(2);
    const Targets sent = server.Targets();
    // Two requests from user 1, then three from user 2: the original target, the one it was
    // redirected to, and the closing buildup request.
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[2], "/setProjectForUser/2/Untitled");
    EXPECT_EQ(sent[3], "/moved/2");
    EXPECT_EQ(sent[4], "/setProjectBuildup/2/ready/1111-01-01");
}

TEST_F(PortalReportTest, AFailedTransferIsReportedAndTheNextReportStillAttempted)
{
    struct Case {
        const char* what;
        std::string address;
        const char* error;
        int status;
    };
    RecordingPortalServer untrusted(RecordingPortalServer::Transport::UntrustedTls);
    // The last two columns are libcurl's error text, expected on standard error, and its numeric
    // code, expected in the debug log.
    const Case cases[] = {
        {"nothing listens", UnusedLoopbackAddress(), "Couldn't connect to server", 7},
        {"untrusted certificate", untrusted.Address(), "SSL peer certificate or SSH remote key was not OK", 60},
    };
    for (const Case& c : cases) {
        Rebind();
        ScopedEnv to("TEGULON_PORTAL_URL", c.address);
        testing::internal::CaptureStderr();
        setProject(3);
        const std::string line = "curl_easy_perform() failed: " + std::string(c.error) + "\n";
        EXPECT_EQ(testing::internal::GetCapturedStderr(), line + line) << c.what << ": both reports were attempted";
        EXPECT_TRUE(InDebug("CURL status is " + std::to_string(c.status) + "\n")) << c.what << "\n" << Debug();
        EXPECT_TRUE(InDebug("CURL " + c.address + "/setProjectBuildup/3/ready/1111-01-01\n")) << c.what;
    }
    // The certificate is checked during the TLS handshake, before any HTTP is sent, so neither
    // user id nor project name leaves the add-on.
    EXPECT_TRUE(untrusted.Requests().empty()) << "the untrusted server never got a request";
}

TEST_F(PortalReportTest, TheBuildupRequestsSendTheListThenTheClosingRequest)
{
    // An empty name leaves two slashes in a row, keeping the date in its position. Sent as it is,
    // ".." could be resolved as a path step, turning /setProjectBuildup/9/../x into
    // /setProjectBuildup/x. The third field of an entry shows up in no request.
    sendBuildupReport(9, {{"Wand A/B", "2021-03-04 12:00", 0}, {"", "2020-01-01", 0}, {"..", "x", 0}});
    EXPECT_EQ(server.Targets(), (Targets{"/setProjectBuildup/9/Wand%20A%2FB/2021-03-04%2012%3A00",
                                         "/setProjectBuildup/9//2020-01-01", "/setProjectBuildup/9/%2E%2E/x",
                                         "/setProjectBuildup/9/ready/1111-01-01"}));
    const std::string a = server.Address();
    EXPECT_TRUE(InDebug("in array Wand A/B\ndate is 2021-03-04 12:00\nCURL " + a +
                        "/setProjectBuildup/9/Wand A/B/2021-03-04 12:00\n"))
        << "the logged URL is not encoded\n" << Debug();
}

TEST_F(PortalReportTest, TheQuantityRequestsSendTheSizeTextThenTheClosingRequest)
{
    // The size is turned to text first and encoded after: 1234567 becomes 1.23457e+06, whose plus
    // sign then travels as %2B. The empty middle field appears in neither the request nor the log.
    sendQuantityReport(-4, {{"Decke 1", "", 1234567.0}, {"Wand", "", 12.5}});
    EXPECT_EQ(server.Targets(), (Targets{"/addCalculation/-4/Decke%201/1.23457e%2B06/cad",
                                         "/addCalculation/-4/Wand/12.5/cad", "/addCalculation/-4/ready/0/cad"}));
    // The log writes sizes with six fixed decimals, unlike the shorter text in the URL, and the
    // closing entry is logged like the others, with size 0.
    EXPECT_EQ(Debug(), "in array Decke 1\nsize is 1234567.000000\n"
                       "in array Wand\nsize is 12.500000\n"
                       "in array ready\nsize is 0.000000\n");
}

}  // namespace

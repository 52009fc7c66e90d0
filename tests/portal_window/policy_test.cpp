// The navigation-policy callback: which links are intercepted, the confirmation, and the
// download each intercepted link starts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "Downloader.h"
#include "TestSupport.h"
#include "VistapaneController.h"
#include "platform/ProcessInfo.h"
#include "platform/URLSession.h"
#include "platform/scripted/Scripted.h"

using namespace testsupport;
namespace scripted = platform::scripted;
using platform::ModalResponse;
using platform::NavigationActionPolicy;

// glibc keeps every locale it has loaded, and with it the folder list that LOCPATH gave, until
// the process ends.
extern "C" const char* __lsan_default_suppressions();
// LeakSanitizer calls this hook by its fixed name and skips leaks whose stack matches the pattern.
// In a build without the sanitizer the function has no effect.
extern "C" const char* __lsan_default_suppressions() { return "leak:__argz_add_sep\n"; }

namespace {

// Runs the real controller inside the test process on the scripted platform. A test sets the
// answer for alerts, passes a link to decide(), and then compares the returned policy, the
// recorded alerts, the server's requests and the files in the add-on folder.
class PolicyTest : public testing::Test {
protected:
    void SetUp() override
    {
        scripted::reset();
        // Argument 1 is the page to open and argument 2 the add-on folder. The process information
        // is shared by all tests in the process, so each one sets it anew for its own server and
        // folder.
        platform::ProcessInfo::processInfo().setArguments({"Vistapane", server.url("/downloads"), folder.urlPath()});
        controller = std::make_shared<VistapaneController>();
        controller->view();
        // The static cast checks nothing at run time; it holds only while the scripted platform
        // supplies the controller's web view.
        webView = std::static_pointer_cast<scripted::ScriptedWebView>(controller->myVistapane);
        // GoogleTest allows one capture of standard output at a time, so a test on this fixture
        // must not start a second one. TearDown ends this one.
        testing::internal::CaptureStdout();
    }
    void TearDown() override
    {
        // Waits while the server and the folder still exist, since fixture members are destroyed
        // only after TearDown. It also comes before the capture ends, so that output from late
        // callbacks does not leak into the test log.
        EXPECT_TRUE(platform::URLSession::waitForAllTasks(std::chrono::seconds(120)));
        testing::internal::GetCapturedStdout();
        scripted::reset();
    }
    // Gives the same answer to every alert until a later call sets another.
    void answerAlerts(ModalResponse response)
    {
        scripted::setAlertHandler([response](const platform::Alert&) { return response; });
    }
    // The target is a path with an optional query, completed with the test server's address. The
    // parsed URL is dereferenced unchecked, so a target has to be one that fromString accepts.
    scripted::PolicyOutcome decide(const std::string& target)
    {
        return webView->decide(platform::URLRequest(*platform::URL::fromString(server.url(target))));
    }

    // Members are destroyed in reverse order, so the web view and the controller go before the
    // folder and the server they work with.
    PortalServer server;
    AddonFolder folder;
    std::shared_ptr<VistapaneController> controller;
    std::shared_ptr<scripted::ScriptedWebView> webView;
};

// One link and everything expected of it. Marker rows that answer with the second button would
// lose their file if a confirmation were wrongly asked, so the answer matters even where no alert
// is due.
struct PolicyCase {
    const char* name;
    const char* target;
    ModalResponse answer;     // given to an alert, if one comes
    bool alert;               // a confirmation is asked
    // Rows with allow store nothing. Rows with cancel are either downloaded apart from the web
    // view or, in ExportCancelled, dropped by the user.
    NavigationActionPolicy policy;
    const char* stored;       // relative to the add-on folder; "" for nothing
    // The test blanks downloadType first, so "" here means that the decision left it alone.
    const char* kind;         // downloadType afterwards
    // GoogleTest finds this by argument-dependent lookup and prints the case name; without it a
    // failure would show the struct as raw bytes.
    friend void PrintTo(const PolicyCase& c, std::ostream* os) { *os << c.name; }
};

class PolicyTable : public PolicyTest, public testing::WithParamInterface<PolicyCase> {};

TEST_P(PolicyTable, DecidesOnceAndDownloadsTheLinksKind)
{
    const PolicyCase& c = GetParam();
    const std::string target = c.target;
    // The server is given the path without its query: "/calcfile/calc.txt?u={1}|^" is served as
    // "/calcfile/calc.txt". With no "?" in the target, find returns npos and substr keeps the
    // whole string.
    const std::string raw = target.substr(0, target.find('?'));
    server.serve(raw, std::string("file of ") + c.name);
    answerAlerts(c.answer);
    // downloadType is global and keeps the value of an earlier test, which could otherwise pass
    // for this link's result.
    downloadType = "";

    const auto outcome = decide(target);
    // The decision must have been given exactly once by the time the callback returns, even when a
    // confirmation was shown in between.
    EXPECT_EQ(outcome.answersAtReturn, 1u);
    EXPECT_EQ(outcome.policy, c.policy);
    // This has to be an ASSERT, because the next check reads element 0 of the list.
    ASSERT_EQ(scripted::shownAlerts().size(), c.alert ? 1u : 0u);
    if (c.alert) {
        EXPECT_EQ(scripted::shownAlerts()[0].decisionAnswered, true);  // cancelled before asking
    }
    // Transfers finish on another thread, so the file and the request log are settled only after
    // this wait.
    ASSERT_TRUE(platform::URLSession::waitForAllTasks(std::chrono::seconds(120)));
    EXPECT_EQ(downloadType, c.kind);
    if (*c.stored != '\0') {
        EXPECT_EQ(readFile(folder.path() / c.stored), std::string("file of ") + c.name);
    } else {
        // Nothing was fetched at all.
        EXPECT_TRUE(server.requests().empty());
    }
}

// Where a link matches several patterns, export wins over download and download over calculation:
// "/calcfile/export/file/json/e.json" is a buildup, "/calcfile/downloadfile/m.txt" a download. The
// query counts for matching but not for the name, so "/page?next=downloadfile" is stored as
// "page". Escapes are decoded before the last path component is taken: "a%2Fb.json" becomes
// "a/b.json" and is stored as "b.json". The near misses break a pattern by a missing slash, a
// swapped order or an extra slash. Case names become test names, so they must be unique and free
// of punctuation.
INSTANTIATE_TEST_SUITE_P(
    Links, PolicyTable,
    testing::Values(
        PolicyCase{"ExportOtherCase", "/EXPORT/File/Json/Wall.json", ModalResponse::firstButton, true,
                   NavigationActionPolicy::cancel, "buildups/Wall.json", "buildup"},
        PolicyCase{"ExportCancelled", "/export/file/json/Wall.json", ModalResponse::secondButton, true,
                   NavigationActionPolicy::cancel, "", ""},
        PolicyCase{"DownloadMarkerOtherCase", "/DownloadFile/download.txt", ModalResponse::secondButton, false,
                   NavigationActionPolicy::cancel, "download.txt", "download"},
        PolicyCase{"CalculationMarker", "/portal/calcfile/calc.txt", ModalResponse::secondButton, false,
                   NavigationActionPolicy::cancel, "calc.txt", "calculations"},
        PolicyCase{"ExportBeforeCalculation", "/calcfile/export/file/json/e.json", ModalResponse::firstButton, true,
                   NavigationActionPolicy::cancel, "buildups/e.json", "buildup"},
        PolicyCase{"DownloadBeforeCalculation", "/calcfile/downloadfile/m.txt", ModalResponse::firstButton, false,
                   NavigationActionPolicy::cancel, "m.txt", "download"},
        PolicyCase{"PatternInQuery", "/page?next=downloadfile", ModalResponse::firstButton, false,
                   NavigationActionPolicy::cancel, "page", "download"},
        PolicyCase{"NearMissExportfile", "/exportfile/json/a.json", ModalResponse::firstButton, false,
                   NavigationActionPolicy::allow, "", ""},
        PolicyCase{"NearMissOrder", "/export/json/file/a.json", ModalResponse::firstButton, false,
                   NavigationActionPolicy::allow, "", ""},
        PolicyCase{"NearMissSplit", "/download/file/calc/file.txt", ModalResponse::firstButton, false,
                   NavigationActionPolicy::allow, "", ""},
        PolicyCase{"OrdinaryPage", "/downloads", ModalResponse::firstButton, false, NavigationActionPolicy::allow,
                   "", ""},
        // Links as the engine hands them over: characters it leaves as they are, escapes it makes.
        PolicyCase{"PipeInMarkerName", "/downloadfile/a|b.txt", ModalResponse::firstButton, false,
                   NavigationActionPolicy::cancel, "a|b.txt", "download"},
        PolicyCase{"BracesPipeCaretInMarkerQuery", "/calcfile/calc.txt?u={1}|^", ModalResponse::firstButton, false,
                   NavigationActionPolicy::cancel, "calc.txt", "calculations"},
        PolicyCase{"PipeInExportQuery", "/export/file/json/x.json?v=1|2", ModalResponse::firstButton, true,
                   NavigationActionPolicy::cancel, "buildups/x.json", "buildup"},
        PolicyCase{"EscapedBacktickAndBracesInExportName", "/export/file/json/a%60b%7B1%7D.json",
                   ModalResponse::firstButton, true, NavigationActionPolicy::cancel, "buildups/a`b{1}.json", "buildup"},
        PolicyCase{"LonePercentInMarkerQuery", "/downloadfile/download.txt?u=100%", ModalResponse::firstButton, false,
                   NavigationActionPolicy::cancel, "download.txt", "download"},
        PolicyCase{"EncodedSlashInExportName", "/export/file/json/a%2Fb.json", ModalResponse::firstButton, true,
                   NavigationActionPolicy::cancel, "buildups/b.json", "buildup"},
        PolicyCase{"PipeInOrdinaryPage", "/page|x?q={1}", ModalResponse::firstButton, false,
                   NavigationActionPolicy::allow, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// With no URL there is nothing to match a pattern against, yet the callback still has to answer,
// once, and let the request through.
TEST_F(PolicyTest, RequestWithoutURLIsAllowed)
{
    const auto outcome = webView->decide(platform::URLRequest());
    EXPECT_EQ(outcome.answersAtReturn, 1u);
    EXPECT_EQ(outcome.policy, NavigationActionPolicy::allow);
    EXPECT_TRUE(scripted::shownAlerts().empty());
}

// Answers with Cancel, so no download follows and only the recorded alert is examined.
TEST_F(PolicyTest, ConfirmationAlertIsTheGermanWarningWithOKThenCancel)
{
    answerAlerts(ModalResponse::secondButton);
    decide("/export/file/json/x.json");
    ASSERT_EQ(scripted::shownAlerts().size(), 1u);
    const auto& alert = scripted::shownAlerts()[0];
    EXPECT_EQ(alert.messageText, "");
    EXPECT_EQ(alert.informativeText,
              "Systemvariante erfolgreich gespeichert! Laden Sie die Systemvariante mit einem Klick auf das "
              "Upload-Icon in der Buttonleiste des Drovan Kelt BIM-Plugins im CAD-System in ihr Projekt.");
    EXPECT_EQ(alert.style, platform::AlertStyle::warning);
    // The order carries meaning: the first button confirms the export and the second drops it,
    // which is how the other tests answer.
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"OK", "Cancel"}));
}

// An export confirmed, then a marker intercepted while the export still downloads: each file
// goes to the folder of its own link.
TEST_F(PolicyTest, MarkerInterceptedDuringAnExportKeepsBothKinds)
{
    server.serve("/export/file/json/slow.json", "export");
    server.serve("/calcfile/calc.txt", "calc");
    // Holding the reply keeps the export in flight while the marker link is decided.
    server.hold("/export/file/json/slow.json");
    answerAlerts(ModalResponse::firstButton);
    decide("/export/file/json/slow.json");
    // Ensures that the export's transfer has reached the server before the next decision changes
    // the global downloadType.
    ASSERT_TRUE(server.waitForRequest("/export/file/json/slow.json"));
    decide("/calcfile/calc.txt");
    // Polls for the file, since waiting for all tasks would also wait for the held export. It
    // gives up after 500 rounds of 10 ms, about 5 seconds, so the export is released in any case.
    for (int i = 0; i < 500 && !fs::exists(folder.path() / "calc.txt"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    server.release("/export/file/json/slow.json");
    ASSERT_TRUE(platform::URLSession::waitForAllTasks(std::chrono::seconds(120)));
    // By now downloadType says "calculations"; an export that looked up its folder from it on
    // finishing would miss the buildups folder.
    EXPECT_EQ(readFile(folder.buildups() / "slow.json"), "export");
    EXPECT_EQ(readFile(folder.path() / "calc.txt"), "calc");
    EXPECT_EQ(downloadType, "calculations");
}

// One link that arrives while the confirmation for first.json is still open, with the traces it
// should leave.
struct NestedCase {
    const char* name;
    const char* target;   // decided while the confirmation of an export is open
    const char* stored;   // relative to the add-on folder; "" for nothing
    bool refusedLine;     // one line on standard error names the link
    std::size_t fetches;  // requests of the link's path in all
    friend void PrintTo(const NestedCase& c, std::ostream* os) { *os << c.name; }
};

class WhileConfirming : public PolicyTest, public testing::WithParamInterface<NestedCase> {};

// The web view asks about further links while the confirmation runs its nested loop: a
// further export is cancelled without a second confirmation and never fetched; a marker is
// downloaded as always. The confirmed export is stored.
TEST_P(WhileConfirming, OneConfirmationAtATime)
{
    const NestedCase& c = GetParam();
    server.serve(c.target, "nested");
    // Comes after the line above for a reason: in SameExportAgain both name the same path, and the
    // later check on first.json expects the content "first".
    server.serve("/export/file/json/first.json", "first");
    scripted::PolicyOutcome nested;
    // The alert is already recorded when the handler runs, so a count of 1 marks the outer
    // confirmation. Should the nested link wrongly raise another alert, the handler sees 2 and
    // just answers, instead of nesting again without end.
    scripted::setAlertHandler([&](const platform::Alert&) {
        if (scripted::shownAlerts().size() == 1) nested = decide(c.target);
        return ModalResponse::firstButton;
    });
    // Covers the outer decision, the nested one and the transfers, so that the count of error
    // lines below takes in the entire run.
    testing::internal::CaptureStderr();
    const auto outcome = decide("/export/file/json/first.json");
    ASSERT_TRUE(platform::URLSession::waitForAllTasks(std::chrono::seconds(120)));
    const auto err = lines(testing::internal::GetCapturedStderr());

    EXPECT_EQ(outcome.policy, NavigationActionPolicy::cancel);
    EXPECT_EQ(nested.answersAtReturn, 1u);
    EXPECT_EQ(nested.policy, NavigationActionPolicy::cancel);
    EXPECT_EQ(scripted::shownAlerts().size(), 1u);
    EXPECT_EQ(readFile(folder.buildups() / "first.json"), "first");
    if (*c.stored != '\0') {
        EXPECT_EQ(readFile(folder.path() / c.stored), "nested");
    }
    const auto requests = server.requests();
    // Compares complete request paths. The cast turns the signed result of std::count into the
    // type of fetches.
    EXPECT_EQ(static_cast<std::size_t>(std::count(requests.begin(), requests.end(), c.target)), c.fetches);
    ASSERT_EQ(err.size(), c.refusedLine ? 1u : 0u);
    if (c.refusedLine) {
        EXPECT_NE(err[0].find(server.url(c.target)), std::string::npos) << err[0];
    }
}

// Refused exports leave one error line, markers none. SameExportAgain expects one fetch although
// its nested link is refused, because the confirmed outer export requests the same path;
// FurtherExport has a path of its own and expects none.
INSTANTIATE_TEST_SUITE_P(
    Links, WhileConfirming,
    testing::Values(NestedCase{"FurtherExport", "/export/file/json/second.json", "", true, 0},
                    NestedCase{"SameExportAgain", "/export/file/json/first.json", "", true, 1},
                    NestedCase{"DownloadMarker", "/downloadfile/download.txt", "download.txt", false, 1},
                    NestedCase{"CalculationMarker", "/calcfile/calc.txt", "calc.txt", false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Once a confirmation has closed, by either button, the next export is asked about again.
TEST_F(PolicyTest, NextExportIsAskedAgainAfterTheConfirmationCloses)
{
    server.serve("/export/file/json/a.json", "a");
    server.serve("/export/file/json/b.json", "b");
    answerAlerts(ModalResponse::secondButton);
    decide("/export/file/json/a.json");
    // Replaces the handler, so the first export is cancelled and the second confirmed.
    answerAlerts(ModalResponse::firstButton);
    decide("/export/file/json/b.json");
    ASSERT_TRUE(platform::URLSession::waitForAllTasks(std::chrono::seconds(120)));
    // If the first confirmation still counted as open, b.json would be refused without an alert
    // and the count would stay at 1.
    EXPECT_EQ(scripted::shownAlerts().size(), 2u);
    EXPECT_FALSE(fs::exists(folder.buildups() / "a.json"));
    EXPECT_EQ(readFile(folder.buildups() / "b.json"), "b");
}

// Under a locale in which "I" lower-cases to no ASCII "i" (the Turkish one, as the toolkit sets
// it from the environment), the patterns still match in every ASCII letter case.
TEST_F(PolicyTest, PatternsIgnoreASCIILetterCaseUnderATurkishLocale)
{
    TurkishLocale turkish;
    if (!turkish.ok()) GTEST_SKIP() << "no Turkish locale can be made here (localedef and the locale sources)";
    // Declared after the locale it uses, and therefore destroyed before it.
    InLocale in(turkish);
    ASSERT_TRUE(in.ok());
    ASSERT_NE(std::tolower('I'), 'i');  // the locale is in force and lower-cases "I" its own way
    answerAlerts(ModalResponse::firstButton);
    // Each target has a capital "I" within its pattern, the letter that this locale lower-cases
    // differently. A comparison using the locale's rules would let these links through as ordinary
    // pages.
    const struct {
        const char* target;
        const char* stored;
    } cases[] = {{"/EXPORT/FILE/JSON/Wall.json", "buildups/Wall.json"},
                 {"/DOWNLOADFILE/download.txt", "download.txt"},
                 {"/CalcFIle/calc.txt", "calc.txt"}};
    for (const auto& c : cases) {
        // Each file contains its own target, so a mix-up between the three downloads would show in
        // the content.
        server.serve(c.target, c.target);
        EXPECT_EQ(decide(c.target).policy, NavigationActionPolicy::cancel) << c.target;
        ASSERT_TRUE(platform::URLSession::waitForAllTasks(std::chrono::seconds(120)));
        EXPECT_EQ(readFile(folder.path() / c.stored), c.target);
    }
    // Of the three links only the export asks for confirmation.
    EXPECT_EQ(scripted::shownAlerts().size(), 1u);
}

// Goes through navigate() with the address given as argument 1, where the other tests call
// decide(), and expects the same single answer.
TEST_F(PolicyTest, FirstPageLoadIsDecidedLikeAnyNavigation)
{
    const auto outcome = webView->navigate(server.url("/downloads"));
    EXPECT_EQ(outcome.policy, NavigationActionPolicy::allow);
    EXPECT_EQ(outcome.answers, 1u);
}

}  // namespace

// The controllers through the scripted toolkit: view set-up, layout, react(), the activity
// log texts of the navigation callbacks and new-window links, and the main interface.

#include <gtest/gtest.h>

#include "ActivityLog.h"
#include "AppDelegate.h"
#include "MainInterface.h"
#include "ViewController.h"
#include "VistapaneController.h"
#include "platform/NotificationCenter.h"
#include "platform/ProcessInfo.h"
#include "platform/Window.h"
#include "platform/scripted/Scripted.h"
#include "TestSupport.h"

namespace scripted = platform::scripted;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Goes in as argument 1 and is compared with the URL of the recorded load request, so both sides
// of the check come from this one constant.
const char* const kPortal = "http://127.0.0.1:1/downloads";

// Counts log notifications sent by one sender.
class NotificationCount {
public:
    // The callback holds this, so a counter has to stay at the address where it was built until
    // its destructor runs; the tests keep it as a local variable. Passing the sender limits the
    // count to notifications of that one controller, although the center is shared by the whole
    // process.
    explicit NotificationCount(const platform::Object* sender)
    {
        token_ = platform::NotificationCenter::defaultCenter().addObserver("output", sender,
                                                                           [this](const auto&) { ++count_; });
    }
    // The default center outlives the test. Without this removal a later log notification would
    // call into a counter that no longer exists.
    ~NotificationCount() { platform::NotificationCenter::defaultCenter().removeObserver(token_); }
    int count() const { return count_; }

private:
    platform::NotificationCenter::Token token_;
    int count_ = 0;
};

// Gives each test a controller whose view has already loaded, its scripted web view, and a mark at
// the end of the log, so that appended() returns just what the test itself caused.
class ControllerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The scripted state (opened URLs, main queue, activation counts) is shared by the
        // process, so it is cleared before the controller is made and again in TearDown.
        scripted::reset();
        // This has to come before view(), because loading the view reads argument 1 as the page to
        // open.
        platform::ProcessInfo::processInfo().setArguments({"Vistapane", kPortal, "/tmp/x"});
        controller = std::make_shared<VistapaneController>();
        // Asking for the view is what loads it and creates myVistapane. Until then the member is
        // null and the cast below would yield null as well.
        controller->view();
        webView = std::static_pointer_cast<scripted::ScriptedWebView>(controller->myVistapane);
        // Taken after the view has loaded, so the "0. VistapaneController View loaded." line does
        // not show up in the first appended().
        mark = outputText.size();
    }
    void TearDown() override { scripted::reset(); }
    // What the log gained since the last call.
    std::string appended()
    {
        // This works while the log just grows. Once the log is at its size limit, old text is
        // dropped from the front and an offset no longer points at the same place; a mark beyond
        // the end makes substr throw std::out_of_range.
        std::string text = outputText.substr(mark);
        mark = outputText.size();
        return text;
    }

    std::shared_ptr<VistapaneController> controller;
    std::shared_ptr<scripted::ScriptedWebView> webView;
    std::size_t mark = 0;
};

TEST(ActivityLog, StartsWithWelcome)
{
    // rfind with start position 0 can match at the very beginning and nowhere else, so this is a
    // "starts with" check. The rest of the log is left open because other tests in the process may
    // have appended to it.
    EXPECT_EQ(outputText.rfind("Welcome.\n", 0), 0u);
    EXPECT_EQ(notifyKeyOutput, "output");
}

TEST(VistapaneView, LoadAppendsItsLineThenMakesTheWebViewAndLoadsArgument1)
{
    // The words after the third argument are there to show that they neither disturb the load nor
    // change which argument is the page.
    platform::ProcessInfo::processInfo().setArguments({"Vistapane", kPortal, "/tmp/x", "extra", "--more"});
    auto controller = std::make_shared<VistapaneController>();
    // Registered before view(), since the notification to be counted is sent during loading.
    NotificationCount notes(controller.get());
    const auto before = outputText.size();
    controller->view();
    EXPECT_EQ(outputText.substr(before), "0. VistapaneController View loaded.\n");
    EXPECT_EQ(notes.count(), 1);

    auto webView = std::dynamic_pointer_cast<scripted::ScriptedWebView>(controller->myVistapane);
    ASSERT_TRUE(webView);
    ASSERT_EQ(controller->view()->subviews().size(), 1u);
    EXPECT_EQ(controller->view()->subviews()[0], webView);
    // The web view is sized by constraints against its parent. With the translation left on, its
    // autoresizing mask would add constraints of its own that compete with them.
    EXPECT_FALSE(webView->translatesAutoresizingMaskIntoConstraints());
    EXPECT_EQ(webView->navigationDelegate(), controller);
    EXPECT_EQ(webView->uiDelegate(), controller);
    ASSERT_EQ(webView->loadRequests().size(), 1u);
    const auto& request = webView->loadRequests()[0];
    EXPECT_EQ(request.url()->absoluteString(), kPortal);
    // Sixty seconds, the protocol's cache policy and GET are what a plain URL request carries, so
    // the controller is expected to set nothing but the URL.
    EXPECT_EQ(request.timeoutInterval(), 60.0);
    EXPECT_EQ(request.cachePolicy(), platform::URLRequestCachePolicy::useProtocolCachePolicy);
    EXPECT_EQ(request.httpMethod(), "GET");
}

// The second frame moves the parent as well as resizing it. A child's frame is in its parent's
// coordinates, so the web view stays at (0, 0) and takes over 1024 x 700; a size copied once at
// load would still be 800 x 600.
TEST_F(ControllerTest, WebViewCoversTheViewAndFollowsItsSize)
{
    controller->view()->setFrame({0, 0, 800, 600});
    EXPECT_EQ(webView->frame(), (platform::Rect{0, 0, 800, 600}));
    controller->view()->setFrame({10, 20, 1024, 700});
    EXPECT_EQ(webView->frame(), (platform::Rect{0, 0, 1024, 700}));
}

// A controller whose view is made inside a window, as a main interface may do.
template <class Base>
class InWindow : public Base {
public:
    void loadView() override
    {
        auto view = platform::View::create({});
        // The base is a template parameter, so setView is a dependent name and is found only
        // through this->.
        this->setView(view);
        // A plain controller carries the view into the window. By the time the tested controller's
        // own loading code runs, its view therefore already has a window whose title can be set.
        auto holder = std::make_shared<platform::ViewController>();
        holder->setView(view);
        window = platform::Window::create({0, 0, 300, 200}, "Given");
        window->setContentViewController(holder);
    }
    // Keeps the window alive after loadView() returns and lets the test read its title.
    std::shared_ptr<platform::Window> window;
};

TEST(WindowTitle, SetOnlyWhenTheViewLoadsInAWindow)
{
    auto inWindow = std::make_shared<InWindow<VistapaneController>>();
    inWindow->view();
    EXPECT_EQ(inWindow->window->title(), "Ostrella");
    auto owner = std::make_shared<InWindow<ViewController>>();
    owner->view();
    EXPECT_EQ(owner->window->title(), "Barnick BIM Plugin");

    // The usual order: the view loads first, then goes into the window; the title stays.
    auto window = platform::Window::create({0, 0, 300, 200}, "Given");
    window->setContentViewController(std::make_shared<VistapaneController>());
    EXPECT_EQ(window->title(), "Given");
}

// One navigation callback: play drives the web view, text is the exact gain of the log, and
// notifications is how many messages the controller sends, one unless the case plays two
// callbacks.
struct CallbackCase {
    const char* name;
    std::function<void(scripted::ScriptedWebView&)> play;
    const char* text;
    int notifications = 1;
    // GoogleTest finds this by argument-dependent lookup and prints the name for a parameter;
    // without it a failure would show the raw bytes of the struct.
    friend void PrintTo(const CallbackCase& c, std::ostream* os) { *os << c.name; }
};

class NavigationCallbacks : public ControllerTest, public testing::WithParamInterface<CallbackCase> {};

TEST_P(NavigationCallbacks, AppendTheirTextThenNotifyEachTime)
{
    // SetUp has already loaded the view, so the notification of that load is not counted here.
    NotificationCount notes(controller.get());
    GetParam().play(*webView);
    EXPECT_EQ(appended(), GetParam().text);
    EXPECT_EQ(notes.count(), GetParam().notifications);
}

// The expected failure lines hold neither the domain, the code nor the text of this error, just
// which callback ran.
const platform::Error kError{"net", 7, "refused"};

INSTANTIATE_TEST_SUITE_P(
    Callbacks, NavigationCallbacks,
    testing::Values(
        CallbackCase{"Started", [](auto& w) { w.playStarted(); }, "1. The web content is loaded in the Vistapane.\n"},
        CallbackCase{"Committed", [](auto& w) { w.playCommitted(platform::URL::fromString("http://h/p")); },
                     "2. The Vistapane begins to receive web content.\n"},
        CallbackCase{"Finished",
                     [](auto& w) {
                         // The commit supplies the URL that the finish line names, with its %20
                         // kept as it is. The case after this one finishes without a commit, so
                         // the URL is empty and two blanks stand next to each other in the text.
                         w.playCommitted(platform::URL::fromString("http://127.0.0.1:1/search?q=a%20b"));
                         w.playFinished();
                     },
                     "2. The Vistapane begins to receive web content.\n"
                     "3. The navigating to url http://127.0.0.1:1/search?q=a%20b finished.\n", 2},
        CallbackCase{"FinishedWithoutURL", [](auto& w) { w.playFinished(); },
                     "3. The navigating to url  finished.\n"},
        CallbackCase{"Terminated", [](auto& w) { w.playWebProcessTerminated(); },
                     "The Web Content Process is finished.\n"},
        CallbackCase{"Failed", [](auto& w) { w.playFailure(kError); }, "An error didFail occured.\n"},
        CallbackCase{"ProvisionalFailed", [](auto& w) { w.playProvisionalFailure(kError); },
                     "An error didFailProvisionalNavigation occured.\n"},
        CallbackCase{"Redirect", [](auto& w) { w.playRedirect(); }, "The Vistapane received a server redirect.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControllerTest, CommittedOnlyCountsOnceEvenThoughFinishedFollows)
{
    NotificationCount notes(controller.get());
    // One call plays start, commit and finish in turn, which gives three lines and one
    // notification for each.
    webView->navigate("http://127.0.0.1:1/search");
    EXPECT_EQ(appended(), "1. The web content is loaded in the Vistapane.\n"
                          "2. The Vistapane begins to receive web content.\n"
                          "3. The navigating to url http://127.0.0.1:1/search finished.\n");
    EXPECT_EQ(notes.count(), 3);
}

TEST_F(ControllerTest, NewWindowWithTargetFrameOnlyLogsItsFirstLine)
{
    NotificationCount notes(controller.get());
    // A given FrameInfo means that the link already has a frame to load in; std::nullopt is what
    // marks a request for a new window. A null result tells the engine that no new web view was
    // made.
    const auto result = webView->requestNewWindow(platform::URLRequest(*platform::URL::fromString("http://h/x")),
                                                  platform::FrameInfo{});
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(appended(), "New Navigation.\n");
    EXPECT_EQ(notes.count(), 0);
    EXPECT_TRUE(scripted::openedURLs().empty());
}

// Builds the whole log text expected for a request without a target frame. The result line is
// passed in because it depends on the opener, and it is empty when there is no URL to open.
std::string newWindowTexts(const std::string& url, const char* urlText, const char* result)
{
    // The action is made from the values the scripted web view is expected to fill in itself: no
    // target frame, a link activation, and true. Its description then equals the one logged, and
    // the test need not repeat the format of description().
    const platform::NavigationAction action(
        url.empty() ? platform::URLRequest() : platform::URLRequest(*platform::URL::fromString(url)), std::nullopt,
        platform::NavigationType::linkActivated, true);
    const std::string d = action.description();
    return "New Navigation.\nTrial to open a blank window.\nnavigationAction : " + d +
           ".\n\nThe new navigationAction is : " + d + ".\n\nThe new URL is : " + urlText + ".\n" + result;
}

TEST_F(ControllerTest, NewWindowWithoutTargetFrameGoesToTheBrowser)
{
    // The second as the engine hands it over: "|", "{", "}", "^" and "`" as they are.
    for (const std::string link : {"https://example.org/brochure?id=3", "https://example.org/a|b%5Ec?x={1}|^`"}) {
        for (const bool opens : {true, false}) {
            // Clears the opened URLs of the round before. Without it the second round would find
            // two links in the list instead of one.
            scripted::reset();
            scripted::setOpenerAnswer(opens);
            NotificationCount notes(controller.get());
            const auto result =
                webView->requestNewWindow(platform::URLRequest(*platform::URL::fromString(link)), std::nullopt);
            EXPECT_EQ(result, nullptr);
            EXPECT_EQ(appended(), newWindowTexts(link, link.c_str(),
                                                 opens ? "URL Successfully Opened in Safari.\n"
                                                       : "Invalid URL in Safari.\n"));
            // One notification follows the descriptive texts and a second follows the result line;
            // a request without a URL stops after the first.
            EXPECT_EQ(notes.count(), 2);
            // The link is recorded unchanged whether or not the opener accepts it, so the answer
            // affects the log line and not the hand-over.
            EXPECT_EQ(scripted::openedURLs(), std::vector<std::string>{link});
        }
    }
}

// Only web URLs reach the browser: a page cannot make the opener run or open local files.
TEST_F(ControllerTest, NonWebLinkIsNotHandedToTheOpener)
{
    for (const char* link : {"file:///etc/passwd", "javascript:alert(1)", "ssh://host/x"}) {
        webView->requestNewWindow(platform::URLRequest(*platform::URL::fromString(link)), std::nullopt);
        // A refused scheme logs the same line as an opener that says no. The empty list of opened
        // URLs below is what tells the two apart.
        EXPECT_EQ(appended(), newWindowTexts(link, link, "Invalid URL in Safari.\n"));
    }
    EXPECT_TRUE(scripted::openedURLs().empty());
}

// A thousand new-window requests after one click: the first link goes to the browser, each
// further one is refused with one line on standard error, also one of that click that comes
// after a later click has opened its link; the later click opens again. A request without a
// user gesture opens nothing.
TEST_F(ControllerTest, OneUserInputOpensAtMostOneNewWindowLink)
{
    const auto link = [](int i) { return "https://example.org/w" + std::to_string(i); };
    const auto request = [&](int i) { return platform::URLRequest(*platform::URL::fromString(link(i))); };
    // Standard error has to be captured before the first request, as the refusals are written
    // while the requests are handled.
    CaptureStderr();
    // The returned value stands for this one input. Requests that carry the same value share its
    // single permission to open a link.
    const auto click = scripted::playUserInput();
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(webView->requestNewWindow(request(i), std::nullopt, click), nullptr);
    const auto laterClick = scripted::playUserInput();
    webView->requestNewWindow(request(1000), std::nullopt, laterClick);
    // The first click was used up by link 0, and a newer click does not renew it, so this request
    // is refused although link 1000 has just been opened.
    webView->requestNewWindow(request(1001), std::nullopt, click);
    webView->requestNewWindow(request(1002), std::nullopt, std::nullopt);
    const auto err = testsupport::lines(GetCapturedStderr());

    EXPECT_EQ(scripted::openedURLs(), (std::vector<std::string>{link(0), link(1000)}));
    // 999 refusals from the loop (links 1 to 999), one for link 1001 and one for link 1002 make
    // 1001 lines.
    ASSERT_EQ(err.size(), 1001u);
    const std::string refused = "Vistapane: one click or key press opens at most one new-window link; not opened: ";
    // Link 0 was opened and has no line, so the lines lag by one: link 1 is in err[0] and link 999
    // in err[998].
    for (int i = 1; i < 1000; ++i) EXPECT_EQ(err[i - 1], refused + link(i));
    EXPECT_EQ(err[999], refused + link(1001));
    EXPECT_EQ(err[1000], refused + link(1002));
}

TEST_F(ControllerTest, NewWindowWithoutURLOpensNothing)
{
    NotificationCount notes(controller.get());
    EXPECT_EQ(webView->requestNewWindow(platform::URLRequest(), std::nullopt), nullptr);
    // The log shows "none" in place of the URL and ends there, without a result line, because the
    // opener is not asked.
    EXPECT_EQ(appended(), newWindowTexts("", "none", ""));
    EXPECT_EQ(notes.count(), 1);
    EXPECT_TRUE(scripted::openedURLs().empty());
}

// Two hundred navigations to URLs with 1 MiB fragments: the log keeps its first line and its
// newest text, 1 MiB in all, so navigating costs no memory that stays.
TEST_F(ControllerTest, ActivityLogKeepsItsFirstLineAndItsNewestMiB)
{
    constexpr std::size_t kMiB = 1024 * 1024;
    const std::string fragment(kMiB, 'f');
    // The finish line names the whole URL, so each single pass appends more than the log may hold.
    for (int i = 0; i < 200; ++i) webView->navigate("http://127.0.0.1:1/page" + std::to_string(i) + "#" + fragment);
    EXPECT_EQ(outputText.size(), kMiB);
    // The size alone would not reveal a buffer that had grown and kept its memory. The bound
    // leaves room for the growth that appending before cutting needs.
    EXPECT_LT(outputText.capacity(), 4 * kMiB);
    // "Welcome.\n" takes 9 bytes and leaves 1048567 for the newest text. The last finish line ends
    // in " finished.\n", 11 bytes, so the 1048556 bytes before it are all from the fragment and
    // the cut falls inside it.
    EXPECT_EQ(outputText.rfind("Welcome.\n" + std::string(100, 'f'), 0), 0u);
    const std::string finished = fragment.substr(0, 100) + " finished.\n";
    EXPECT_EQ(outputText.compare(outputText.size() - finished.size(), finished.size(), finished), 0);

    // Short texts push out the oldest ones; the log stays whole at its end.
    webView->navigate("http://127.0.0.1:1/small");
    const std::string small = "1. The web content is loaded in the Vistapane.\n"
                              "2. The Vistapane begins to receive web content.\n"
                              "3. The navigating to url http://127.0.0.1:1/small finished.\n";
    EXPECT_EQ(outputText.size(), kMiB);
    // The three short lines displace far fewer bytes than the fragment still holds, so an "f"
    // still follows the first line.
    EXPECT_EQ(outputText.rfind("Welcome.\nf", 0), 0u);
    EXPECT_EQ(outputText.compare(outputText.size() - small.size(), small.size(), small), 0);

    // A cut never splits a character: here both would fall in the middle of an "é".
    std::string accents = "x";
    // Each "é" is two bytes. The room after the first line is 1048567 bytes, an odd number, so a
    // plain cut would begin with the second half of a character. Dropping that half as well leaves
    // 1048566 + 9 bytes, one less than 1 MiB.
    for (std::size_t i = 0; i < kMiB / 2; ++i) accents += "\xC3\xA9";
    appendToActivityLog(accents);
    EXPECT_EQ(outputText.size(), kMiB - 1);
    EXPECT_EQ(outputText.substr(0, 11), "Welcome.\n\xC3\xA9");
    // Four more bytes put the log three over the limit. Removing three would again split a
    // character, so four go and the size is the same as before.
    appendToActivityLog("\xC3\xA9\xC3\xA9");
    EXPECT_EQ(outputText.size(), kMiB - 1);
    EXPECT_EQ(outputText.substr(0, 11), "Welcome.\n\xC3\xA9");

    outputText = "Welcome.\n";  // the other tests in this process read what they append
    mark = outputText.size();
}

TEST_F(ControllerTest, OutputDescribesScrollViewAndServerTrustWithoutLineEnds)
{
    NotificationCount notes(controller.get());
    // A web view yields its scroll view and trust state, and any other object, such as the string
    // below, yields "none" for both. The texts carry no line end, so the two calls run together in
    // the log.
    controller->output(*webView);
    controller->output(platform::StringObject("plain"));
    EXPECT_EQ(appended(), "ScrollView : <ScrollView: frame (0, 0, 0, 0)>serverTrust : none"
                          "ScrollView : noneserverTrust : none");
    EXPECT_EQ(notes.count(), 2);
}

// Stands in for the owner behind the feedBack interface and counts how often the controller calls
// back.
class CountingOwner : public feedBack {
public:
    void output() override { ++calls; }
    int calls = 0;
};

TEST_F(ControllerTest, ReactWithoutDelegateOnlyGreets)
{
    NotificationCount notes(controller.get());
    controller->react();
    EXPECT_EQ(appended(), "\nHi. How are you? Here is the \"dummy\" react function speaking!\n\n");
    // Without a delegate nothing is queued, so no empty block is left for the main queue to run.
    EXPECT_EQ(scripted::pendingMainQueueBlocks(), 0u);
    EXPECT_EQ(notes.count(), 0);
}

TEST_F(ControllerTest, ReactCallsTheDelegateOnceLaterOnTheMainQueue)
{
    // The controller holds its delegate weakly, so this local pointer is what keeps the owner
    // alive until the queue is drained.
    auto owner = std::make_shared<CountingOwner>();
    controller->delegate = owner;
    controller->react();
    // react() puts the call on the main queue instead of making it directly, so the count stays 0
    // until the drain below.
    EXPECT_EQ(owner->calls, 0);
    controller->delegate.reset();  // the call goes to the delegate set when react() ran
    EXPECT_EQ(scripted::drainMainQueue(), 1u);
    EXPECT_EQ(owner->calls, 1);
}

TEST(OwnerController, ViewLoadSetsItselfAsDelegateAndGreetsThroughItsOwnController)
{
    // Empties the main queue, so the single pending block counted below belongs to this owner.
    scripted::reset();
    auto owner = std::make_shared<ViewController>();
    const auto before = outputText.size();
    owner->view();
    EXPECT_EQ(outputText.substr(before), "\nHi. How are you? Here is the \"dummy\" react function speaking!\n\n");
    // The owner is converted to its feedBack base before comparing, because a base part may lie at
    // another address than the whole object.
    EXPECT_EQ(owner->vistapaneController()->delegate.lock().get(), static_cast<feedBack*>(owner.get()));
    EXPECT_FALSE(owner->vistapaneController()->isViewLoaded());  // it never loads a page
    EXPECT_EQ(scripted::pendingMainQueueBlocks(), 1u);
    EXPECT_EQ(scripted::drainMainQueue(), 1u);
    // A log notification from any sender reaches output(), which changes nothing.
    const auto size = outputText.size();
    // The owner gets notifications without regard to the sender, so a null sender is enough to
    // reach it.
    postLogNotification(nullptr);
    EXPECT_EQ(outputText.size(), size);

    owner->appear();
    EXPECT_EQ(scripted::activationCount(), 1u);
    owner->setRepresentedObject(std::make_shared<platform::StringObject>("x"));
    EXPECT_EQ(owner->representedObject()->description(), "x");
}

TEST(Archive, UnreadableArchiveGivesNoController)
{
    // An archive that cannot be read gives null instead of a half-built controller. A readable one
    // gives a controller without delegate or web view, as the web view is made when the view
    // loads.
    EXPECT_EQ(ViewController::fromArchive(platform::Coder::unreadable()), nullptr);
    EXPECT_EQ(VistapaneController::fromArchive(platform::Coder::unreadable()), nullptr);
    auto made = VistapaneController::fromArchive(platform::Coder());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->delegate.expired());
    EXPECT_EQ(made->myVistapane, nullptr);
}

// The main interface: one window showing the portal controller's view over the whole window,
// which ends the application when it closes.
TEST(MainInterface, WindowShowsThePortalAndClosingItEndsTheApplication)
{
    scripted::reset();
    std::vector<std::string> args{"Vistapane", kPortal, "/tmp/x"};
    std::vector<char*> argv;
    // argv points into the strings of args, so args has to stay alive and unchanged while the
    // application starts.
    for (auto& a : args) argv.push_back(a.data());
    platform::ApplicationMain(static_cast<int>(argv.size()), argv.data(), loadMainInterface);

    auto& app = platform::Application::shared();
    ASSERT_FALSE(app.windows().empty());
    // The application object is shared by the process and may hold windows from elsewhere, so the
    // one added last is taken.
    auto window = app.windows().back();
    EXPECT_TRUE(window->isVisible());
    // Both controllers set a title of their own if their view loads inside a window. The window's
    // title is still there, so the views were loaded before they were put into it.
    EXPECT_EQ(window->title(), "Vistapane");
    EXPECT_EQ(scripted::activationCount(), 1u);
    auto content = std::dynamic_pointer_cast<ViewController>(window->contentViewController());
    ASSERT_TRUE(content);
    ASSERT_EQ(content->children().size(), 1u);
    auto portal = std::dynamic_pointer_cast<VistapaneController>(content->children()[0]);
    ASSERT_TRUE(portal);
    auto webView = std::static_pointer_cast<scripted::ScriptedWebView>(portal->myVistapane);
    EXPECT_EQ(webView->loadRequests().at(0).url()->absoluteString(), kPortal);
    // Resizing the outermost view checks the layout through both levels, from the owner's view
    // down to the web view of its child.
    window->contentView()->setFrame({0, 0, 640, 480});
    EXPECT_EQ(webView->frame(), (platform::Rect{0, 0, 640, 480}));

    window->performClose();
    EXPECT_FALSE(window->isVisible());
    // Closing the last window ends the application exactly once. The delegate's answer that allows
    // this is then asked for directly.
    EXPECT_EQ(scripted::terminationCount(), 1u);
    EXPECT_TRUE(AppDelegate().applicationShouldTerminateAfterLastWindowClosed(app));
}

}  // namespace

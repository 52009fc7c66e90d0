// The GTK toolkit: windows, views, the web view (WebKitGTK), the modal alert, the desktop's
// opener and the main loop.

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <webkit/webkit.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/Application.h"
#include "platform/Console.h"
#include "platform/LayerConfig.h"
#include "platform/ProcessInfo.h"
#include "platform/View.h"
#include "platform/WebView.h"
#include "platform/Window.h"
#include "../Backend.h"

namespace platform::gtk {

// What every GTK view gives its parent: the widget to place.
class NativeWidget {
public:
    virtual ~NativeWidget() = default;
    virtual GtkWidget* widget() const = 0;
};

// View and NativeWidget are unrelated bases of one object, so the cast goes across from one to the
// other at run time. A view with no GTK widget gives null, and callers have to expect that.
GtkWidget* widgetOf(View& view)
{
    auto* native = dynamic_cast<NativeWidget*>(&view);
    return native != nullptr ? native->widget() : nullptr;
}

}  // namespace platform::gtk

// A container widget that places its children where the view's constraints put them.
struct VpContainer {
    // Must stay the first member: GObject treats a pointer to the instance and a pointer to its
    // parent part as the same address, and the casts in this code rely on it.
    GtkWidget parent_instance;
    // Not owned. GtkView sets it after the widget is made and clears it when the view goes, so the
    // widget's methods must cope with null before and after.
    platform::View* view;
    bool allocating;
};
struct VpContainerClass {
    GtkWidgetClass parent_class;
};

// Also defines vp_container_get_type, with which GtkView makes the widget, and
// vp_container_parent_class, which the dispose step calls on to.
G_DEFINE_TYPE(VpContainer, vp_container, GTK_TYPE_WIDGET)

static void vp_container_measure(GtkWidget* widget, GtkOrientation orientation, int, int* minimum, int* natural,
                                 int* minimumBaseline, int* naturalBaseline)
{
    // The minimum of 0 lets GTK make the container smaller than its current frame, which only
    // serves as the natural size. A baseline of -1 means that there is none.
    auto* self = reinterpret_cast<VpContainer*>(widget);
    *minimum = 0;
    *natural = 0;
    if (self->view != nullptr) {
        const auto f = self->view->frame();
        *natural = static_cast<int>(orientation == GTK_ORIENTATION_HORIZONTAL ? f.width : f.height);
    }
    *minimumBaseline = -1;
    *naturalBaseline = -1;
}

// The size GTK grants becomes the view's frame, and setFrame recomputes the frames below it from
// the constraints. Then the child widgets are given those frames; a child that is itself a
// container goes through the same steps for its own children.
static void vp_container_size_allocate(GtkWidget* widget, int width, int height, int)
{
    auto* self = reinterpret_cast<VpContainer*>(widget);
    if (self->view == nullptr) return;
    // setFrame below ends in needsLayout, which would queue another allocation from inside this
    // one. While the flag is set GtkView skips that, so one allocation does not cause the next.
    self->allocating = true;
    const auto f = self->view->frame();
    // Only the size is taken over. The origin is kept, since it is relative to the parent view and
    // GTK does not pass it here.
    self->view->setFrame({f.x, f.y, static_cast<double>(width), static_cast<double>(height)});
    for (const auto& sub : self->view->subviews()) {
        GtkWidget* child = platform::gtk::widgetOf(*sub);
        if (child == nullptr) continue;
        const auto r = sub->frame();
        // The casts cut off fractions: a child at 10.5 with width 99.9 is placed at 10 with width
        // 99. The view's own frame keeps the exact numbers.
        GtkAllocation a{static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width),
                        static_cast<int>(r.height)};
        gtk_widget_size_allocate(child, &a, -1);
    }
    self->allocating = false;
}

static void vp_container_dispose(GObject* object)
{
    // A widget class that parents its children itself must unparent them before it is finalized.
    // Each step removes the first child, so the loop ends when none is left, and a repeated
    // dispose finds nothing to do.
    GtkWidget* child;
    while ((child = gtk_widget_get_first_child(GTK_WIDGET(object))) != nullptr) gtk_widget_unparent(child);
    G_OBJECT_CLASS(vp_container_parent_class)->dispose(object);
}

static void vp_container_class_init(VpContainerClass* klass)
{
    G_OBJECT_CLASS(klass)->dispose = vp_container_dispose;
    GTK_WIDGET_CLASS(klass)->measure = vp_container_measure;
    GTK_WIDGET_CLASS(klass)->size_allocate = vp_container_size_allocate;
}

static void vp_container_init(VpContainer* self)
{
    self->view = nullptr;
    self->allocating = false;
}

namespace platform::gtk {
namespace {

class GtkView : public View, public NativeWidget {
public:
    explicit GtkView(const Rect& frame) : View(frame)
    {
        // A new widget has a floating reference; sinking it makes it this view's own. The widget
        // thus exists for the whole life of the view, with or without a parent, and a parent adds
        // a reference of its own.
        widget_ = GTK_WIDGET(g_object_ref_sink(g_object_new(vp_container_get_type(), nullptr)));
        container()->view = this;
    }
    ~GtkView() override
    {
        // A parent widget may still hold the container after the view is gone. With the pointer
        // cleared, measuring and allocating no longer reach the destroyed view.
        container()->view = nullptr;
        g_object_unref(widget_);
    }
    GtkWidget* widget() const override { return widget_; }

protected:
    void didAddSubview(View& child) override
    {
        // Called by addSubview before it lays out the subtree, so the child's widget has its
        // parent by the time an allocation is queued. A child without a widget still gets a frame
        // but shows nothing.
        if (GtkWidget* w = widgetOf(child)) gtk_widget_set_parent(w, widget_);
    }
    void needsLayout() override
    {
        if (!container()->allocating) gtk_widget_queue_allocate(widget_);
    }

private:
    VpContainer* container() const { return reinterpret_cast<VpContainer*>(widget_); }
    GtkWidget* widget_;
};

NavigationType navigationType(WebKitNavigationAction* action)
{
    switch (webkit_navigation_action_get_navigation_type(action)) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED: return NavigationType::linkActivated;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED: return NavigationType::formSubmitted;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD: return NavigationType::backForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD: return NavigationType::reload;
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED: return NavigationType::formResubmitted;
    default: return NavigationType::other;
    }
}

// The user's key and button presses in the application's windows, counted from 1 in the order
// they come (main thread only).
std::uint64_t userInputs = 0;

gboolean onWindowEvent(GtkEventControllerLegacy*, GdkEvent* event, gpointer)
{
    switch (gdk_event_get_event_type(event)) {
    case GDK_BUTTON_PRESS:
    case GDK_KEY_PRESS:
    case GDK_TOUCH_BEGIN: ++userInputs; break;
    default: break;
    }
    return FALSE;  // the event goes on to the window's widgets
}

// Counts the presses a window receives, before any of its widgets sees them.
void countUserInput(GtkWindow* window)
{
    GtkEventController* controller = gtk_event_controller_legacy_new();
    gtk_event_controller_set_propagation_phase(controller, GTK_PHASE_CAPTURE);
    g_signal_connect(controller, "event", G_CALLBACK(onWindowEvent), nullptr);
    // The window takes over the controller, so it is not released here.
    gtk_widget_add_controller(GTK_WIDGET(window), controller);
}

NavigationAction makeAction(WebKitNavigationAction* action, std::optional<FrameInfo> target)
{
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
    // A missing address, or one that does not parse, still yields an action, but its request has
    // no URL; delegates must check for that.
    std::optional<URL> url = uri != nullptr ? URL::fromString(uri) : std::nullopt;
    const bool gesture = webkit_navigation_action_is_user_gesture(action) != FALSE;
    // The number ties the action to the latest press. If the third press leads to two navigations,
    // both carry 3, so a receiver can tell that they share one press. Without a user gesture, or
    // before the first press, there is no number.
    return NavigationAction(url ? URLRequest(*url) : URLRequest(), target, navigationType(action), gesture,
                            gesture && userInputs > 0 ? std::optional<std::uint64_t>(userInputs) : std::nullopt);
}

// The web view never stores a download of its own: every download the engine starts (an
// attachment, a response it cannot show, a link with a download attribute) is cancelled
// before it has a destination, with one line on standard error. Files reach disk only
// through the program's own downloads.
void onDownloadStarted(WebKitNetworkSession*, WebKitDownload* download, gpointer)
{
    WebKitURIRequest* request = webkit_download_get_request(download);
    const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
    console::printErrorLine(std::string(config::kDownloadRefused) +
                            (uri != nullptr ? uri : std::string(config::kNoneText)));
    webkit_download_cancel(download);
}

void refuseEngineDownloads(WebKitWebView* webView)
{
    static bool connected = false;  // one network session serves every web view
    if (connected) return;
    // Without this, each further web view would add a handler to the shared session, and one
    // refused download would be reported several times.
    connected = true;
    g_signal_connect(webkit_web_view_get_network_session(webView), "download-started", G_CALLBACK(onDownloadStarted),
                     nullptr);
}

// One handler per WebKit signal; each hands over to the navigation or UI delegate.
class GtkWebView : public WebView, public NativeWidget {
public:
    GtkWebView(const Rect& frame, std::shared_ptr<WebViewConfiguration> configuration)
        : WebView(frame, std::move(configuration))
    {
        webView_ = GTK_WIDGET(g_object_ref_sink(webkit_web_view_new()));
        g_signal_connect(webView_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
        g_signal_connect(webView_, "load-changed", G_CALLBACK(onLoadChanged), this);
        g_signal_connect(webView_, "load-failed", G_CALLBACK(onLoadFailed), this);
        g_signal_connect(webView_, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), this);
        g_signal_connect(webView_, "create", G_CALLBACK(onCreate), this);
        refuseEngineDownloads(WEBKIT_WEB_VIEW(webView_));
    }
    ~GtkWebView() override
    {
        // The handlers were connected with a plain pointer to this object, and a parent may keep
        // the widget after the last line here. Disconnecting first keeps later signals from
        // reaching a destroyed view.
        g_signal_handlers_disconnect_by_data(webView_, this);
        g_object_unref(webView_);
    }
    GtkWidget* widget() const override { return webView_; }

    std::shared_ptr<Navigation> load(const URLRequest& request) override
    {
        if (!request.url()) return nullptr;
        WebKitURIRequest* r = webkit_uri_request_new(request.url()->absoluteString().c_str());
        webkit_web_view_load_request(WEBKIT_WEB_VIEW(webView_), r);
        g_object_unref(r);
        // onLoadChanged uses this object if it is present when the load starts, so the delegate is
        // told of the same Navigation that the caller received.
        current_ = std::make_shared<Navigation>();
        return current_;
    }

    std::optional<URL> url() const override
    {
        const char* uri = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(webView_));
        if (uri == nullptr) return std::nullopt;
        return URL::fromString(uri);
    }

private:
    static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   GtkWebView* self)
    {
        // This must come before the cast below: a response decision is not a navigation decision.
        // Here, and when there is no delegate, FALSE leaves the choice to WebKit.
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;  // WebKit's default
        auto delegate = self->navigationDelegate();
        if (!delegate) return FALSE;
        auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
        WebKitNavigationAction* webAction = webkit_navigation_policy_decision_get_navigation_action(navigation);
        // A new-window action has no target frame.
        const std::optional<FrameInfo> target =
            type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ? std::nullopt : std::optional<FrameInfo>(FrameInfo{});
        const NavigationAction action = makeAction(webAction, target);
        // The delegate may keep the handler and answer long after this signal has returned, so the
        // decision needs a reference of its own. The handler runs its answer exactly once, at the
        // latest when its last copy goes, and that answer releases the reference.
        g_object_ref(decision);
        DecisionHandler handler([decision](NavigationActionPolicy policy) {
            if (policy == NavigationActionPolicy::allow)
                webkit_policy_decision_use(decision);
            else
                webkit_policy_decision_ignore(decision);
            g_object_unref(decision);
        });
        delegate->decidePolicyForNavigationAction(*self, action, handler);
        // TRUE tells WebKit that the decision is dealt with here, even if the answer has not come
        // yet; the navigation waits until it does.
        return TRUE;
    }

    static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, GtkWebView* self)
    {
        auto delegate = self->navigationDelegate();
        if (event == WEBKIT_LOAD_STARTED) {
            // The mark belongs to one load. A failing load sets it in onLoadFailed and then still
            // reaches "finished"; if it stayed set, the next successful load would end without
            // didFinishNavigation.
            self->failed_ = false;
            // Loads that did not come from load(), such as a clicked link or a step back, have no
            // Navigation yet and get one here.
            if (!self->current_) self->current_ = std::make_shared<Navigation>();
        }
        if (!delegate || !self->current_) return;
        switch (event) {
        case WEBKIT_LOAD_STARTED: delegate->didStartProvisionalNavigation(*self, *self->current_); break;
        case WEBKIT_LOAD_REDIRECTED:
            delegate->didReceiveServerRedirectForProvisionalNavigation(*self, *self->current_);
            break;
        case WEBKIT_LOAD_COMMITTED: delegate->didCommitNavigation(*self, *self->current_); break;
        case WEBKIT_LOAD_FINISHED:
            // WebKit ends a failed load with "finished" as well; the failure has been told.
            if (!self->failed_) delegate->didFinishNavigation(*self, *self->current_);
            // Dropped at the end so that the next load started by the page gets a new Navigation
            // instead of this one.
            self->current_.reset();
            break;
        }
    }

    // Handled here, so WebKit shows no error page of its own.
    static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent event, const char*, GError* gerror, GtkWebView* self)
    {
        // Set before the delegate is looked up, so the "finished" event that follows is not
        // reported as a success.
        self->failed_ = true;
        auto delegate = self->navigationDelegate();
        if (!delegate) return TRUE;
        const Error error{g_quark_to_string(gerror->domain), gerror->code, gerror->message};
        // A copy of the shared pointer keeps the Navigation alive during the callback, even if the
        // delegate starts another load there and current_ is replaced. A failure with no current
        // load gets a fresh one.
        const auto navigation = self->current_ ? self->current_ : std::make_shared<Navigation>();
        // The event names the stage at which the load failed. Once committed, the page has begun
        // to replace the old one, which the delegate hears as didFailNavigation; earlier failures
        // are provisional.
        if (event == WEBKIT_LOAD_COMMITTED)
            delegate->didFailNavigation(*self, *navigation, error);
        else
            delegate->didFailProvisionalNavigation(*self, *navigation, error);
        return TRUE;
    }

    static void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, GtkWebView* self)
    {
        if (auto delegate = self->navigationDelegate()) delegate->webContentProcessDidTerminate(*self);
    }

    // This layer opens no second window: whatever the delegate answers, WebKit gets none.
    static GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction* webAction, GtkWebView* self)
    {
        // The delegate is asked because this may be its only notice of the request, and it can
        // handle the address in its own way. The configuration and features exist only during the
        // call.
        if (auto delegate = self->uiDelegate()) {
            const NavigationAction action = makeAction(webAction, std::nullopt);
            WebViewConfiguration configuration;
            WindowFeatures features;
            (void)delegate->createWebView(*self, configuration, action, features);
        }
        return nullptr;
    }

    GtkWidget* webView_;
    std::shared_ptr<Navigation> current_;
    bool failed_ = false;
};

class GtkWindowImpl : public Window {
public:
    GtkWindowImpl(const Rect& contentRect, std::string title) : Window(contentRect, std::move(title))
    {
        // GTK drops its own reference when a closed window is destroyed. This extra one keeps the
        // pointer valid for later calls on the Window object.
        window_ = GTK_WINDOW(g_object_ref(gtk_window_new()));
        // The parameter has been moved into the base and hides the method of the same name, so the
        // title is read back through this->title().
        gtk_window_set_title(window_, this->title().c_str());
        gtk_window_set_default_size(window_, static_cast<int>(contentRect.width), static_cast<int>(contentRect.height));
        g_signal_connect(window_, "close-request", G_CALLBACK(onCloseRequest), this);
        countUserInput(window_);
    }
    GtkWindow* native() const { return window_; }

protected:
    void titleDidChange() override { gtk_window_set_title(window_, title().c_str()); }
    void contentViewDidChange() override { gtk_window_set_child(window_, widgetOf(*contentView())); }
    void show() override { gtk_window_present(window_); }
    // gtk_window_close emits "close-request", so a close asked for by the program and one by the
    // user both arrive in onCloseRequest and reach didClose the same way.
    void closeNative() override { gtk_window_close(window_); }

private:
    // The close box, the window manager's delete request or performClose: the window closes.
    static gboolean onCloseRequest(GtkWindow*, GtkWindowImpl* self)
    {
        // The application is told while the GTK window still exists; returning FALSE then lets GTK
        // destroy it.
        self->didClose();
        return FALSE;
    }
    GtkWindow* window_;
};

// Takes the first visible window in the application's list, which need not be the topmost on the
// screen. With none visible the result is null, and an alert opens without a parent.
GtkWindow* frontWindow()
{
    for (const auto& w : Application::shared().windows())
        if (w->isVisible())
            if (auto* g = dynamic_cast<GtkWindowImpl*>(w.get())) return g->native();
    return nullptr;
}

// Lives on the stack of runAlert and is shared with the response handler, which stores the
// response and stops the loop. It must not be used once runAlert has returned.
struct ModalRun {
    GMainLoop* loop;
    int response;
};

void onAlertResponse(GtkDialog*, int response, ModalRun* run)
{
    run->response = response;
    g_main_loop_quit(run->loop);
}

}  // namespace
}  // namespace platform::gtk

namespace platform {

std::shared_ptr<View> View::create(const Rect& frame) { return std::make_shared<gtk::GtkView>(frame); }

std::shared_ptr<WebView> WebView::create(const Rect& frame, std::shared_ptr<WebViewConfiguration> configuration)
{
    return std::make_shared<gtk::GtkWebView>(frame, std::move(configuration));
}

std::shared_ptr<Window> Window::create(const Rect& contentRect, std::string title)
{
    auto window = std::make_shared<gtk::GtkWindowImpl>(contentRect, std::move(title));
    // The application needs a shared pointer, which does not exist yet inside the constructor, so
    // registration happens here. frontWindow and activateApplication find only windows in that
    // list.
    registerWindow(window);
    return window;
}

int ApplicationMain(int argc, char** argv, const MainInterface& mainInterface)
{
    // Done first, so that the program's own start code can already read the arguments; index 0 is
    // the program name as in argv.
    ProcessInfo::processInfo().setArguments(std::vector<std::string>(argv, argv + argc));
    // This variant reports a missing display instead of ending the process, so the user gets a
    // message and exit status 1. Nothing that needs a window has run by then.
    if (!gtk_init_check()) {
        console::printErrorLine(config::kNoDisplayMessage);
        return 1;
    }
    Application& app = Application::shared();
    // The ordinary ways a desktop session or a terminal ends a program end this one as closing
    // its window does, from the main loop (also one that an alert runs): through the
    // application's termination, which leaves no file of the program's own behind.
    for (const int number : {SIGTERM, SIGHUP, SIGINT})
        g_unix_signal_add(
            number,
            [](gpointer) -> gboolean {
                // GLib calls this from the main loop and not inside the signal handler, so
                // ordinary code that allocates or locks may run here.
                Application::shared().terminate();
                return G_SOURCE_REMOVE;
            },
            nullptr);
    // Runs before the launch notice, so a delegate that it sets is the one to receive that notice.
    mainInterface(app);
    if (auto* d = app.delegate()) d->applicationDidFinishLaunching(Notification{"ApplicationDidFinishLaunching", &app});
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_main_loop_run(loop);  // the application ends the process from inside the loop
    g_main_loop_unref(loop);
    return 0;
}

namespace backend {

void postToMainThread(std::function<void()> block)
{
    // GLib passes only a plain pointer, so the block moves to the heap. The last argument below
    // deletes it when the source is removed, whether or not it ran. This may be called from
    // another thread; the block runs in the main loop, at a priority ahead of redrawing and
    // ordinary idle work.
    auto* heap = new std::function<void()>(std::move(block));
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

ModalResponse runAlert(const Alert& alert)
{
    const GtkMessageType type = alert.alertStyle == AlertStyle::critical ? GTK_MESSAGE_ERROR
                                : alert.alertStyle == AlertStyle::warning ? GTK_MESSAGE_WARNING
                                                                          : GTK_MESSAGE_INFO;
    // The texts go through "%s" because GTK expects a format here: a message such as "100% done"
    // would otherwise be read as one.
    GtkWidget* dialog = gtk_message_dialog_new(gtk::frontWindow(), GTK_DIALOG_MODAL, type, GTK_BUTTONS_NONE, "%s",
                                               alert.messageText.c_str());
    // Keeps the dialog object valid until the last use below, even if GTK destroys the window
    // while the nested loop runs.
    g_object_ref(dialog);
    if (!alert.informativeText.empty())
        gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", alert.informativeText.c_str());
    if (alert.messageText.empty()) {
        // No message: only the informative text shows.
        GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog));
        if (GtkWidget* primary = gtk_widget_get_first_child(area)) gtk_widget_set_visible(primary, FALSE);
    }
    std::vector<std::string> buttons = alert.buttons();
    // At least one button is needed to answer the dialog, and it also keeps the range of responses
    // checked below from being empty.
    if (buttons.empty()) buttons.push_back(std::string(config::kDefaultAlertButton));
    const int first = static_cast<int>(ModalResponse::firstButton);
    // The responses are numbered in button order: three buttons give first, first + 1 and first +
    // 2.
    for (std::size_t i = 0; i < buttons.size(); ++i)
        gtk_dialog_add_button(GTK_DIALOG(dialog), buttons[i].c_str(), first + static_cast<int>(i));
    // The first button is the default one: Return presses it.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), first);

    gtk::ModalRun run{g_main_loop_new(nullptr, FALSE), GTK_RESPONSE_NONE};
    g_signal_connect(dialog, "response", G_CALLBACK(gtk::onAlertResponse), &run);
    gtk_window_present(GTK_WINDOW(dialog));
    // A nested loop on the same main context: posted blocks, signals and web view events go on
    // running while the alert is open. Callers must therefore expect application state to have
    // changed when this returns.
    g_main_loop_run(run.loop);
    g_main_loop_unref(run.loop);
    // The handler points at run on this stack, so it is taken off before the dialog is destroyed
    // and can send no more responses to it.
    g_signal_handlers_disconnect_by_data(dialog, &run);
    gtk_window_destroy(GTK_WINDOW(dialog));
    g_object_unref(dialog);

    // With two buttons, last is first + 1. GTK's own responses, such as -4 for a closed dialog,
    // are negative and fall outside the button range, so they become last.
    const int last = first + static_cast<int>(buttons.size()) - 1;
    // Closing the dialog (its close box, Escape) counts as its last button.
    if (run.response < first || run.response > last) run.response = last;
    return static_cast<ModalResponse>(run.response);
}

bool openInBrowser(const URL& url)
{
    const std::string opener(config::kDesktopOpener);
    const std::string target = url.absoluteString();
    // The address is passed as one argument and no shell reads it, so characters such as & or
    // spaces keep their plain meaning. Both strings must outlive the spawn call, which is why they
    // are named locals.
    char* argv[] = {const_cast<char*>(opener.c_str()), const_cast<char*>(target.c_str()), nullptr};
    GPid pid = 0;
    GError* error = nullptr;
    // The child must be left unreaped for the watch below to work. A TRUE result says only that
    // the opener was started, not that a page was shown; a missing program gives false.
    const gboolean started = g_spawn_async(nullptr, argv, nullptr,
                                           static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
                                           nullptr, nullptr, &pid, &error);
    if (!started) {
        g_error_free(error);
        return false;
    }
    // The opener runs on its own; it is reaped when it ends.
    g_child_watch_add(pid, [](GPid child, gint, gpointer) { g_spawn_close_pid(child); }, nullptr);
    return true;
}

// The argument is ignored. Each visible GTK window is presented in list order; hidden ones stay
// hidden.
void activateApplication(bool)
{
    for (const auto& w : Application::shared().windows())
        if (w->isVisible())
            if (auto* g = dynamic_cast<gtk::GtkWindowImpl*>(w.get())) gtk_window_present(g->native());
}

// std::exit runs the registered exit steps, among them the one that removes temporary files still
// held. A direct _exit would skip it and leave a running download's file on disk.
void exitProcess(int status) { std::exit(status); }

}  // namespace backend
}  // namespace platform

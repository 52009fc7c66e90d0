// The top-level windows of one process on the X display, for the demo:
//
//   portal_window_control list PID    prints the ids of its viewable windows, one a line
//   portal_window_control close PID   asks each to close, as a window's close box does
//                                     (the WM_DELETE_WINDOW request)
//   portal_window_control wait PID COUNT SECONDS
//                                     waits up to SECONDS until it shows at least COUNT
//                                     viewable windows, then prints them as list does
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<Window> WindowsOf(Display* display, pid_t pid)
{
    std::vector<Window> out;
    Window root = DefaultRootWindow(display), parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) return out;
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
        Atom type;
        int format;
        unsigned long items, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                               &data) == Success &&
            data != nullptr) {
            if (items == 1 && pid_t(*reinterpret_cast<unsigned long*>(data)) == pid) out.push_back(children[i]);
            XFree(data);
        }
    }
    if (children != nullptr) XFree(children);
    return out;
}

void RequestClose(Display* display, Window window)
{
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (!((argc == 3 && (mode == "list" || mode == "close")) || (argc == 5 && mode == "wait"))) {
        std::fprintf(stderr, "usage: portal_window_control list|close PID | wait PID COUNT SECONDS\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "portal_window_control: cannot open the display\n");
        return 1;
    }
    const pid_t pid = pid_t(std::atol(argv[2]));
    std::vector<Window> windows = WindowsOf(display, pid);
    if (mode == "wait") {
        const size_t count = size_t(std::atol(argv[3]));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::atol(argv[4]));
        while (windows.size() < count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            windows = WindowsOf(display, pid);
        }
        if (windows.size() < count) windows.clear();
    }
    for (Window w : windows) {
        if (mode == "close")
            RequestClose(display, w);
        else
            std::printf("%lu\n", static_cast<unsigned long>(w));
    }
    XFlush(display);
    XCloseDisplay(display);
    return windows.empty() ? 1 : 0;
}

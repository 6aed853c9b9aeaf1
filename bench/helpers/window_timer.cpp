// Starts a program and prints how many seconds passed until a top-level window with the given
// title was mapped on the X display, then ends the program. bench/startup_vs_minimal_wx.sh
// times the desktop program and a minimal wxWidgets program with it.
//
//   window_timer TITLE TIMEOUT_SECONDS PROGRAM [ARGUMENT...]
//
// It waits for the X server's own map notification rather than polling, so the figure is not
// rounded up to a polling period. It listens before the program starts, so no map is missed.
// The program's own output goes to the standard error stream. Exit status: 0 with the seconds
// on standard output; 1 when the program ended, or the time ran out, before such a window was
// mapped.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// The window's title as the toolkit sets it: _NET_WM_NAME (UTF-8), else the older WM_NAME.
std::string titleOf(Display* display, Window window) {
    const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, netWmName, 0, 1024, False, utf8, &type, &format, &count,
                           &remaining, &data) == Success &&
        data != nullptr && type == utf8) {
        title.assign(reinterpret_cast<char*>(data), count);
    }
    if (data != nullptr) XFree(data);
    if (!title.empty()) return title;
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name != nullptr) {
        title = name;
        XFree(name);
    }
    return title;
}

bool childHasEnded(pid_t child) {
    int status = 0;
    return waitpid(child, &status, WNOHANG) == child;
}

void endChild(pid_t child) {
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: window_timer TITLE TIMEOUT_SECONDS PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    const std::string wanted = argv[1];
    const auto timeout = std::chrono::duration<double>(std::atof(argv[2]));
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "window_timer: cannot open the X display \"%s\"\n",
                     std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    // Without a window manager a top-level window is a child of the root window, so the
    // root's structure events tell of every map; a title set after the map comes as a
    // property change of the window itself.
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("window_timer: fork");
        return 1;
    }
    if (child == 0) {
        close(ConnectionNumber(display));
        dup2(STDERR_FILENO, STDOUT_FILENO);  // standard output carries only the seconds
        execvp(argv[3], argv + 3);
        std::fprintf(stderr, "window_timer: cannot start %s: %s\n", argv[3], std::strerror(errno));
        _exit(127);
    }

    const Atom wmName = XA_WM_NAME;
    const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    while (true) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            Window window = None;
            if (event.type == MapNotify && event.xmap.event == root) {
                window = event.xmap.window;
                XSelectInput(display, window, PropertyChangeMask);
            } else if (event.type == PropertyNotify &&
                       (event.xproperty.atom == wmName || event.xproperty.atom == netWmName)) {
                XWindowAttributes attributes;
                if (XGetWindowAttributes(display, event.xproperty.window, &attributes) &&
                    attributes.map_state == IsViewable)
                    window = event.xproperty.window;
            }
            if (window != None && titleOf(display, window) == wanted) {
                const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
                endChild(child);
                std::printf("%.4f\n", seconds);
                return 0;
            }
        }
        if (childHasEnded(child)) {
            std::fprintf(stderr, "window_timer: %s ended before showing \"%s\"\n", argv[3],
                         wanted.c_str());
            return 1;
        }
        const auto left = timeout - (Clock::now() - start);
        if (left <= Clock::duration::zero()) {
            std::fprintf(stderr, "window_timer: no window \"%s\" within %s s\n", wanted.c_str(),
                         argv[2]);
            endChild(child);
            return 1;
        }
        // Wake for the next X event, or now and then to notice the program's end.
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        const auto waitMs = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
        poll(&connection, 1, static_cast<int>(waitMs < 50 ? waitMs + 1 : 50));
    }
}

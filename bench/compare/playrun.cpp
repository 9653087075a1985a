// Runs one player and measures it from the outside, the same way for every
// player in the comparison:
//   playrun [--area x,y,w,h] [--size w,h] [--click wx,wy,cx,cy]... [--close-after s]
//           [--timeout s] -- <command> [args...]
// - first picture: from just before the fork to the first time a pixel in the
//   picture area of the X server's screen is not black (a few rows of the area
//   read with XGetImage every POLL_MS; the root window is made black first so
//   that nothing but the player can light the area);
// - a player that must be driven to its picture (a program that opens an item
//   from a list) gets its top-level window resized to --size once it is mapped,
//   then one click per --click, in order: each waits until the pixels around
//   (wx, wy) are lit, then clicks the left button at (cx, cy) through XTest, as a
//   user's mouse would; the picture area is watched only after the last click
//   (before it the area holds the program's own screens); a last click that
//   brought no picture is given again after RECLICK_S;
// - window shown: from the fork to the first time a pixel of the player's
//   window, where it was first mapped, is not black (its first paint, whether
//   at the size it chose or at --size: the resize comes while it starts and is
//   taken at its first paint or after it, by chance);
// - with --close-after: that many seconds after the first picture the player's
//   top-level windows get WM_DELETE_WINDOW, as a window manager's close button
//   sends it (for a player that does not stop by itself);
// - CPU: user + system seconds of the player and its waited-for children (wait4);
// - memory: peak of the resident memory summed over the player's process tree,
//   sampled every SAMPLE_MS, and never less than the kernel's own peak of the
//   largest process;
// - the exit status.
// Prints "pid=<pid> start_ns=<CLOCK_REALTIME at the fork>" on stderr at once (a
// driving script may act on the window meanwhile) and one line on stdout:
//   first_ms=<ms or -1> exit=<code, or sig<N>> cpu_s=<s> peak_mib=<MiB>
//   wall_s=<fork to exit> shown_s=<first picture to exit> window_ms=<fork to window shown, or -1>
//   clicks_ms=<fork to each click, repeated ones included>
//   clicks_cpu_ms=<the player's CPU ms (user + system) at each first click: less
//   bent by a busy machine than the wall-clock times> clicks_main_cpu_ms=<the
//   same of its first thread alone (work on other threads runs beside it)>
// Single-threaded.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
// Pixel poll step: fine enough for a first-picture time, light enough not to
// take the player's CPU (a few small XGetImage round trips per step).
constexpr int POLL_MS = 2;
// Memory sample step once the picture is up.
constexpr int SAMPLE_MS = 100;
// Rows of the picture area read per poll (spread over its height).
constexpr int ROWS = 7;
// A channel above this counts as lit (the encoder's black may be a little above 0).
constexpr int LIT = 40;
// A last click that brought no picture within this time is given again (a list
// that was rebuilt under the pointer loses the click, as it would a user's).
constexpr double RECLICK_S = 2.0;

double nowS(clockid_t clock = CLOCK_MONOTONIC)
{
    timespec t {};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void sleepMs(int ms)
{
    timespec t {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&t, nullptr);
}

struct Area {
    int x = 0, y = 0, w = 0, h = 0;
};

// True when a pixel in one of ROWS rows spread over the area has a channel
// above threshold.
bool lit(Display *dpy, Window root, const Area &a, int threshold = LIT)
{
    for (int i = 0; i < ROWS; ++i) {
        const int y = a.y + (a.h * (2 * i + 1)) / (2 * ROWS);
        XImage *img = XGetImage(dpy, root, a.x, y, unsigned(a.w), 1, AllPlanes, ZPixmap);
        if (!img)
            continue;
        bool any = false;
        for (int x = 0; x < a.w && !any; ++x) {
            const unsigned long p = XGetPixel(img, x, 0);
            any = int((p >> 16) & 0xff) > threshold || int((p >> 8) & 0xff) > threshold
                  || int(p & 0xff) > threshold;
        }
        XDestroyImage(img);
        if (any)
            return true;
    }
    return false;
}

// True when a pixel in the 9x9 box around (x, y) is lit.
bool litAround(Display *dpy, Window root, int x, int y)
{
    return lit(dpy, root, Area {x - 4, y - 4, 9, 9});
}

void click(Display *dpy, int x, int y)
{
    XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
    XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
    XFlush(dpy);
}

// The process and its descendants (from /proc/<pid>/task/<tid>/children).
void tree(pid_t pid, std::set<pid_t> &out)
{
    if (!out.insert(pid).second)
        return;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR *dir = opendir(tasks.c_str());
    if (!dir)
        return;
    while (dirent *e = readdir(dir)) {
        if (e->d_name[0] == '.')
            continue;
        std::ifstream children(tasks + "/" + e->d_name + "/children");
        pid_t child;
        while (children >> child)
            tree(child, out);
    }
    closedir(dir);
}

// CPU milliseconds (user + system) the process has used so far: every thread,
// or with mainOnly its first thread alone (a GUI program's GUI thread).
long cpuMs(pid_t pid, bool mainOnly = false)
{
    const std::string dir = "/proc/" + std::to_string(pid);
    std::ifstream stat(mainOnly ? dir + "/task/" + std::to_string(pid) + "/stat" : dir + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t after = text.rfind(')');   // the command name may hold spaces
    if (after == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(after + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {   // fields 14 and 15: utime, stime
        if (i == 14)
            utime = std::atol(field.c_str());
        else if (i == 15)
            stime = std::atol(field.c_str());
    }
    return (utime + stime) * 1000 / sysconf(_SC_CLK_TCK);
}

long rssKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

long treeRssKiB(pid_t pid)
{
    std::set<pid_t> pids;
    tree(pid, pids);
    long sum = 0;
    for (pid_t p : pids)
        sum += rssKiB(p);
    return sum;
}

// Calls act(window) for every viewable top-level window owned by a process of
// the tree at least 100 pixels wide; returns how many there were.
template<typename Act>
int forWindows(Display *dpy, Window root, pid_t pid, Act act)
{
    std::set<pid_t> pids;
    tree(pid, pids);
    const Atom wmPid = XInternAtom(dpy, "_NET_WM_PID", False);
    Window r, parent, *kids = nullptr;
    unsigned n = 0;
    int sent = 0;
    if (!XQueryTree(dpy, root, &r, &parent, &kids, &n))
        return 0;
    for (unsigned i = 0; i < n; ++i) {
        XWindowAttributes attrs;
        if (!XGetWindowAttributes(dpy, kids[i], &attrs) || attrs.map_state != IsViewable || attrs.width < 100)
            continue;
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(dpy, kids[i], wmPid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data)
                != Success
            || !data)
            continue;
        const pid_t owner = pid_t(*reinterpret_cast<unsigned long *>(data));
        XFree(data);
        if (!pids.count(owner))
            continue;
        act(kids[i]);
        ++sent;
    }
    if (kids)
        XFree(kids);
    XFlush(dpy);
    return sent;
}

// Sends WM_DELETE_WINDOW to the player's windows, as a window manager's close button does.
int closeWindows(Display *dpy, Window root, pid_t pid)
{
    const Atom protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    const Atom del = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    return forWindows(dpy, root, pid, [&](Window w) {
        XEvent ev {};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = w;
        ev.xclient.message_type = protocols;
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = long(del);
        ev.xclient.data.l[1] = CurrentTime;
        XSendEvent(dpy, w, False, NoEventMask, &ev);
    });
}

struct Click {
    int wx, wy, cx, cy;
};

int usage()
{
    std::fprintf(stderr, "usage: playrun [--area x,y,w,h] [--size w,h] [--click wx,wy,cx,cy]... [--close-after s]"
                         " [--timeout s] -- command [args...]\n");
    return 2;
}
} // namespace

int main(int argc, char **argv)
{
    Area area;
    double closeAfter = -1, timeout = 600;
    int width = 0, height = 0;
    std::vector<Click> clicks;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (i + 1 >= argc)
            return usage();
        if (!std::strcmp(argv[i], "--area"))
            std::sscanf(argv[++i], "%d,%d,%d,%d", &area.x, &area.y, &area.w, &area.h);
        else if (!std::strcmp(argv[i], "--size"))
            std::sscanf(argv[++i], "%d,%d", &width, &height);
        else if (!std::strcmp(argv[i], "--click")) {
            Click c {};
            if (std::sscanf(argv[++i], "%d,%d,%d,%d", &c.wx, &c.wy, &c.cx, &c.cy) != 4)
                return usage();
            clicks.push_back(c);
        } else if (!std::strcmp(argv[i], "--close-after"))
            closeAfter = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--timeout"))
            timeout = std::atof(argv[++i]);
        else
            return usage();
    }
    if (i + 1 >= argc)
        return usage();
    char **command = argv + i + 1;

    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "playrun: no X display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(dpy);
    if (area.w <= 0 || area.h <= 0) {
        area.w = DisplayWidth(dpy, DefaultScreen(dpy));
        area.h = DisplayHeight(dpy, DefaultScreen(dpy));
    }
    // Xvfb's root shows a grey weave by default: black, so that only the player lights the area.
    XSetWindowBackground(dpy, root, BlackPixel(dpy, DefaultScreen(dpy)));
    XClearWindow(dpy, root);
    XSync(dpy, False);
    if (lit(dpy, root, area))
        std::fprintf(stderr, "playrun: the picture area is not black before the start\n");

    const double t0 = nowS();
    const double startRealtime = nowS(CLOCK_REALTIME);
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("playrun: fork");
        return 1;
    }
    if (pid == 0) {
        close(ConnectionNumber(dpy));
        execvp(command[0], command);
        std::perror("playrun: exec");
        _exit(127);
    }
    std::fprintf(stderr, "pid=%d start_ns=%.0f\n", int(pid), startRealtime * 1e9);
    std::fflush(stderr);

    double first = -1, closedAt = -1, windowShown = -1;
    Area window;   // the player's window where it was first mapped, on the screen
    bool sized = width <= 0;
    size_t clicked = 0;
    double lastClick = 0;
    std::string clickTimes;
    std::string clickCpu;       // the player's CPU ms at each first click
    std::string clickMainCpu;   // the same of its first thread alone
    long peakKiB = 0;
    double nextSample = 0;
    int status = 0;
    rusage usage {};
    for (;;) {
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid)
            break;
        if (done < 0 && errno != EINTR) {
            std::perror("playrun: wait4");
            return 1;
        }
        const double t = nowS() - t0;
        if (t > timeout) {
            std::fprintf(stderr, "playrun: time-out after %.0f s, stopping the player\n", timeout);
            kill(pid, SIGTERM);
            sleepMs(2000);
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            break;
        }
        if (window.w <= 0) {
            forWindows(dpy, root, pid, [&](Window w) {
                XWindowAttributes attrs;
                if (window.w <= 0 && XGetWindowAttributes(dpy, w, &attrs))
                    window = Area {attrs.x, attrs.y, attrs.width, attrs.height};
            });
        } else if (windowShown < 0 && lit(dpy, root, window, 0)) {
            windowShown = t;
        }
        if (!sized) {
            sized = forWindows(dpy, root, pid, [&](Window w) { XResizeWindow(dpy, w, unsigned(width), unsigned(height)); }) > 0;
        } else if (clicked < clicks.size()) {
            const Click &c = clicks[clicked];
            if (litAround(dpy, root, c.wx, c.wy)) {
                click(dpy, c.cx, c.cy);
                clickTimes += (clicked ? "," : "") + std::to_string(int(t * 1000));
                clickCpu += (clicked ? "," : "") + std::to_string(cpuMs(pid));
                clickMainCpu += (clicked ? "," : "") + std::to_string(cpuMs(pid, true));
                lastClick = t;
                ++clicked;
            }
        } else if (first < 0 && lit(dpy, root, area)) {
            first = t;
        } else if (first < 0 && !clicks.empty() && t - lastClick > RECLICK_S) {
            const Click &c = clicks.back();
            click(dpy, c.cx, c.cy);
            clickTimes += "," + std::to_string(int(t * 1000));
            lastClick = t;
        }
        if (t >= nextSample) {
            peakKiB = std::max(peakKiB, treeRssKiB(pid));
            nextSample = t + SAMPLE_MS / 1000.0;
        }
        if (first >= 0 && closeAfter >= 0 && closedAt < 0 && t - first >= closeAfter) {
            if (closeWindows(dpy, root, pid) > 0)
                closedAt = t;
        }
        sleepMs(first < 0 ? POLL_MS : 20);
    }
    const double end = nowS() - t0;
    peakKiB = std::max(peakKiB, usage.ru_maxrss);
    const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                       + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    std::string exitText = WIFEXITED(status) ? std::to_string(WEXITSTATUS(status))
                                             : "sig" + std::to_string(WTERMSIG(status));
    std::printf("first_ms=%.0f exit=%s cpu_s=%.3f peak_mib=%.1f wall_s=%.3f shown_s=%.3f window_ms=%.0f clicks_ms=%s"
                " clicks_cpu_ms=%s clicks_main_cpu_ms=%s\n",
                first < 0 ? -1.0 : first * 1000, exitText.c_str(), cpu, double(peakKiB) / 1024, end,
                first < 0 ? 0.0 : end - first, windowShown < 0 ? -1.0 : windowShown * 1000,
                clickTimes.empty() ? "-" : clickTimes.c_str(),
                clickCpu.empty() ? "-" : clickCpu.c_str(), clickMainCpu.empty() ? "-" : clickMainCpu.c_str());
    XCloseDisplay(dpy);
    return 0;
}

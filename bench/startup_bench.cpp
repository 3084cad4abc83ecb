// Start-up: how long until the start-up prompt is on screen, against a minimal Qt Widgets
// program that shows one dialog. Each program is started in turn on the X display in
// $DISPLAY (a bare Xvfb: no window manager), and stopped once its window is mapped.
// Measured: the CPU time the program's threads used until then (from the kernel's
// scheduler statistics, so other load on the machine counts little) and the wall time.
#include "thread_timing.h"

#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

using namespace velmora::bench;

namespace {

double wallSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

/// CPU seconds every thread of a process has run so far.
double processCpu(pid_t pid)
{
    double total = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    if (DIR *dir = opendir(tasks.c_str())) {
        while (dirent *entry = readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream stat(tasks + "/" + entry->d_name + "/schedstat");
            double onCpuNs = 0;
            if (stat >> onCpuNs)
                total += onCpuNs * 1e-9;
        }
        closedir(dir);
    }
    return total;
}

struct Start {
    double cpu = 0, wall = 0;
    bool ok = false;
};

/// Starts the program and waits until a top-level window is mapped (at most 20 s).
Start startUntilMapped(xcb_connection_t *x, xcb_window_t root, const std::vector<std::string> &command)
{
    std::vector<char *> argv;
    for (const std::string &a : command)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    Start result;
    const double begin = wallSeconds();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        return result;
    }
    while (wallSeconds() - begin < 20) {
        xcb_generic_event_t *event = xcb_poll_for_event(x);
        if (!event) {
            usleep(100);
            continue;
        }
        const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
        free(event);
        if (mapped) {
            result.cpu = processCpu(pid);
            result.wall = wallSeconds() - begin;
            result.ok = true;
            break;
        }
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    xcb_flush(x);
    while (xcb_generic_event_t *late = xcb_poll_for_event(x)) // the unmapping and the rest
        free(late);
    (void)root;
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s VELMORA MINIMAL_DIALOG [ROUNDS]\n(run on a bare X display, e.g. bench/startup.sh)\n", argv[0]);
        return 2;
    }
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 15;
    xcb_connection_t *x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "no X display in $DISPLAY\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x);

    const std::vector<std::string> velmora{argv[1]}, minimal{argv[2]};
    std::vector<double> cpuV, cpuM, wallV, wallM;
    startUntilMapped(x, root, velmora); // warm up the file cache
    startUntilMapped(x, root, minimal);
    for (int round = 0; round < rounds; ++round) {
        const Start v = startUntilMapped(x, root, velmora);
        const Start m = startUntilMapped(x, root, minimal);
        if (!v.ok || !m.ok) {
            std::fprintf(stderr, "a window did not appear\n");
            return 1;
        }
        cpuV.push_back(v.cpu);
        wallV.push_back(v.wall);
        cpuM.push_back(m.cpu);
        wallM.push_back(m.wall);
    }
    std::printf("Start-up until the first window is mapped, %d rounds, medians\n", rounds);
    std::printf("%-36s %12s %12s\n", "", "CPU ms", "wall ms");
    std::printf("%-36s %12.1f %12.1f\n", "Velmora, start-up prompt", median(cpuV) * 1e3, median(wallV) * 1e3);
    std::printf("%-36s %12.1f %12.1f\n", "minimal Qt Widgets dialog", median(cpuM) * 1e3, median(wallM) * 1e3);
    std::printf("%-36s %12.2f %12.2f\n", "ratio", median(cpuV) / median(cpuM), median(wallV) / median(wallM));
    xcb_disconnect(x);
    return 0;
}

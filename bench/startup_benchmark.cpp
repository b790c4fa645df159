// How long Sorvelin takes from being started to showing its window: the program is started as a
// new process on an X display, and the clock stops when the X server maps its top-level window.
// Ten starts; the first, with cold caches, is reported apart.
//
//   startup_benchmark <path to sorvelin> [starts]     (needs DISPLAY; bench/run.sh sets it)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Starts the program and returns the milliseconds until a top-level window of it was mapped,
// or a negative number when none was within 20 s.
double TimeOneStart(xcb_connection_t* connection, const char* program) {
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  double elapsed = -1;
  const auto deadline = start + std::chrono::seconds(20);
  while (Clock::now() < deadline) {
    xcb_generic_event_t* event = xcb_poll_for_event(connection);
    if (event == nullptr) {
      usleep(200);
      continue;
    }
    const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY &&
                        !reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect;
    std::free(event);
    if (mapped) {
      elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      break;
    }
  }
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  // Drop whatever the ending program left in the queue.
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection))
    std::free(event);
  return elapsed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <path to sorvelin> [starts]\n", argv[0]);
    return 2;
  }
  const int starts = argc > 2 ? std::max(2, std::atoi(argv[2])) : 10;
  int screen_number = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screen_number);
  if (xcb_connection_has_error(connection)) {
    std::fprintf(stderr, "no X display\n");
    return 1;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screen_number; ++i)
    xcb_screen_next(&screens);
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection, screens.data->root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(connection);

  std::vector<double> times;
  for (int i = 0; i < starts; ++i) {
    const double ms = TimeOneStart(connection, argv[1]);
    if (ms < 0) {
      std::fprintf(stderr, "start %d: no window within 20 s\n", i + 1);
      return 1;
    }
    times.push_back(ms);
  }
  const double first = times.front();
  std::vector<double> warm(times.begin() + 1, times.end());
  std::sort(warm.begin(), warm.end());
  std::printf("Start-up until the window is shown (%d starts)\n", starts);
  std::printf("  first start:                 %7.1f ms\n", first);
  std::printf("  later starts, median:        %7.1f ms  (fastest %.1f, slowest %.1f)\n",
              warm[warm.size() / 2], warm.front(), warm.back());
  xcb_disconnect(connection);
  return 0;
}

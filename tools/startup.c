/* zentorix-startup: from exec to the demo's window on the screen and to its
 * first lit pixel. Each run starts the program anew, notes on the monotonic
 * clock when it is exec'd, when the X server maps its window (MapNotify) and
 * when a read of the window through shared memory first finds a pixel that is
 * not black; then it ends the program with SIGTERM. Prints the medians.
 *
 *   zentorix-startup [-n RUNS] PROGRAM [ARGUMENTS...]   (DISPLAY names the server) */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "x_capture.h"

static int Lit(const Grab* grab) {
  const XImage* im = grab->image;
  const unsigned long colours = im->red_mask | im->green_mask | im->blue_mask;
  for (int y = 0; y < grab->height; ++y) {
    for (int x = 0; x < grab->width; ++x) {
      if ((XGetPixel(grab->image, x, y) & colours) != 0) return 1;
    }
  }
  return 0;
}

/* The next MapNotify of a window named DEMO_TITLE, waiting up to 5 s. */
static Window AwaitMap(Display* dpy, int64_t start) {
  for (;;) {
    while (XPending(dpy) > 0) {
      XEvent e;
      XNextEvent(dpy, &e);
      if (e.type != MapNotify) continue;
      if (HasTitle(dpy, e.xmap.window, DEMO_TITLE)) return e.xmap.window;
    }
    const int64_t left = start + 5000000000LL - NowNs();
    if (left <= 0) return 0;
    struct pollfd p = {ConnectionNumber(dpy), POLLIN, 0};
    poll(&p, 1, (int)(left / 1000000) + 1);
  }
}

/* A window may go away between its MapNotify and a read of it (SDL makes
 * its window anew when it switches to OpenGL): such errors only mean that. */
static int IgnoreError(Display* dpy, XErrorEvent* e) {
  (void)dpy;
  (void)e;
  return 0;
}

int main(int argc, char** argv) {
  int runs = 11;
  int opt;
  while ((opt = getopt(argc, argv, "+n:")) != -1) {
    if (opt != 'n') {
      fprintf(stderr, "usage: zentorix-startup [-n RUNS] PROGRAM [ARGUMENTS...]\n");
      return 2;
    }
    runs = atoi(optarg);
  }
  if (optind >= argc || runs < 1) {
    fprintf(stderr, "usage: zentorix-startup [-n RUNS] PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  Display* dpy = XOpenDisplay(NULL);
  if (dpy == NULL || !XShmQueryExtension(dpy)) {
    fprintf(stderr, "zentorix-startup: cannot open the display, or it lacks MIT-SHM\n");
    return 1;
  }
  XSetErrorHandler(IgnoreError);
  XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
  double* mapMs = malloc(sizeof *mapMs * (size_t)runs);
  double* litMs = malloc(sizeof *litMs * (size_t)runs);
  if (mapMs == NULL || litMs == NULL) return 1;
  int done = 0;
  for (int run = 0; run < runs; ++run) {
    XSync(dpy, True); /* no events left from the run before */
    const int64_t start = NowNs();
    const pid_t pid = fork();
    if (pid == 0) {
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      execv(argv[optind], argv + optind);
      _exit(127);
    }
    Window window = AwaitMap(dpy, start);
    const int64_t mapped = NowNs();
    int64_t lit = 0;
    while (window != 0 && lit == 0) {
      Grab grab;
      if (GrabOpen(dpy, window, &grab) == 0) {
        while (NowNs() - start < 5000000000LL) {
          if (GrabRead(dpy, window, &grab) != 0) break; /* gone: made anew */
          if (Lit(&grab)) {
            lit = NowNs();
            break;
          }
          SleepNs(200000);
        }
        GrabClose(dpy, &grab);
      }
      if (lit == 0) window = AwaitMap(dpy, start);
    }
    kill(pid, SIGTERM);
    waitpid(pid, NULL, 0);
    if (window == 0 || lit == 0) {
      fprintf(stderr, "zentorix-startup: run %d: %s\n", run + 1,
              window == 0 ? "no window mapped within 5 s" : "no lit pixel within 5 s");
      continue;
    }
    mapMs[done] = (double)(mapped - start) / 1e6;
    litMs[done] = (double)(lit - start) / 1e6;
    ++done;
  }
  XCloseDisplay(dpy);
  if (done == 0) return 1;
  qsort(mapMs, (size_t)done, sizeof *mapMs, CompareDoubles);
  qsort(litMs, (size_t)done, sizeof *litMs, CompareDoubles);
  printf(
      "start-up: %d runs: exec to MapNotify median %.1f ms, to the first lit pixel median "
      "%.1f ms (fastest %.1f ms, slowest %.1f ms)\n",
      done, mapMs[done / 2], litMs[done / 2], litMs[0], litMs[done - 1]);
  free(mapMs);
  free(litMs);
  return done == runs ? 0 : 3;
}

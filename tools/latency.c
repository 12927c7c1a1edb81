/* zentorix-latency: how long a pointer move takes to change the demo's
 * pixels. The pointer is moved with XTest at random moments (each after a
 * pause long enough for the picture to settle, so the moves fall at every
 * phase of the frame); the window is then read through shared memory until
 * anything outside the page number's corner differs from the picture before
 * the move. Times come from the monotonic clock; the result is the median and
 * 95th percentile in milliseconds and in frames of 70 Hz.
 *
 *   zentorix-latency [-n MOVES] [-w WINDOW_ID]     (DISPLAY names the server)
 *
 * The demo must run and show its window; no button is pressed. */
#include <X11/extensions/XTest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "x_capture.h"

static double Quantile(const double* sorted, int n, double q) {
  const double at = q * (n - 1);
  const int i = (int)at;
  return i + 1 < n ? sorted[i] + (at - i) * (sorted[i + 1] - sorted[i]) : sorted[n - 1];
}

/* Whether the grabbed picture differs from `before` outside the top left
 * corner, where the page number changes every frame. */
static int Differs(const Grab* grab, const char* before) {
  const XImage* im = grab->image;
  const int bytesPerPixel = im->bits_per_pixel / 8;
  const int cornerW = grab->width * 24 / 640 + 2, cornerH = grab->height * 24 / 350 + 2;
  for (int y = 0; y < grab->height; ++y) {
    const size_t row = (size_t)y * (size_t)im->bytes_per_line;
    const int from = y < cornerH ? cornerW : 0;
    const size_t start = row + (size_t)from * (size_t)bytesPerPixel;
    const size_t length = (size_t)(grab->width - from) * (size_t)bytesPerPixel;
    if (memcmp(im->data + start, before + start, length) != 0) return 1;
  }
  return 0;
}

int main(int argc, char** argv) {
  int moves = 40;
  Window window = 0;
  int opt;
  while ((opt = getopt(argc, argv, "n:w:")) != -1) {
    if (opt == 'n') {
      moves = atoi(optarg);
    } else if (opt == 'w') {
      window = (Window)strtoul(optarg, NULL, 0);
    } else {
      fprintf(stderr, "usage: zentorix-latency [-n MOVES] [-w WINDOW_ID]\n");
      return 2;
    }
  }
  if (moves < 1) moves = 1;
  Display* dpy = XOpenDisplay(NULL);
  if (dpy == NULL) {
    fprintf(stderr, "zentorix-latency: cannot open the display\n");
    return 1;
  }
  int event, error, major, minor;
  if (!XTestQueryExtension(dpy, &event, &error, &major, &minor) || !XShmQueryExtension(dpy)) {
    fprintf(stderr, "zentorix-latency: the X server lacks XTest or MIT-SHM\n");
    return 1;
  }
  if (window == 0) window = FindWindow(dpy, DEMO_TITLE);
  if (window == 0) {
    fprintf(stderr, "zentorix-latency: no window titled \"%s\"\n", DEMO_TITLE);
    return 1;
  }
  Grab grab;
  if (GrabOpen(dpy, window, &grab) != 0) {
    fprintf(stderr, "zentorix-latency: cannot read the window through shared memory\n");
    return 1;
  }
  int rootX = 0, rootY = 0;
  Window child;
  XTranslateCoordinates(dpy, window, DefaultRootWindow(dpy), 0, 0, &rootX, &rootY, &child);
  const size_t bytes = (size_t)grab.image->bytes_per_line * (size_t)grab.height;
  char* before = malloc(bytes);
  double* ms = malloc(sizeof *ms * (size_t)moves);
  if (before == NULL || ms == NULL) return 1;
  srand((unsigned)NowNs());

  const int screen = DefaultScreen(dpy);
  int measured = 0, missed = 0;
  for (int i = 0; i < moves + 1; ++i) {
    /* Far apart, so the arm moves a good way; the first move only places
     * the pointer over the window. */
    const int x = rootX + grab.width * ((i % 2) ? 70 : 30) / 100 + rand() % 20;
    const int y = rootY + grab.height * (40 + rand() % 20) / 100;
    SleepNs((int64_t)(80 + rand() % 120) * 1000000); /* settle, and a random phase */
    GrabRead(dpy, window, &grab);
    memcpy(before, grab.image->data, bytes);
    const int64_t moved = NowNs();
    XTestFakeMotionEvent(dpy, screen, x, y, CurrentTime);
    XFlush(dpy);
    if (i == 0) continue;
    int64_t seen = 0;
    while (NowNs() - moved < 300000000) {
      GrabRead(dpy, window, &grab);
      const int64_t at = NowNs();
      if (Differs(&grab, before)) {
        seen = at;
        break;
      }
      SleepNs(100000);
    }
    if (seen == 0) {
      ++missed;
    } else {
      ms[measured++] = (double)(seen - moved) / 1e6;
    }
  }
  GrabClose(dpy, &grab);
  XCloseDisplay(dpy);
  if (measured == 0) {
    fprintf(stderr, "zentorix-latency: no move changed the picture within 300 ms\n");
    return 1;
  }
  qsort(ms, (size_t)measured, sizeof *ms, CompareDoubles);
  const double frameMs = 1000.0 / 70.0;
  const double median = Quantile(ms, measured, 0.5), p95 = Quantile(ms, measured, 0.95);
  printf(
      "latency: %d moves (%d missed): median %.2f ms (%.2f frames), p95 %.2f ms (%.2f frames), "
      "fastest %.2f ms, slowest %.2f ms\n",
      measured, missed, median, median / frameMs, p95, p95 / frameMs, ms[0], ms[measured - 1]);
  free(before);
  free(ms);
  return missed > 0 ? 3 : 0;
}

/* Shared by the measuring tools: the monotonic clock, the order for sorting
 * times, finding the demo's window, and reading a window's pixels through
 * shared memory. */
#ifndef ZENTORIX_TOOLS_X_CAPTURE_H
#define ZENTORIX_TOOLS_X_CAPTURE_H

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <stdint.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

#define DEMO_TITLE "Erste Zentorix-Demo"

/* The cast comes before the multiplication, so the sum is 64-bit even where time_t is narrower. */
static inline int64_t NowNs(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
}

static inline void SleepNs(int64_t ns) {
  struct timespec t = {(time_t)(ns / 1000000000), (long)(ns % 1000000000)};
  /* When a signal cuts the sleep short, nanosleep puts the time still to wait back into t, and the
     next turn sleeps just that. */
  while (nanosleep(&t, &t) != 0) {
  }
}

/* For qsort: doubles in ascending order. */
static inline int CompareDoubles(const void* a, const void* b) {
  const double x = *(const double*)a, y = *(const double*)b;
  /* Gives 1, 0 or -1; a difference cast to int would make 1.2 and 1.6 equal. */
  return (x > y) - (x < y);
}

/* Whether the window is titled `title`. */
static inline int HasTitle(Display* dpy, Window window, const char* title) {
  char* name = NULL;
  if (!XFetchName(dpy, window, &name) || name == NULL) return 0;
  const int same = strcmp(name, title) == 0;
  XFree(name);
  return same;
}

/* A top-level window titled `title`, or 0. */
static inline Window FindWindow(Display* dpy, const char* title) {
  Window root = DefaultRootWindow(dpy), parent, *children = NULL, found = 0;
  unsigned int n = 0;
  if (!XQueryTree(dpy, root, &root, &parent, &children, &n)) return 0;
  /* Children come in stacking order from the bottom, so of several matches the lowest wins. */
  for (unsigned int i = 0; i < n && found == 0; ++i) {
    if (HasTitle(dpy, children[i], title)) found = children[i];
  }
  if (children != NULL) XFree(children);
  return found;
}

/* Must stay at one address from GrabOpen to GrabClose, as the image and Xlib calls refer to its
   shm member. */
typedef struct {
  XImage* image;
  XShmSegmentInfo shm;
  int width, height;
} Grab;

/* A shared-memory image the size of the window; 0 on success. */
static inline int GrabOpen(Display* dpy, Window window, Grab* grab) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy, window, &a)) return -1;
  grab->width = a.width;
  grab->height = a.height;
  grab->image = XShmCreateImage(dpy, a.visual, (unsigned)a.depth, ZPixmap, NULL, &grab->shm,
                                (unsigned)a.width, (unsigned)a.height);
  if (grab->image == NULL) return -1;
  grab->shm.shmid =
      shmget(IPC_PRIVATE, (size_t)grab->image->bytes_per_line * (size_t)a.height, IPC_CREAT | 0600);
  if (grab->shm.shmid < 0) return -1;
  grab->shm.shmaddr = grab->image->data = shmat(grab->shm.shmid, NULL, 0);
  /* On Linux the server can still attach to a segment marked for removal, which vanishes at the
     last detach, even if the tool is killed. */
  shmctl(grab->shm.shmid, IPC_RMID, NULL);
  grab->shm.readOnly = False;
  if (!XShmAttach(dpy, &grab->shm)) return -1;
  XSync(dpy, False);
  return 0;
}

/* Overwrites the same image each time. The size is fixed by GrabOpen, so a window that has since
   shrunk makes the read fail. */
static inline int GrabRead(Display* dpy, Window window, Grab* grab) {
  return XShmGetImage(dpy, window, grab->image, 0, 0, AllPlanes) ? 0 : -1;
}

static inline void GrabClose(Display* dpy, Grab* grab) {
  XShmDetach(dpy, &grab->shm);
  /* The server has handled the detach before the memory is unmapped here. */
  XSync(dpy, False);
  shmdt(grab->shm.shmaddr);
  grab->image->data = NULL;
  XDestroyImage(grab->image);
}

#endif

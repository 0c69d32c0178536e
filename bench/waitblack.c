/* Waits until the pixel at the centre of the X screen turns black and prints how long that took
 * in milliseconds; exit status 1 after the time given in milliseconds as the argument (60 s when
 * there is none) without. run_to_frame uses it to see the demo's first frame. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

int main(int argc, char** argv) {
  const double limit = argc > 1 ? atof(argv[1]) : 60000.0;
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "waitblack: cannot open display\n");
    return 2;
  }
  Window root = DefaultRootWindow(display);
  int x = DisplayWidth(display, 0) / 2, y = DisplayHeight(display, 0) / 2;
  double start = now_ms();
  while (now_ms() - start < limit) {
    XImage* image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
    unsigned long pixel = image ? XGetPixel(image, 0, 0) : 1;
    if (image) XDestroyImage(image);
    if ((pixel & 0xffffff) == 0) {
      printf("%.0f\n", now_ms() - start);
      return 0;
    }
    struct timespec pause = {0, 2000000};
    nanosleep(&pause, NULL);
  }
  return 1;
}

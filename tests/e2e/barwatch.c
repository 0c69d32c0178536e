/* Watches the precalc's progress bar on the screen, fast enough to see it grow however quickly
 * the precalc runs: grabs the whole root window every 2 ms and prints a line for each new bar
 * length it sees, until the screen is all black after a bar (the black frame) or time is up.
 *
 * A bar is seen when row 240 holds white pixels and rows 225, 30 and 450 are black (the bar is
 * 18 rows high across the middle of the 640 x 360 letterbox). Each line says:
 *   bar <white pixels of row 240> <white pixels of row 232> <music: 0 or 1>
 * where music says whether the music file named on the command line existed just before the
 * grab. The first grab of each new length is written as <prefix>-<n>.ppm, for people. The last
 * line is "black" (exit code 0) or "timeout" (exit code 1).
 *
 * Usage: barwatch <music file> <seconds> <picture prefix> (DISPLAY names the server). */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static unsigned long rgb(XImage* image, int x, int y) {
  return XGetPixel(image, x, y) & 0xFFFFFFul;
}

static int white(XImage* image, int y) {
  int n = 0;
  for (int x = 0; x < image->width; x++) n += rgb(image, x, y) == 0xFFFFFFul;
  return n;
}

static int lit(XImage* image, int y) {
  int n = 0;
  for (int x = 0; x < image->width; x++) n += rgb(image, x, y) != 0;
  return n;
}

static int allblack(XImage* image) {
  for (int y = 0; y < image->height; y++)
    if (lit(image, y)) return 0;
  return 1;
}

static void writeppm(XImage* image, const char* prefix, int n) {
  char name[4096];
  snprintf(name, sizeof name, "%s-%d.ppm", prefix, n);
  FILE* file = fopen(name, "wb");
  if (!file) return;
  fprintf(file, "P6\n%d %d\n255\n", image->width, image->height);
  for (int y = 0; y < image->height; y++)
    for (int x = 0; x < image->width; x++) {
      unsigned long p = rgb(image, x, y);
      unsigned char c[3] = {(unsigned char)(p >> 16), (unsigned char)(p >> 8), (unsigned char)p};
      fwrite(c, 1, 3, file);
    }
  fclose(file);
}

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: barwatch <music file> <seconds> <picture prefix>\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "barwatch: cannot open display\n");
    return 2;
  }
  Window root = DefaultRootWindow(display);
  XWindowAttributes attributes;
  XGetWindowAttributes(display, root, &attributes);
  const double end = now() + atof(argv[2]);
  int last = 0, seen = 0;
  while (now() < end) {
    int music = access(argv[1], F_OK) == 0;
    XImage* image = XGetImage(display, root, 0, 0, (unsigned)attributes.width,
                              (unsigned)attributes.height, AllPlanes, ZPixmap);
    if (!image) break;
    int length = white(image, 240);
    if (length > 0 && !lit(image, 225) && !lit(image, 30) && !lit(image, 450)) {
      if (length != last) {
        printf("bar %d %d %d\n", length, white(image, 232), music);
        fflush(stdout);
        writeppm(image, argv[3], ++seen);
        last = length;
      }
    } else if (seen && allblack(image)) {
      XDestroyImage(image);
      XCloseDisplay(display);
      printf("black\n");
      return 0;
    }
    XDestroyImage(image);
    usleep(2000);
  }
  XCloseDisplay(display);
  printf("timeout\n");
  return 1;
}

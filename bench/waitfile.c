/* Waits until the file named on the command line exists and is not empty, and prints how long
 * that took in milliseconds; 1 after 60 s without. run_to_frame uses it to see the first buffer
 * of music that SDL's disk audio driver writes. */
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: waitfile PATH\n");
    return 2;
  }
  double start = now_ms();
  while (now_ms() - start < 60000.0) {
    struct stat s;
    if (stat(argv[1], &s) == 0 && s.st_size > 0) {
      printf("%.0f\n", now_ms() - start);
      return 0;
    }
    struct timespec pause = {0, 1000000};
    nanosleep(&pause, NULL);
  }
  return 1;
}

/* Lays the heap out so that the dynamic thread-local block of a library opened with dlopen starts
 * 16 bytes into a page, then exits with the leak check of the sanitized run.
 *
 * The leak checker of GCC 12's sanitizer runtime records where each dynamic block of a thread
 * lies when __tls_get_addr hands it out. For a block 16 bytes into a page it takes the 16 bytes
 * before it for a header that an old glibc wrote there (the block's start and size). Under the
 * sanitizer's own allocator those bytes are its chunk header instead, so the range it records is
 * garbage (a start near 0xa00, some 96 GiB long), and the tracer of the leak check at exit faults
 * on it. The GL driver's blocks land there in one heap layout of 256; which one a test program
 * gets depends on its arguments, its working folder and the processor. This program makes that
 * layout on purpose: it passes when the sanitized run's options keep the tracer off such ranges.
 *
 * Exit codes: 0 the leak check ran through; 77 the layout could not be made (nothing shown). */
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#define PAGE 4096
#define MOST 8192

/* Held here, so that the blocks are reachable and no leak is reported for them. */
static void* held[MOST];

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: tls_page_offset LIBRARY\n");
    return 2;
  }
  void* library = dlopen(argv[1], RTLD_NOW);
  if (!library) {
    fprintf(stderr, "tls_page_offset: %s\n", dlerror());
    return 2;
  }
  char* (*slot)(void) = (char* (*)(void))dlsym(library, "tls_slot");
  if (!slot) {
    fprintf(stderr, "tls_page_offset: %s\n", dlerror());
    return 2;
  }

  /* Blocks of the thread-local block's size come one after another from one size class; stop
   * when the next one starts 16 bytes into a page, so that glibc's allocation takes that one. */
  held[0] = malloc(sizeof(char[8]));
  held[1] = malloc(sizeof(char[8]));
  uintptr_t stride = (uintptr_t)held[1] - (uintptr_t)held[0];
  int count = 2;
  while (count < MOST && ((uintptr_t)held[count - 1] + stride) % PAGE != 16) {
    held[count++] = malloc(sizeof(char[8]));
  }
  uintptr_t block = (uintptr_t)slot();
  if (block % PAGE != 16) {
    printf("the thread-local block lies at page offset %u, not 16: layout not made\n",
           (unsigned)(block % PAGE));
    return 77;
  }
  printf("the thread-local block lies 16 bytes into a page after %d blocks\n", count);
  return 0;
}

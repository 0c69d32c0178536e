/* The soak's view into the demo's heap, preloaded into the real program (LD_PRELOAD): a thread
 * that waits for the file ask in the folder $HEAPPROBE_DIR and answers it with the heap's
 * figures from mallinfo2, all arenas together, in the file heap: bytes in use by allocations,
 * bytes the heap holds from the system (arenas and mapped blocks), on one line. The soak reads
 * them at the same point of every pass, beside the resident memory. Nothing else is touched. */
#define _GNU_SOURCE
#include <malloc.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

static char ask[4096], answer[4096], partial[4096];

static void* probe(void* unused) {
  (void)unused;
  for (;;) {
    if (access(ask, F_OK) == 0) {
      struct mallinfo2 m = mallinfo2();
      FILE* f = fopen(partial, "w");
      if (f) {
        fprintf(f, "%zu %zu\n", m.uordblks + m.hblkhd, m.arena + m.hblkhd);
        fclose(f);
        rename(partial, answer);
      }
      unlink(ask);
    }
    usleep(100000);
  }
  return NULL;
}

__attribute__((constructor)) static void start(void) {
  const char* dir = getenv("HEAPPROBE_DIR");
  if (!dir) return;
  snprintf(ask, sizeof ask, "%s/ask", dir);
  snprintf(answer, sizeof answer, "%s/heap", dir);
  snprintf(partial, sizeof partial, "%s/heap.part", dir);
  pthread_t thread;
  if (pthread_create(&thread, NULL, probe, NULL) == 0) pthread_detach(thread);
}

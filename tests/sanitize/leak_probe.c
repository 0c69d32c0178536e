/* Leaks one block on purpose: the sanitized run must report it, which shows that its options keep
 * the leak check on for every test program. */
#include <stdio.h>
#include <stdlib.h>

/* Out of line, so that no register or stack slot of main still holds the block at exit. */
__attribute__((noinline)) static void lose(void) {
  char* lost = malloc(4000);
  snprintf(lost, 4000, "a block of 4000 bytes, never freed");
  puts(lost);
}

int main(void) {
  lose();
  return 0;
}

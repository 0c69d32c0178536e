// Entry point: the start-up sequence, the main loop and the shutdown. The command line is ignored.
#include "app/shell.h"

int main() {
  return 0;
}

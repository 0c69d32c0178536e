// The keyboard commands, by virtual-key code. Key-down messages repeat while a key is held.
#include "app/shell.h"

void demo_keydown(uint32_t vk) {
  switch (vk) {
    case platform::VK_ESCAPE:
      quitflag++;
      break;
    default:
      break;
  }
}

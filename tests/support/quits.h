// The quit messages waiting in the queue: tests of the keys and of the window's procedure count
// them (draining the queue as they go).
#pragma once
#include "platform/platform.h"

namespace fixtures {

inline int quitsqueued() {
  int quits = 0;
  platform::Message message;
  while (platform::peek_message(&message))
    if (message.message == platform::WM_QUIT) quits++;
  return quits;
}

}  // namespace fixtures

// Entry point: the start-up sequence, the main loop and the shutdown. The command line is ignored
// and the process always exits with code 0.
#include "app/app.h"
#include "core/core.h"
#include "platform/platform.h"

int main() {
  demo_init();
  // One message or one frame per turn, the loop test before each: a frame is drawn only when no
  // message is waiting, and after Esc the current message finishes and no further frame is drawn.
  platform::Message message;
  while (quitflag == 0) {
    if (platform::peek_message(&message)) {
      if (message.message == platform::WM_QUIT) quitflag++;
      platform::dispatch_message(message);
    } else {
      demo_frame();
    }
  }
  demo_shutdown();
  return 0;
}

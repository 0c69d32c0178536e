// The keys that act on the demo clock, and the last start-up steps that start it. Seeks go by
// whole patterns: Page Up goes to the start of the previous pattern, not one pattern back.
#include "app/musickeys.h"

#include <cmath>

#include "app/display.h"
#include "app/shell.h"
#include "music/music.h"

namespace {

// Virtual-key codes of the keys handled here.
constexpr uint32_t KEY_PAUSE = 0x13;
constexpr uint32_t KEY_PRIOR = 0x21;  // Page Up
constexpr uint32_t KEY_NEXT = 0x22;   // Page Down
constexpr uint32_t KEY_HOME = 0x24;

constexpr const char* TRACK = "data/tune.ogg";

}  // namespace

void demo_startmusic() {
  running = 1;
  vaneMusicinit(TRACK, tempo, loopmusic);
}

void demo_musickey(uint32_t key) {
  switch (key) {
    case KEY_PAUSE:
      // A pause at exactly 0 stores 0, which means running: the key does nothing then.
      if (pausetime == 0.0f) {
        pausetime = vaneMusictime();
      } else {
        pausetime = 0.0f;
      }
      break;
    case KEY_PRIOR:
      vaneMusicseek(float(int32_t(std::floor(vaneMusictime())) - 1));
      break;
    case KEY_NEXT:
      vaneMusicseek(float(int32_t(std::floor(vaneMusictime())) + 1));
      break;
    case KEY_HOME:
      vaneMusicseek(0.0f);
      break;
    default:
      break;
  }
}

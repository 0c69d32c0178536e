// The four message-box functions. Fatal boxes restore the display and end the process with exit
// code 0; the sound is not closed on this path. A program that names a message sink (the capture
// tool) gets the texts instead of boxes.
#include "core/core.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "core/window.h"
#include "platform/platform.h"

namespace {

constexpr const char* CAPTION = DEMO_TITLE;
constexpr int TEXTBUFFER = 8000;  // formatted texts longer than this are cut

char fataltext[TEXTBUFFER];
char warntext[TEXTBUFFER];

}  // namespace

void (*messagesink)(const char* text, bool fatal) = nullptr;

void vaneFatal(const char* text) {
  if (messagesink) {
    messagesink(text, true);
    std::fflush(nullptr);
    std::_Exit(1);
  }
  platform::message_box(CAPTION, text, platform::BOX_ERROR);
  vaneClosewindow();
  std::fflush(nullptr);
  std::_Exit(0);
}

void vaneFatalf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(fataltext, sizeof fataltext, format, args);
  va_end(args);
  vaneFatal(fataltext);
}

void vaneWarn(const char* text) {
  if (messagesink) {
    messagesink(text, false);
    return;
  }
  platform::message_box(CAPTION, text, platform::BOX_WARNING);
}

void vaneWarnf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(warntext, sizeof warntext, format, args);
  va_end(args);
  vaneWarn(warntext);
}

void vaneReason(const char* format, ...) {
  char reason[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(reason, sizeof reason, format, args);
  va_end(args);
  platform::message_reason(reason);
}

// Fuzzes the sound stream: the input is an Ogg Vorbis file, opened from memory (looping when its
// last byte is odd) and decoded buffer by buffer, as the output device would take it, up to 64
// buffers or until the stream reports damage it cannot play past; a seek into the middle and one
// more buffer follow.
#include <cstdint>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl_internal.h"

// The reason for a message box: no boxes here.
void platform::sdl::keepreason() {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  platform::Soundstream* stream = platform::sound_open(data, uint32_t(size), data[size - 1] & 1);
  if (!stream) return 0;
  std::vector<int16_t> buffer(size_t(platform::SOUND_BUFFERFRAMES) * 2);
  for (int i = 0; i < 64 && !platform::sound_damaged(stream); i++)
    platform::sound_render(stream, buffer.data(), platform::SOUND_BUFFERFRAMES);
  platform::sound_settime(stream, platform::sound_gettime(stream) / 2);
  platform::sound_render(stream, buffer.data(), platform::SOUND_BUFFERFRAMES);
  platform::sound_streamclose(stream);
  return 0;
}

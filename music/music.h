// The music stream and the demo clock. The music is the master clock: demo time is the stream's
// play position in patterns (16 beats at `tempo`), so seeking the music seeks the demo, and
// pausing is done in the clock while the stream keeps playing.
#pragma once
#include <cstdint>

namespace platform {
struct Soundstream;
}

void vaneMusicinit(const char* name, float tempo, int32_t loop);  // starts the track playing
// The demo time in patterns that the track must reach: the timeline's end. The start-up sets it
// before the music starts; 0 takes a track of any length.
extern float musicneeded;
// Opens the track `name` from its bytes as a stream, or ends in a fatal box that names it: too
// short to hold an Ogg page, not playable, or ending before `musicneeded` at `tempo`.
platform::Soundstream* vaneMusicopen(const char* name, const void* data, uint32_t size, bool loop);
float vaneMusictime();          // demo time in patterns (the pause time while paused)
void vaneMusicseek(float time);  // sets the play position to a demo time in patterns
void vaneMusicclose();          // closes the stream, then the sound output
// The stream's end notification: a null buffer means the track has ended. Always 1.
int vaneMusicend(platform::Soundstream* stream, void* buffer, int length, void* user);
const char* vaneSounderror(int code);  // the text of a sound error code

// ---- for the studio, which holds the music still and moves it by the millisecond -------------
float music_patterns(int32_t ms);      // what the clock reads at a stream position of `ms`
int32_t music_position();              // the stream position heard, in milliseconds
int32_t music_length();                // the track's length in milliseconds
void music_setposition(int32_t ms);    // moves the stream there
void music_hold(bool hold);            // stops the output where it is, or lets it play on

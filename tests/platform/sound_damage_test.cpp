// The sound stream over damaged music, decoded without a device (sound_render): the shipped
// track with bytes flipped inside its audio plays to its very end, with the music after the damage
// at the same track position as in the undamaged track; damage that cannot be played past stops
// the stream with sound_damaged() and no end notification.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/support/music_fixtures.h"

namespace {

using namespace platform;
using Bytes = std::vector<unsigned char>;

std::atomic<int> endcalls{0};
int count_end(Soundstream*, void* buffer, int, void*) {
  if (!buffer) ++endcalls;
  return 1;
}

struct Played {
  std::vector<int16_t> samples;  // up to the end notification
  int32_t endms = 0;             // the position once it ended
  bool damaged = false;
  int ends = 0;
};

// Renders a non-looping stream buffer by buffer until it ends, reports damage, or runs `limit`
// frames.
Played play(const Bytes& ogg, long limit) {
  Played p;
  endcalls = 0;
  Soundstream* stream = sound_open(ogg.data(), uint32_t(ogg.size()), false);
  if (!stream) return p;
  sound_setendcallback(stream, count_end, nullptr);
  std::vector<int16_t> buffer(size_t(SOUND_BUFFERFRAMES) * 2);
  for (long frames = 0; frames < limit && endcalls == 0 && !sound_damaged(stream);
       frames += SOUND_BUFFERFRAMES) {
    sound_render(stream, buffer.data(), SOUND_BUFFERFRAMES);
    p.samples.insert(p.samples.end(), buffer.begin(), buffer.end());
  }
  p.endms = sound_gettime(stream);
  p.damaged = sound_damaged(stream);
  p.ends = endcalls;
  sound_streamclose(stream);
  return p;
}

// `count` bytes flipped, spread evenly over the middle half of the file (the audio pages: the
// headers are at its start, and the last quarter stays whole to compare with).
Bytes flipped(Bytes ogg, int count) {
  size_t from = ogg.size() / 4, span = ogg.size() / 2;
  for (int k = 0; k < count; k++) ogg[from + size_t(k) * span / count] ^= 0x5A;
  return ogg;
}

const Bytes& shipped_track() {
  static const Bytes track = fixtures::read_file(std::string(ONDRISK_BUILD_DIR) + "/data/tune.ogg");
  return track;
}

// Lost pages become silence of their length: the damaged track lasts as long as the whole one,
// ends once, and its last 10 s are the undamaged track's, sample for sample, at the same place.
TEST(SoundDamage, DamagedTrackPlaysToItsEnd) {
  const Bytes& track = shipped_track();
  ASSERT_GT(track.size(), 1000000u) << "the build's data/tune.ogg";
  const long limit = long(SOUND_RATE) * 400;
  Played whole = play(track, limit);
  ASSERT_EQ(whole.ends, 1);
  ASSERT_GT(whole.endms, 300000) << "the track lasts about 309 s";
  const size_t tail = size_t(SOUND_RATE) * 10 * 2;
  for (int count : {200, 2000}) {
    SCOPED_TRACE(std::to_string(count) + " bytes flipped");
    Played damaged = play(flipped(track, count), limit);
    EXPECT_FALSE(damaged.damaged);
    EXPECT_EQ(damaged.ends, 1);
    EXPECT_EQ(damaged.endms, whole.endms) << "the damaged track keeps its length";
    ASSERT_EQ(damaged.samples.size(), whole.samples.size());
    // Buffers are whole, so the end lies inside the last one: compare the 10 s before it.
    size_t end = whole.samples.size() - size_t(SOUND_BUFFERFRAMES) * 2;
    EXPECT_TRUE(std::equal(whole.samples.end() - tail - (whole.samples.size() - end),
                           whole.samples.begin() + end,
                           damaged.samples.end() - tail - (whole.samples.size() - end)))
        << "the music after the damage is where it belongs";
  }
}

// A chained file whose second part has another channel count cannot be played past the join:
// the stream stops there and says so, without the end notification of a track played out.
TEST(SoundDamage, DamageThatCannotBePlayedPastIsReported) {
  Bytes stereo = fixtures::sweep_track(1.0);
  Bytes mono = fixtures::encode(fixtures::sweep(fixtures::RATE, 1), 1, fixtures::RATE, 4321);
  Bytes chained = stereo;
  chained.insert(chained.end(), mono.begin(), mono.end());
  Played p = play(chained, long(SOUND_RATE) * 10);
  EXPECT_TRUE(p.damaged);
  EXPECT_EQ(p.ends, 0);
  EXPECT_NEAR(p.endms, 1000, 60) << "it stopped at the join";
}

}  // namespace

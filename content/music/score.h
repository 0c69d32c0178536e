// The compiled-in score: the channels of the mix with their instruments and automation, and
// every note of the piece. Times are in beats (quarter notes) from the start of the track;
// automation is in bars.
#pragma once
#include <utility>
#include <vector>

#include "content/music/instruments.h"

namespace score {

enum Channel {
  ch_kick,    // the four-on-the-floor kick; its notes also drive the side-chain pumping
  ch_snare,   // snares and claps
  ch_hats,    // closed and open hats, shaker
  ch_perc,    // toms
  ch_crash,   // crashes
  ch_impact,  // the low hits
  ch_riser,   // risers and downlifters
  ch_bass,    // the rhythmic bass
  ch_sub,     // long sine sub notes
  ch_acid,    // the resonant sixteenth line of the dark half
  ch_pad,     // the wide saw pad
  ch_warm,    // the soft pad of the quiet sections
  ch_arp,     // arpeggios
  ch_lead,    // the theme
  ch_bell,    // FM bells
  ch_stab,    // chord stabs
  ch_atmos,   // filtered noise wind
  channel_count
};

// Piecewise-linear automation over bars; `exponential` interpolates the logarithm instead (for
// frequencies and multipliers).
struct Curve {
  std::vector<std::pair<double, float>> points;
  bool exponential = false;
  float at(double bar) const;
};

struct Note {
  double beat, length;  // start and duration in beats
  float pitch;          // MIDI note number (drums ignore it, toms and risers use it)
  float velocity;
  synth::Kind kind;
};

struct ChannelSetup {
  const char* name = "";
  synth::Patch patch;
  float gain_db = 0;
  float reverb = 0, delay = 0;  // send levels
  float pump = 0;               // side-chain duck depth from the kick, 0 .. 1
  bool mono = false;            // one voice that slides from note to note
  Curve level;                  // dB added to gain_db (empty: 0)
  Curve cutoff;                 // multiplier of the patch's filter cutoff (empty: 1)
};

struct Song {
  ChannelSetup channels[channel_count];
  std::vector<Note> notes[channel_count];
  Curve master;  // master level in dB over bars (empty: 0)
};

// The whole piece.
Song compose();

}  // namespace score

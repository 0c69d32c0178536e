// The piece, in A minor at 104 beats per minute, 134 bars (33.5 patterns).
//
// Index:
//   1. building blocks: chords and voicings, note names, step grids, melodies
//   2. the instruments of the channels
//   3. the harmony, one chord per bar
//   4. the sections, in playing order
//   5. compose(): everything together, with the master level curve
//
// Section boundaries fall on the picture's cuts and flashes. In bars (a pattern is 4 bars):
//   0 opening (title at 8, rise 16-18)      18 the beat enters        26 full groove
//   34 variation, rising 40-42              42 the main drop          58 fade into the break
//   60 sunset, half time (rise 75-76)       76 the dark second half   84 the tunnel (83 lead-in)
//   100 the theme again (rise 106-108)      108 the lake              123 the turn
//   124 the outro, silent at the end (134)
// A low hit lands on the flashes: 18, 26, 34, 42, 50 and every odd pattern from bar 76 on.
#include "content/music/score.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace score {

// Interpolates the curve at a bar position from points sorted by bar. An empty curve gives 0, and
// before the first or after the last point the end value is held. Otherwise it finds the first
// point at or beyond `bar` and blends from the point before it, linearly or, for exponential
// curves, geometrically. Example: the arp cutoff in automate() has (4, 0.35) and (17.5, 3.0), so
// at bar 10.75 x is 0.5 and the result is 0.35 * sqrt(3.0 / 0.35), about 1.02, where a linear
// blend would give 1.675.
float Curve::at(double bar) const {
  if (points.empty()) return 0.0f;
  if (bar <= points.front().first) return points.front().second;
  if (bar >= points.back().first) return points.back().second;
  for (size_t i = 1; i < points.size(); i++) {
    if (bar > points[i].first) continue;
    const auto& a = points[i - 1];
    const auto& b = points[i];
    // Two points at the same bar would give a zero span; x is then set to 1, so no division by
    // zero happens.
    double x = b.first > a.first ? (bar - a.first) / (b.first - a.first) : 1.0;
    // The geometric form divides by the earlier value and raises the ratio to a power, so both
    // ends of an exponential segment must be nonzero and have the same sign. The exponential
    // curves in automate() use only positive values.
    if (exponential)
      return float(a.second * std::pow(double(b.second) / a.second, x));
    return float(a.second + (b.second - a.second) * x);
  }
  return points.back().second;
}

namespace {

using synth::Kind;

// Number of bars in the piece; it sizes the harmony and bounds chord_at().
constexpr int song_bars = 134;

// Points at the Song that compose() is filling, only for the length of that call. Every helper
// below writes through it, so none of them may be called outside compose().
Song* song = nullptr;

// ---- 1. building blocks -------------------------------------------------------------------

void add(Channel c, double beat, double length, float pitch, float velocity, Kind kind = Kind::tone) {
  // Appends without sorting. Sections add notes in any order, and each note carries its own start
  // beat.
  song->notes[c].push_back(Note{beat, length, pitch, velocity, kind});
}

// Converts bars to beats with the track's beats per bar. chords(), roots() and arpeggio() work
// with four beats a bar directly, so they match this only while that constant is 4.
double bar_start(double bar) { return bar * track::beats_per_bar; }

// A chord is a root pitch class plus semitone offsets above it. bassline() reads intervals[1] as
// the third, so each chord needs at least two intervals.
struct Chord {
  int root = 9;  // pitch class, 0 = C
  std::vector<int> intervals;
};

// Parses names such as "Am", "F#m7" or "Bb": a capital A to G, an optional sharp or flat, then one
// of the listed qualities. Example: "F#m7" gives root 5 + 1 = 6 and intervals {0, 3, 7, 10}. Any
// other quality aborts the program, so a misspelt chord in the harmony stops compose().
Chord chord(const std::string& name) {
  static const int letter_pc[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  Chord c;
  size_t i = 0;
  // Looks up the root by the letter's offset from 'A', so the name must start with a capital A to
  // G.
  c.root = letter_pc[name[i++] - 'A'];
  if (i < name.size() && name[i] == '#') c.root = (c.root + 1) % 12, i++;
  // A flat wraps downwards by adding 11, so "Cb" gives 11. The sharp and flat checks run one after
  // the other, so both can apply to one name.
  if (i < name.size() && name[i] == 'b') c.root = (c.root + 11) % 12, i++;
  std::string q = name.substr(i);
  // An empty quality is the major triad. The 14 in m9 lies above the octave, and voicing() folds
  // it back by pitch class.
  if (q == "") c.intervals = {0, 4, 7};
  else if (q == "m") c.intervals = {0, 3, 7};
  else if (q == "m7") c.intervals = {0, 3, 7, 10};
  else if (q == "m9") c.intervals = {0, 3, 7, 10, 14};
  else if (q == "maj7") c.intervals = {0, 4, 7, 11};
  else if (q == "7") c.intervals = {0, 4, 7, 10};
  else if (q == "6") c.intervals = {0, 4, 7, 9};
  else if (q == "sus4") c.intervals = {0, 5, 7};
  else std::abort();
  return c;
}

// The chord's tones placed as close as possible to `center`, ascending.
std::vector<int> voicing(const Chord& c, int center) {
  // Each tone is moved by its pitch class into the twelve-note window from center - 6 to center +
  // 5. The result is then sorted and repeated pitches are removed, so indices follow pitch, not
  // chord degree. Example: Am at center 64 has the window 58..69, giving A 69, C 60 and E 64,
  // returned as {60, 64, 69}.
  std::vector<int> v;
  for (int iv : c.intervals) {
    int pc = (c.root + iv) % 12;
    // The double modulo keeps the offset in 0..11 even when pc lies below the window start,
    // because % on a negative int gives a negative result.
    int n = center - 6 + ((pc - (center - 6)) % 12 + 12) % 12;
    v.push_back(n);
  }
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}

// The chord's root in the octave starting at `low`.
int root_in(const Chord& c, int low) { return low + ((c.root - low) % 12 + 12) % 12; }

// "A4", "C#5", "Bb3" to a MIDI note number.
int note_number(const std::string& s) {
  static const int letter_pc[7] = {9, 11, 0, 2, 4, 5, 7};
  int pc = letter_pc[s[0] - 'A'];
  size_t i = 1;
  if (s[i] == '#') pc++, i++;
  else if (s[i] == 'b') pc--, i++;
  // atoi reads the octave that follows the letter and accidental. The string needs at least two
  // characters, because s[1] is always read.
  int octave = std::atoi(s.c_str() + i);
  // Uses MIDI numbering with octave -1 starting at 0: "A4" is 12 * 5 + 9 = 69, "C#5" is 72 + 1 =
  // 73, and "Bb3" is 48 + 10 = 58. A flat on C gives pc -1, which is the B just below.
  return 12 * (octave + 1) + pc;
}

// Velocity factor for one grid character. Any character not listed, such as '.', is a rest.
float step_velocity(char ch) {
  switch (ch) {
    case 'X': return 1.0f;
    case 'x': return 0.75f;
    case 'o': return 0.5f;
    case '-': return 0.3f;
    default: return 0.0f;
  }
}

// Sixteenth-note grid: `steps` (16 per bar, any number of bars) repeats over bars [from, to).
// The velocity may ramp from vel to vel_end across the range.
void grid(Channel c, Kind kind, int from, int to, const char* steps, float vel, float vel_end = -1,
          float pitch = 60, double length = 0.25) {
  // A negative vel_end means "no ramp", so a ramp can never be asked to end below zero.
  if (vel_end < 0) vel_end = vel;
  const int n = int(std::strlen(steps));
  // Sixteen steps per bar. Because the pattern is indexed by s % n, a 16-character pattern repeats
  // each bar and a 32-character one spans two bars.
  const int total = (to - from) * 16;
  for (int s = 0; s < total; s++) {
    float v = step_velocity(steps[s % n]);
    if (v == 0) continue;
    // The ramp runs over step positions, rests included, from 0 at the first step to 1 at the
    // last; the total > 1 test avoids dividing by zero. Example: grid over bars 17-18 with
    // "x.x.x.x.xxxxxxxx", 0.45 and 1.0 plays its first 'x' at 0.75 * 0.45 = 0.34 and its last at
    // 0.75.
    float ramp = total > 1 ? float(s) / float(total - 1) : 0.0f;
    // Each step starts a quarter beat after the previous one, counted from the range's first bar.
    // Pitch defaults to 60 and length to one sixteenth.
    add(c, bar_start(from) + s * 0.25, length, pitch, v * (vel + (vel_end - vel) * ramp), kind);
  }
}

// ---- 3. the harmony (defined below, used by the parts) ----------------------------------

std::vector<std::string> harmony;

// Returns the chord for a bar, parsed afresh on each call. The bar is clamped to 0..133, so
// lookups before or past the piece get the first or last bar's chord. It needs set_harmony() to
// have run first.
Chord chord_at(int bar) { return chord(harmony[std::min(std::max(bar, 0), song_bars - 1)]); }

// Bass line on sixteenths over the harmony: r root, o octave up, f fifth, t third, - hold, . rest.
void bassline(Channel c, int from, int to, const char* steps, float vel, int low = 36) {
  const int n = int(std::strlen(steps));
  const int total = (to - from) * 16;
  for (int s = 0; s < total; s++) {
    char ch = steps[s % n];
    // '.' is silence and '-' only lengthens the note before it, so a '-' that follows a '.' is
    // silent as well.
    if (ch == '.' || ch == '-') continue;
    int bar = from + s / 16;
    // The chord is taken at the note's start bar, so a note held across a bar line keeps the pitch
    // of that bar. With the default low of 36, root_in puts Am's root at 45.
    Chord k = chord_at(bar);
    int root = root_in(k, low);
    int third = root + k.intervals[1];
    // 'o' is the octave, 'f' the fifth (+7) and 't' the chord's second interval, which is the
    // fourth for sus4. Any other letter plays the root.
    int pitch = ch == 'o' ? root + 12 : ch == 'f' ? root + 7 : ch == 't' ? third : root;
    // The loop below counts the '-' steps that follow, up to the end of the range. Example:
    // "r-------r---f---" holds the root for 8 steps, sounding 8 * 0.25 * 0.92 = 1.84 beats, then
    // plays the fifth at step 12 for 0.92 beats.
    int len = 1;
    while (s + len < total && steps[(s + len) % n] == '-') len++;
    add(c, bar_start(from) + s * 0.25, len * 0.25 * 0.92, float(pitch), vel);
  }
}

// One note per chord tone, held for as long as the chord lasts within [from, to).
void chords(Channel c, int from, int to, int center, float vel, bool root_below = false, double gap = 0.1) {
  int bar = from;
  while (bar < to) {
    // Bars with identical names form one run, so "Am", "Am" at bars 132-133 becomes one two-bar
    // chord. A run stops at `to` even if the same chord continues past it.
    int end = bar + 1;
    while (end < to && harmony[end] == harmony[bar]) end++;
    Chord k = chord_at(bar);
    // The run length in beats minus the gap, which leaves a short silence before the next chord
    // starts. Example: Fmaj7 held for two bars with a gap of 0.1 lasts 7.9 beats.
    double len = (end - bar) * 4.0 - gap;
    for (int p : voicing(k, center)) add(c, bar_start(bar), len, float(p), vel);
    // root_below adds the root in the octave starting 24 semitones below center, at four fifths of
    // the velocity.
    if (root_below) add(c, bar_start(bar), len, float(root_in(k, center - 24)), vel * 0.8f);
    bar = end;
  }
}

// Sustained roots, one per run of the same chord.
void roots(Channel c, int from, int to, int low, float vel) {
  int bar = from;
  while (bar < to) {
    int end = bar + 1;
    while (end < to && harmony[end] == harmony[bar]) end++;
    // Uses the same run grouping as chords(), with a 0.05-beat gap. With low 28, roots fall
    // between 28 and 39: 33 for Am and 29 for F.
    add(c, bar_start(bar), (end - bar) * 4.0 - 0.05, float(root_in(chord_at(bar), low)), vel);
    bar = end;
  }
}

// Arpeggio over the harmony: each character of `order` is an index into the chord tones voiced
// near `center` and repeated an octave up (0-9), or '.' for a rest; one character per `step` beats.
void arpeggio(Channel c, int from, int to, const char* order, int center, float vel,
              float vel_end = -1, double step = 0.25, double gate = 0.8) {
  if (vel_end < 0) vel_end = vel;
  const int n = int(std::strlen(order));
  // Number of steps over the range, rounded: 16 per bar with step 0.25, 8 per bar with step 0.5.
  const int total = int((to - from) * 4 / step + 0.5);
  for (int s = 0; s < total; s++) {
    char ch = order[s % n];
    // Any character that is not a digit is a rest, not only '.'.
    if (!std::isdigit(static_cast<unsigned char>(ch))) continue;
    double beat = bar_start(from) + s * step;
    // The chord follows the beat (a bar being four beats), so the arpeggio changes chord inside
    // its range whenever the harmony does.
    std::vector<int> tones = voicing(chord_at(int(beat / 4)), center);
    const size_t base = tones.size();
    // Doubles the voicing an octave up; a digit past the doubled list wraps by modulo. Example: Am
    // at center 69 gives {64, 69, 72, 76, 81, 84}, so "01203" plays 64, 69, 72, 64, 76, and digit
    // 7 wraps to index 1, which is 69.
    for (size_t i = 0; i < base; i++) tones.push_back(tones[i] + 12);
    int idx = ch - '0';
    int pitch = tones[idx % tones.size()];
    float ramp = total > 1 ? float(s) / float(total - 1) : 0.0f;
    // Each note sounds for step * gate beats, and its velocity ramps with the step's position.
    add(c, beat, step * gate, float(pitch), vel + (vel_end - vel) * ramp);
  }
}

// A melody: tokens "A4:4" (note and length in sixteenths) or "r:4" (rest), from `beat` on.
// `stretch` scales the lengths (2 plays it at half speed), `shift` transposes.
double melody(Channel c, double beat, const char* text, float vel, double stretch = 1, int shift = 0,
              double gate = 0.96) {
  // Spaces and '|' only separate tokens. Bar marks are not checked against the lengths, so a
  // miscounted bar shifts everything after it.
  const char* p = text;
  while (*p) {
    while (*p == ' ' || *p == '|') p++;
    if (!*p) break;
    // Each token must contain a colon; the note name is the text before it.
    const char* colon = std::strchr(p, ':');
    std::string name(p, colon);
    int sixteenths = std::atoi(colon + 1);
    p = colon + 1;
    while (std::isdigit(static_cast<unsigned char>(*p))) p++;
    // Example: with stretch 2, "A4:4" lasts 4 * 0.25 * 2 = 2 beats and sounds for 1.92 beats with
    // the default gate.
    double len = sixteenths * 0.25 * stretch;
    // A rest only advances the beat. shift transposes in semitones, so 12 is one octave up.
    if (name != "r") add(c, beat, len * gate, float(note_number(name) + shift), vel);
    beat += len;
  }
  // Returns the beat after the last token, so a later melody can start where this one ended.
  return beat;
}

// A hit on a flash: the low impact and a crash, with a kick of its own where no beat plays.
void hit(int bar, float strength, bool kick = false) {
  double b = bar_start(bar);
  // The impact sits at note 33, and the crash plays at nine tenths of the strength.
  add(ch_impact, b, 1, 33, strength, Kind::impact);
  add(ch_crash, b, 1, 60, 0.9f * strength, Kind::crash);
  // The kick is for flashes where no kick grid plays, as at bars 58 and 124.
  if (kick) add(ch_kick, b, 0.5, 60, 1.0f, Kind::kick);
}

// A riser over [from, to) bars, ending exactly at the downbeat of `to`.
void rise(double from, double to, float vel) {
  // The length is the beat span between the two bars, so fractional bars work: rise(25.5, 26)
  // lasts half a bar.
  add(ch_riser, bar_start(from), bar_start(to) - bar_start(from), 45, vel, Kind::riser);
}

// ---- 2. the instruments -------------------------------------------------------------------

void setup_channels() {
  // Channels are reached by index into song->channels. Each block below starts from a default
  // Patch, so any field it does not set keeps the Patch default.
  auto& ch = song->channels;
  using synth::Filter;
  using synth::Patch;

  ch[ch_kick].name = "kick";
  ch[ch_kick].gain_db = 2.5f;
  ch[ch_kick].reverb = 0.02f;

  ch[ch_snare].name = "snare";
  ch[ch_snare].gain_db = -3.0f;
  ch[ch_snare].reverb = 0.22f;
  ch[ch_snare].delay = 0.04f;

  ch[ch_hats].name = "hats";
  ch[ch_hats].gain_db = -13.0f;
  ch[ch_hats].reverb = 0.07f;
  ch[ch_hats].delay = 0.03f;

  ch[ch_perc].name = "toms";
  ch[ch_perc].gain_db = -9.0f;
  ch[ch_perc].reverb = 0.2f;

  ch[ch_crash].name = "crash";
  ch[ch_crash].gain_db = -14.0f;
  ch[ch_crash].reverb = 0.2f;

  ch[ch_impact].name = "impact";
  ch[ch_impact].gain_db = -15.0f;
  ch[ch_impact].reverb = 0.35f;

  ch[ch_riser].name = "riser";
  ch[ch_riser].gain_db = -15.0f;
  ch[ch_riser].reverb = 0.3f;
  ch[ch_riser].delay = 0.08f;

  {
    Patch p;
    p.saw = 0.8f;
    p.pulse = 0.25f;
    p.width = 0.3f;
    p.unison = 2;
    p.detune = 6;
    p.spread = 0.15f;
    p.filter = Filter::lowpass;
    p.steep = true;
    p.cutoff = 260;
    p.keytrack = 0.6f;
    p.resonance = 0.9f;
    p.env_amount = 2.4f;
    p.fdecay = 0.13f;
    p.attack = 0.002f;
    p.decay = 0.22f;
    p.sustain = 0.6f;
    p.release = 0.04f;
    p.drive = 0.7f;
    p.attack = 0.004f;
    ch[ch_bass].name = "bass";
    ch[ch_bass].patch = p;
    ch[ch_bass].gain_db = -8.0f;
    ch[ch_bass].pump = 0.9f;
  }
  {
    Patch p;
    p.saw = 0;
    p.sine = 1.0f;
    p.cutoff = 300;
    p.attack = 0.04f;
    p.decay = 1.0f;
    p.sustain = 1.0f;
    p.release = 0.5f;
    ch[ch_sub].name = "sub";
    ch[ch_sub].patch = p;
    ch[ch_sub].gain_db = -14.0f;
    ch[ch_sub].pump = 0.85f;
  }
  {
    Patch p;
    p.saw = 1.0f;
    p.filter = Filter::lowpass;
    p.steep = true;
    p.cutoff = 420;
    p.keytrack = 0.4f;
    p.resonance = 4.5f;
    p.env_amount = 2.8f;
    p.fdecay = 0.16f;
    p.attack = 0.002f;
    p.decay = 0.3f;
    p.sustain = 0.7f;
    p.release = 0.05f;
    p.drive = 2.5f;
    p.glide = 0.045f;
    ch[ch_acid].name = "acid";
    ch[ch_acid].patch = p;
    ch[ch_acid].gain_db = -12.5f;
    // Only acid and lead are set to mono, and only their patches set a glide time.
    ch[ch_acid].mono = true;
    ch[ch_acid].delay = 0.14f;
    ch[ch_acid].reverb = 0.06f;
    ch[ch_acid].pump = 0.35f;
  }
  {
    Patch p;
    p.saw = 1.0f;
    p.unison = 7;
    p.detune = 17;
    p.spread = 0.9f;
    p.filter = Filter::lowpass;
    p.cutoff = 2000;
    p.resonance = 0.8f;
    p.attack = 0.5f;
    p.decay = 1.0f;
    p.sustain = 0.85f;
    p.release = 1.2f;
    ch[ch_pad].name = "pad";
    ch[ch_pad].patch = p;
    ch[ch_pad].gain_db = -19.0f;
    ch[ch_pad].pump = 0.55f;
    ch[ch_pad].reverb = 0.25f;
    ch[ch_pad].delay = 0.04f;
  }
  {
    Patch p;
    p.saw = 0.4f;
    p.pulse = 0.6f;
    p.width = 0.3f;
    p.unison = 4;
    p.detune = 9;
    p.spread = 0.75f;
    p.sine = 0.35f;
    p.cutoff = 1100;
    p.resonance = 0.7f;
    p.attack = 1.4f;
    p.decay = 2.0f;
    p.sustain = 0.9f;
    p.release = 2.2f;
    p.vib_rate = 0.3f;
    p.vib_depth = 6;
    p.vib_delay = 0;
    ch[ch_warm].name = "warm";
    ch[ch_warm].patch = p;
    ch[ch_warm].gain_db = -16.0f;
    ch[ch_warm].pump = 0.15f;
    ch[ch_warm].reverb = 0.3f;
  }
  {
    Patch p;
    p.saw = 0.6f;
    p.pulse = 0.55f;
    p.width = 0.25f;
    p.unison = 2;
    p.detune = 7;
    p.spread = 0.5f;
    p.filter = Filter::lowpass;
    p.steep = true;
    p.cutoff = 700;
    p.keytrack = 0.5f;
    p.resonance = 1.3f;
    p.env_amount = 2.6f;
    p.fdecay = 0.16f;
    p.attack = 0.001f;
    p.decay = 0.24f;
    p.sustain = 0.0f;
    p.release = 0.12f;
    ch[ch_arp].name = "arp";
    ch[ch_arp].patch = p;
    ch[ch_arp].gain_db = -16.0f;
    ch[ch_arp].pump = 0.3f;
    ch[ch_arp].delay = 0.32f;
    ch[ch_arp].reverb = 0.18f;
  }
  {
    Patch p;
    p.saw = 1.0f;
    p.pulse = 0.3f;
    p.width = 0.4f;
    p.unison = 3;
    p.detune = 11;
    p.spread = 0.35f;
    p.sine = 0.25f;
    p.filter = Filter::lowpass;
    p.cutoff = 2400;
    p.keytrack = 0.3f;
    p.resonance = 0.9f;
    p.env_amount = 1.2f;
    p.fdecay = 0.5f;
    p.fsustain = 0.4f;
    p.attack = 0.008f;
    p.decay = 0.5f;
    p.sustain = 0.8f;
    p.release = 0.25f;
    p.vib_rate = 5.2f;
    p.vib_depth = 18;
    p.vib_delay = 0.25f;
    p.glide = 0.05f;
    ch[ch_lead].name = "lead";
    ch[ch_lead].patch = p;
    ch[ch_lead].gain_db = -14.0f;
    ch[ch_lead].mono = true;
    ch[ch_lead].delay = 0.26f;
    ch[ch_lead].reverb = 0.28f;
    ch[ch_lead].pump = 0.12f;
  }
  {
    Patch p;
    p.saw = 0;
    p.sine = 1.0f;
    p.fm_ratio = 3.0f;
    p.fm_index = 1.4f;
    p.fm_decay = 0.5f;
    p.cutoff = 9000;
    p.attack = 0.002f;
    p.decay = 1.8f;
    p.sustain = 0.0f;
    p.release = 1.2f;
    ch[ch_bell].name = "bell";
    ch[ch_bell].patch = p;
    ch[ch_bell].gain_db = -15.0f;
    ch[ch_bell].delay = 0.3f;
    ch[ch_bell].reverb = 0.32f;
  }
  {
    Patch p;
    p.saw = 1.0f;
    p.unison = 3;
    p.detune = 14;
    p.spread = 0.6f;
    p.filter = Filter::lowpass;
    p.steep = true;
    p.cutoff = 900;
    p.resonance = 1.1f;
    p.env_amount = 2.2f;
    p.fdecay = 0.12f;
    p.attack = 0.002f;
    p.decay = 0.2f;
    p.sustain = 0.0f;
    p.release = 0.1f;
    ch[ch_stab].name = "stab";
    ch[ch_stab].patch = p;
    ch[ch_stab].gain_db = -14.5f;
    ch[ch_stab].pump = 0.3f;
    ch[ch_stab].delay = 0.2f;
    ch[ch_stab].reverb = 0.25f;
  }
  {
    Patch p;
    p.saw = 0;
    p.noise = 1.0f;
    p.filter = Filter::bandpass;
    p.cutoff = 700;
    p.resonance = 2.5f;
    p.attack = 3.0f;
    p.decay = 1.0f;
    p.sustain = 1.0f;
    p.release = 3.0f;
    ch[ch_atmos].name = "atmos";
    ch[ch_atmos].patch = p;
    ch[ch_atmos].gain_db = -22.0f;
    ch[ch_atmos].reverb = 0.5f;
  }
}

// ---- 3. the harmony -----------------------------------------------------------------------

void set_harmony() {
  // Sizes the harmony to 134 bars. The puts below cover bars 0 to 133 with no gap, so every bar is
  // overwritten, and the "Am" fill only shows if a put is removed.
  harmony.assign(song_bars, "Am");
  // Writes chords from `from` onwards: each name for `each` bars, and the whole list `times`
  // times. There is no bounds check, so a put must end by bar 134. Example: put(0, four names, 2,
  // 2) writes 4 * 2 * 2 = 16 bars, 0 to 15.
  auto put = [](int from, std::initializer_list<const char*> names, int each = 1, int times = 1) {
    int bar = from;
    for (int t = 0; t < times; t++)
      for (const char* n : names)
        for (int e = 0; e < each; e++) harmony[bar++] = n;
  };
  put(0, {"Am", "F", "C", "G"}, 2, 2);                   // opening, two bars a chord
  put(16, {"F", "G"});
  put(18, {"Am", "Em", "F", "G"}, 1, 4);                 // the beat and the groove
  put(34, {"Dm", "F", "Am", "G", "Dm", "F", "G", "E"});  // variation, E leading into the drop
  put(42, {"Am", "F", "C", "G"}, 1, 4);                  // the drop: the theme's progression
  // Two equal names in a row, here after a G, merge into one two-bar run in chords() and roots().
  put(58, {"Am", "Am"});                                 // the break
  put(60, {"Fmaj7", "G", "Em7", "Am9"}, 2);              // sunset
  put(68, {"Fmaj7", "G", "Em7"}, 2);
  put(74, {"Am", "E"});
  put(76, {"Am", "Am", "Dm", "E", "Am", "Am", "F", "E"}); // the dark half
  put(84, {"Am", "G", "F", "E"}, 1, 4);                  // the tunnel
  put(100, {"Am", "F", "C", "G"}, 1, 2);                 // the theme again
  // Three rounds of four bars cover 108 to 119. put(120, ...) then ends on E at bar 123, the chord
  // of the turn.
  put(108, {"F", "C", "G", "Am"}, 1, 3);                 // the lake
  put(120, {"F", "C", "G", "E"});                        // ... and the turn at 123
  put(124, {"Am", "F", "C", "G"}, 2);                    // outro
  put(132, {"Am", "Am"});
}

// The theme's first four bars, over Am F C G: the call.
const char* const theme_call =
    "A4:4 C5:2 E5:4 D5:2 C5:2 B4:2 | C5:6 A4:2 C5:2 F5:4 E5:2 | E5:4 G5:2 E5:2 D5:2 C5:2 D5:2 E5:2 |"
    "D5:6 B4:2 G4:4 B4:2 D5:2";

// The theme, eight bars over Am F C G Am F C G: the call and its answer.
const char* const theme =
    "A4:4 C5:2 E5:4 D5:2 C5:2 B4:2 | C5:6 A4:2 C5:2 F5:4 E5:2 | E5:4 G5:2 E5:2 D5:2 C5:2 D5:2 E5:2 |"
    "D5:6 B4:2 G4:4 B4:2 D5:2 | A4:4 C5:2 E5:4 A5:2 G5:2 E5:2 | F5:6 E5:2 D5:2 C5:4 A4:2 |"
    "G4:2 C5:2 E5:2 G5:6 E5:2 G5:2 | D5:4 B4:4 D5:2 E5:6";

// ---- 4. the sections ----------------------------------------------------------------------

void opening() {  // bars 0-18
  // A soft impact on the very first beat, without the crash that hit() would add.
  add(ch_impact, 0, 1, 33, 0.55f, Kind::impact);
  // Lasts 70 beats, ending two beats before bar 18.
  add(ch_atmos, 0, 18 * 4 - 2, 57, 0.9f);
  chords(ch_warm, 0, 18, 62, 0.75f, true, 0.3);
  chords(ch_pad, 8, 18, 64, 0.6f);
  arpeggio(ch_arp, 4, 18, "0120312031203120", 69, 0.45f, 0.85f);
  // theme_call is four bars of 16 sixteenths each. Stretched by 2 it covers bars 8 to 16 and ends
  // where the rise starts.
  melody(ch_bell, bar_start(8), theme_call, 0.55f, 2.0);  // the theme's call at half speed: the title
  roots(ch_sub, 8, 18, 28, 0.8f);
  // The shaker velocity ramps from 0.35 to 0.7 over bars 12-18.
  grid(ch_hats, Kind::shaker, 12, 18, "o-x-o-x-o-x-o-x-", 0.35f, 0.7f);
  grid(ch_hats, Kind::hat_closed, 16, 18, "..o...o...o...x.", 0.6f, 0.9f);
  // One bar of quarter-note snares, then a bar of eighths turning into sixteenths, both ramping up
  // into bar 18.
  grid(ch_snare, Kind::snare, 16, 17, "x...x...x...x...", 0.25f, 0.45f);
  grid(ch_snare, Kind::snare, 17, 18, "x.x.x.x.xxxxxxxx", 0.45f, 1.0f);
  rise(16, 18, 0.9f);
}

// From the first flash the kick plays on every beat and the hats on the offbeats; the clap waits
// until bar 22.
void beat_enters() {  // bars 18-26
  hit(18, 1.0f);
  grid(ch_kick, Kind::kick, 18, 26, "X...X...X...X...", 1.0f);
  grid(ch_hats, Kind::hat_closed, 18, 26, "..x...x...x...x.", 0.9f);
  grid(ch_hats, Kind::shaker, 18, 26, "-.o.-.o.-.o.-.o.", 0.5f);
  grid(ch_snare, Kind::clap, 22, 25, "....x.......x...", 0.6f);
  grid(ch_snare, Kind::clap, 25, 26, "....x.......x.xX", 0.8f);
  bassline(ch_bass, 18, 26, "..r...r...r...r.", 0.9f);
  roots(ch_sub, 18, 26, 28, 0.8f);
  chords(ch_pad, 18, 26, 64, 0.7f);
  chords(ch_warm, 18, 22, 62, 0.5f);
  arpeggio(ch_arp, 18, 26, "0120312031203120", 69, 0.85f);
  // A half-bar riser into the hit at 26.
  rise(25.5, 26, 0.4f);
}

void full_groove() {  // bars 26-34
  hit(26, 1.0f);
  grid(ch_kick, Kind::kick, 26, 34, "X...X...X...X...", 1.0f);
  grid(ch_snare, Kind::clap, 26, 33, "....X.......X...", 0.9f);
  grid(ch_snare, Kind::clap, 33, 34, "....X.......X.xX", 0.9f);
  grid(ch_hats, Kind::hat_open, 26, 34, "..x...x...x...x.", 0.7f);
  grid(ch_hats, Kind::hat_closed, 26, 34, "-.-x-.-x-.-x-.-x", 0.8f);
  grid(ch_hats, Kind::shaker, 26, 34, "-o-o-o-o-o-o-o-o", 0.5f);
  bassline(ch_bass, 26, 34, ".rrr.rrr.rrr.rro", 0.95f);
  roots(ch_sub, 26, 34, 28, 0.8f);
  chords(ch_pad, 26, 34, 64, 0.8f);
  arpeggio(ch_arp, 26, 34, "0123432102343210", 69, 0.9f);
  const char* motif = "A4:4 C5:2 E5:4 D5:2 C5:2 B4:2";
  // The motif is the theme's first bar, one bar long, played an octave up (shift 12) at bars 26
  // and 30.
  melody(ch_bell, bar_start(26), motif, 0.6f, 1.0, 12);
  melody(ch_bell, bar_start(30), motif, 0.6f, 1.0, 12);
  rise(33, 34, 0.5f);
}

// Kick, clap and open hats stop at bar 40. The bass then holds one root per bar, "r" plus 15
// holds, sounding 3.68 beats each, under the two-bar rise and snare build.
void variation() {  // bars 34-42
  hit(34, 1.0f);
  grid(ch_kick, Kind::kick, 34, 40, "X...X...X...X...", 1.0f);
  grid(ch_snare, Kind::clap, 34, 40, "....X.......X...", 0.9f);
  grid(ch_hats, Kind::hat_open, 34, 40, "..x...x...x...x.", 0.7f);
  grid(ch_hats, Kind::hat_closed, 34, 42, "x-o-x-o-x-o-x-o-", 0.7f, 1.0f);
  grid(ch_hats, Kind::shaker, 34, 40, "-o-o-o-o-o-o-o-o", 0.5f);
  bassline(ch_bass, 34, 40, "r.ro.rr.r.ro.r.r", 0.85f);
  bassline(ch_bass, 40, 42, "r---------------", 0.7f);
  roots(ch_sub, 34, 42, 28, 0.8f);
  chords(ch_pad, 34, 42, 65, 0.85f);
  chords(ch_warm, 38, 42, 62, 0.6f);
  // Digits up to 7 reach into the upper octave of the doubled voicing. For triads, 6 and 7 wrap to
  // indices 0 and 1.
  arpeggio(ch_arp, 34, 42, "0415263704152637", 62, 0.8f, 1.0f);
  melody(ch_lead, bar_start(36), "A4:4 C5:2 E5:4 D5:2 C5:2 B4:2 | D5:6 B4:2 G4:4 B4:2 D5:2", 0.7f);
  grid(ch_snare, Kind::snare, 40, 41, "x...x...x...x...", 0.35f, 0.6f);
  grid(ch_snare, Kind::snare, 41, 42, "x.x.x.x.xxxxxxxx", 0.6f, 1.0f);
  // Two tom lines, at notes 50 and 43, alternate on the last sixteenths of bar 41.
  grid(ch_perc, Kind::tom, 41, 42, "............x.x.", 0.8f, 0.9f, 50);
  grid(ch_perc, Kind::tom, 41, 42, ".............x.x", 0.85f, 0.95f, 43);
  rise(40, 42, 1.0f);
}

// The eight-bar theme (128 sixteenths) plays twice, 42-50 and 50-58. The second pass is louder and
// doubled on the bell an octave up.
void drop() {  // bars 42-58
  hit(42, 1.0f);
  hit(50, 1.0f);
  grid(ch_kick, Kind::kick, 42, 58, "X...X...X...X...", 1.0f);
  grid(ch_snare, Kind::clap, 42, 49, "....X.......X...", 1.0f);
  grid(ch_snare, Kind::clap, 49, 50, "....X.......X.xX", 1.0f);
  grid(ch_snare, Kind::clap, 50, 57, "....X.......X...", 1.0f);
  grid(ch_snare, Kind::snare, 57, 58, "....X.......XxXX", 0.9f);
  grid(ch_hats, Kind::hat_open, 42, 58, "..X...X...X...X.", 0.75f);
  grid(ch_hats, Kind::hat_closed, 42, 58, "x-o-x-o-x-o-x-o-", 0.8f);
  grid(ch_hats, Kind::shaker, 50, 58, "-o-o-o-o-o-o-o-o", 0.6f);
  bassline(ch_bass, 42, 58, ".rrr.rrr.rrr.ror", 1.0f);
  roots(ch_sub, 42, 58, 28, 0.85f);
  chords(ch_pad, 42, 58, 66, 0.9f);
  arpeggio(ch_arp, 42, 58, "0123432102343210", 72, 0.8f);
  melody(ch_lead, bar_start(42), theme, 0.85f);
  melody(ch_lead, bar_start(50), theme, 1.0f);
  melody(ch_bell, bar_start(50), theme, 0.45f, 1.0, 12);
}

void fade_into_break() {  // bars 58-60
  // No kick grid plays here, so the hit brings its own kick.
  hit(58, 0.7f, true);
  // The downlifter lasts 8 beats, while the pad and sub hold an A minor chord (69, 72, 76 over
  // 33).
  add(ch_riser, bar_start(58), 8, 60, 0.8f, Kind::downlifter);
  add(ch_pad, bar_start(58), 6, 69, 0.6f);
  add(ch_pad, bar_start(58), 6, 72, 0.6f);
  add(ch_pad, bar_start(58), 6, 76, 0.6f);
  add(ch_lead, bar_start(58), 3, 76, 0.6f);
  add(ch_sub, bar_start(58), 6, 33, 0.6f);
  // The rise covers the last 0.6 bar before 60.
  rise(59.4, 60, 0.25f);
}

// Half time: a kick on step 0 with a soft one on step 10, and snare and clap on step 8, the middle
// of the bar. Most grids stop at 75 to leave the last bar to the fill.
void sunset() {  // bars 60-76, half time
  add(ch_crash, bar_start(60), 1, 60, 0.5f, Kind::crash);
  grid(ch_kick, Kind::kick, 60, 75, "X.........x.....", 0.95f);
  grid(ch_snare, Kind::snare, 60, 75, "........X.......", 0.8f);
  grid(ch_snare, Kind::clap, 60, 75, "........x.......", 0.6f);
  grid(ch_hats, Kind::hat_closed, 60, 75, "x.o.x.o.x.o.x.oo", 0.65f);
  grid(ch_hats, Kind::shaker, 60, 75, "-.-.-.-.-.-.-.-o", 0.5f);
  grid(ch_hats, Kind::hat_open, 68, 75, "......o.......o.", 0.6f);
  bassline(ch_bass, 60, 75, "r-------r---f---", 0.6f);
  // The roots run to 76, through the fill bar where the grids and bass have stopped.
  roots(ch_sub, 60, 76, 28, 0.9f);
  chords(ch_warm, 60, 76, 64, 0.85f, true);
  chords(ch_pad, 60, 76, 67, 0.55f);
  // The rests between digits make this an eighth-note arpeggio on the bell.
  arpeggio(ch_bell, 60, 75, "0.1.2.3.4.3.2.1.", 76, 0.35f, 0.45f);
  // Each '|' group is 32 sixteenths, two bars long. Seven such groups plus two one-bar groups make
  // 256 sixteenths, exactly bars 60 to 76.
  melody(ch_lead, bar_start(60),
         "A4:6 C5:2 E5:8 D5:4 C5:4 E5:8 | D5:6 B4:2 G4:8 A4:4 B4:4 D5:8 |"
         "B4:6 D5:2 E5:8 G5:4 E5:4 D5:8 | C5:8 B4:8 A4:16 |"
         "A4:4 C5:4 E5:4 G5:4 A5:8 G5:4 E5:4 | D5:8 G5:4 D5:4 B4:8 D5:8 |"
         "E5:6 D5:2 B4:8 G4:4 B4:4 E5:8 | A4:8 C5:4 E5:4 | E5:16",
         0.7f);
  grid(ch_snare, Kind::snare, 75, 76, "x.x.x.x.xxxxxxxx", 0.4f, 1.0f);
  grid(ch_perc, Kind::tom, 75, 76, "............xxxx", 0.7f, 1.0f, 45);
  rise(75, 76, 1.0f);
}

void dark_half() {  // bars 76-84
  hit(76, 1.0f);
  grid(ch_kick, Kind::kick, 76, 83, "X...X...X...X...", 1.0f);
  // Bar 83 drops the last kick beat to make room for the fill.
  grid(ch_kick, Kind::kick, 83, 84, "X...X...X.......", 1.0f);
  grid(ch_snare, Kind::clap, 76, 83, "....X.......X...", 0.95f);
  grid(ch_hats, Kind::hat_closed, 76, 84, "x-o-x-o-x-o-x-o-", 0.85f);
  grid(ch_hats, Kind::hat_open, 78, 83, "..x...x...x...x.", 0.65f);
  bassline(ch_bass, 76, 83, ".rrr.rrr.rrr.rrr", 0.95f);
  roots(ch_sub, 76, 84, 28, 0.85f);
  chords(ch_pad, 76, 84, 62, 0.75f);
  arpeggio(ch_arp, 76, 84, "0102010201020102", 57, 0.75f, 0.95f);
  // The acid line reuses bassline() with its roots placed from 45 upwards, so Am's root is 45.
  bassline(ch_acid, 80, 83, "r.rof.r.o.rfr.o.", 0.7f, 45);
  grid(ch_snare, Kind::snare, 83, 84, "........xxxxXXXX", 0.5f, 1.0f);
  grid(ch_perc, Kind::tom, 83, 84, "........x.x.....", 0.8f, 0.8f, 52);
  grid(ch_perc, Kind::tom, 83, 84, "............x.x.", 0.9f, 0.9f, 45);
  rise(83, 84, 0.9f);
}

void tunnel() {  // bars 84-100, the most intense part
  hit(84, 1.0f);
  hit(92, 1.0f);
  // Each four-bar pattern ends with a varied kick bar. The last one, bar 99, takes the "X.X."
  // ending into bar 100.
  for (int b = 84; b < 100; b += 4) {
    grid(ch_kick, Kind::kick, b, b + 3, "X...X...X...X...", 1.0f);
    grid(ch_kick, Kind::kick, b + 3, b + 4, b + 4 == 100 ? "X...X...X...X.X." : "X...X...X...X..x", 1.0f);
  }
  // Clap and snare stop at 99, where the snare roll takes over.
  grid(ch_snare, Kind::clap, 84, 99, "....X.......X...", 1.0f);
  grid(ch_snare, Kind::snare, 84, 99, "....o.......o..-", 0.8f);
  grid(ch_hats, Kind::hat_closed, 84, 100, "xoxxxoxxxoxxxoxx", 0.95f);
  grid(ch_hats, Kind::hat_open, 84, 100, "..X...X...X...X.", 0.75f);
  grid(ch_hats, Kind::shaker, 84, 100, "o-o-o-o-o-o-o-o-", 0.6f);
  grid(ch_perc, Kind::tom, 84, 99, "...x..x.........", 0.45f, 0.45f, 47);
  grid(ch_perc, Kind::tom, 84, 99, "..........x..x..", 0.4f, 0.4f, 52);
  bassline(ch_bass, 84, 100, ".rrr.rrr.rrr.rro", 1.0f);
  roots(ch_sub, 84, 100, 28, 0.85f);
  bassline(ch_acid, 84, 100, "r.rof.r.o.rfr.or", 0.9f, 45);
  chords(ch_pad, 84, 100, 64, 0.8f);
  arpeggio(ch_arp, 84, 100, "0123012301230123", 69, 0.85f);
  for (int b = 84; b < 100; b++) {
    for (int s : {2, 5, 8, 12, 14}) {
      // Stabs fall on steps 2, 5, 8, 12 and 14, which are beats 0.5, 1.25, 2, 3 and 3.5 of each
      // bar, voiced near 67. They are softer in the first pattern, bars 84-87.
      for (int p : voicing(chord_at(b), 67)) add(ch_stab, bar_start(b) + s * 0.25, 0.2, float(p), b < 88 ? 0.65f : 0.8f);
    }
  }
  const char* dark =
      "A4:4 C5:2 E5:4 D5:2 C5:2 B4:2 | B4:6 G4:2 B4:2 D5:4 C5:2 | C5:6 A4:2 F4:2 A4:4 C5:2 |"
      "B4:6 G#4:2 E4:4 G#4:2 B4:2 | A4:4 C5:2 E5:4 D5:2 C5:2 B4:2 | B4:6 G4:2 B4:2 D5:4 C5:2 |"
      "C5:6 A4:2 F4:2 A4:4 C5:2 | B4:4 C5:4 D5:4 E5:4";
  // dark is eight bars long, so the lead runs from bar 92 to 100.
  melody(ch_lead, bar_start(92), dark, 0.95f);
  grid(ch_snare, Kind::snare, 99, 100, "x.x.x.x.xxxxXXXX", 0.5f, 1.0f);
  rise(99, 100, 0.9f);
}

// Kick, clap and open hats stop at 106 for a two-bar build. Meanwhile the bass holds half-bar
// roots, and the eight-bar theme fills bars 100-108.
void theme_again() {  // bars 100-108
  hit(100, 1.0f);
  grid(ch_kick, Kind::kick, 100, 106, "X...X...X...X...", 1.0f);
  grid(ch_snare, Kind::clap, 100, 106, "....X.......X...", 1.0f);
  grid(ch_hats, Kind::hat_open, 100, 106, "..X...X...X...X.", 0.75f);
  grid(ch_hats, Kind::hat_closed, 100, 108, "x-o-x-o-x-o-x-o-", 0.8f, 1.0f);
  bassline(ch_bass, 100, 106, ".rrr.rrr.rrr.ror", 1.0f);
  bassline(ch_bass, 106, 108, "r-------r-------", 0.7f);
  roots(ch_sub, 100, 108, 28, 0.85f);
  chords(ch_pad, 100, 108, 66, 0.9f);
  chords(ch_warm, 104, 108, 64, 0.6f);
  arpeggio(ch_arp, 100, 108, "0123432102343210", 72, 0.8f, 1.0f);
  melody(ch_lead, bar_start(100), theme, 1.0f);
  grid(ch_snare, Kind::snare, 106, 107, "x...x...x...x...", 0.4f, 0.6f);
  grid(ch_snare, Kind::snare, 107, 108, "x.x.x.x.xxxxxxxx", 0.6f, 1.0f);
  rise(106, 108, 1.0f);
}

void lake() {  // bars 108-123, wide and euphoric
  hit(108, 1.0f);
  hit(116, 1.0f);
  grid(ch_kick, Kind::kick, 108, 122, "X...X...X...X...", 1.0f);
  grid(ch_kick, Kind::kick, 122, 123, "X...X...X...X.X.", 1.0f);
  grid(ch_snare, Kind::clap, 108, 122, "....X.......X...", 0.95f);
  grid(ch_snare, Kind::clap, 122, 123, "....X.......XxXX", 0.95f);
  grid(ch_hats, Kind::hat_open, 108, 123, "..X...X...X...X.", 0.8f);
  grid(ch_hats, Kind::hat_closed, 108, 123, "x-o-x-o-x-o-x-o-", 0.75f);
  grid(ch_hats, Kind::shaker, 108, 123, "-o-o-o-o-o-o-o-o", 0.55f);
  bassline(ch_bass, 108, 123, ".rrr.rrr.rrr.rro", 1.0f);
  roots(ch_sub, 108, 123, 28, 0.85f);
  chords(ch_pad, 108, 123, 67, 0.95f, true);
  chords(ch_warm, 108, 123, 72, 0.6f);
  arpeggio(ch_arp, 108, 123, "0123456543210123", 72, 0.75f);
  const char* song_of_the_lake =
      "A4:4 C5:4 F5:6 E5:2 | E5:4 G5:4 E5:2 D5:2 C5:4 | D5:6 B4:2 D5:4 G5:4 | E5:12 D5:2 C5:2 |"
      "A4:4 C5:4 F5:4 A5:4 | G5:6 E5:2 C5:4 E5:4 | D5:4 G5:4 B4:2 D5:2 G5:4 | A5:8 E5:4 C5:4";
  // The second time round its last bar turns to E for the closing.
  const char* lake_turns =
      "A4:4 C5:4 F5:6 E5:2 | E5:4 G5:4 E5:2 D5:2 C5:4 | D5:6 B4:2 D5:4 G5:4 | E5:12 D5:2 C5:2 |"
      "A4:4 C5:4 F5:4 A5:4 | G5:6 E5:2 C5:4 E5:4 | D5:4 G5:4 B4:2 D5:2 G5:4 | G#4:4 B4:4 E5:8";
  melody(ch_lead, bar_start(108), song_of_the_lake, 0.9f);
  // The second melody starts at 116 and lasts eight bars, so its last bar, G#4 B4 E5, sounds
  // during bar 123 over the E of the turn.
  melody(ch_lead, bar_start(116), lake_turns, 1.0f);
  // The bell doubles that second melody an octave up, at under half the lead's velocity.
  melody(ch_bell, bar_start(116), lake_turns, 0.45f, 1.0, 12);
}

void turn() {  // bar 123
  // The pad holds E, G# and B (64, 68, 71) over a sub E at 28, for just under one bar.
  add(ch_pad, bar_start(123), 3.9, 64, 0.8f);
  add(ch_pad, bar_start(123), 3.9, 68, 0.8f);
  add(ch_pad, bar_start(123), 3.9, 71, 0.8f);
  add(ch_sub, bar_start(123), 3.9, 28, 0.8f);
  grid(ch_snare, Kind::snare, 123, 124, "x.x.x.x.xxxxXXXX", 0.4f, 1.0f);
  grid(ch_perc, Kind::tom, 123, 124, "x..x..x.x.x.x.x.", 0.6f, 0.9f, 45);
  rise(123, 124, 1.0f);
}

void outro() {  // bars 124-134
  hit(124, 0.9f, true);
  // Lasts 40 beats, covering bars 124 to 134.
  add(ch_atmos, bar_start(124), 10 * 4, 57, 0.8f);
  chords(ch_pad, 124, 134, 64, 0.7f);
  chords(ch_warm, 124, 134, 62, 0.8f, true);
  // vel_end is below vel, so the ramp falls, from 0.8 to 0.4 over bars 124-132. The shaker fades
  // the same way.
  arpeggio(ch_arp, 124, 132, "0120312031203120", 69, 0.8f, 0.4f);
  // The title call returns at half speed and fills bars 124 to 132.
  melody(ch_bell, bar_start(124), theme_call, 0.6f, 2.0);
  roots(ch_sub, 124, 132, 28, 0.7f);
  grid(ch_hats, Kind::shaker, 124, 128, "o-x-o-x-o-x-o-x-", 0.6f, 0.2f);
  add(ch_impact, bar_start(132), 1, 33, 0.3f, Kind::impact);
  // The final bells start at bar 132 and hold 8 beats, up to the end of the piece.
  add(ch_bell, bar_start(132), 8, 69, 0.5f);
  add(ch_bell, bar_start(132), 8, 76, 0.35f);
}

// Channel automation over the piece (bars).
void automate() {
  // Each curve is written as its points followed by the exponential flag: the cutoff curves are
  // exponential, the level curves linear. Pairs such as 41.9 and 42 make a near jump, with the arp
  // cutoff reaching 4.0 and then falling to 2.4 within a tenth of a bar. Before a curve's first
  // point its first value holds, so the acid cutoff stays at 0.5 until bar 80.
  auto& ch = song->channels;
  ch[ch_arp].cutoff = {{{4, 0.35f}, {17.5, 3.0f}, {18, 1.8f}, {26, 2.2f}, {34, 2.0f}, {41.9, 4.0f},
                        {42, 2.4f}, {58, 2.4f}, {76, 1.4f}, {83.9, 1.8f}, {84, 2.6f}, {99.9, 4.5f}, {100, 2.6f}, {108, 3.0f},
                        {124, 2.0f}, {133, 0.4f}},
                       true};
  ch[ch_pad].cutoff = {{{8, 0.35f}, {17.9, 1.6f}, {18, 1.0f}, {34, 1.2f}, {41.9, 3.0f}, {42, 2.0f},
                        {57.9, 2.2f}, {58, 1.6f}, {60, 0.5f}, {60.1, 0.8f}, {76, 0.8f}, {84, 0.9f},
                        {99.9, 1.8f}, {100, 2.0f}, {108, 2.6f}, {123, 3.0f}, {124, 1.4f}, {133, 0.3f}},
                       true};
  ch[ch_acid].cutoff = {{{80, 0.5f}, {84, 1.3f}, {88, 2.6f}, {90, 1.6f}, {92, 3.2f}, {96, 1.8f}, {100, 4.0f}}, true};
  ch[ch_atmos].cutoff = {{{0, 0.6f}, {6, 1.4f}, {12, 0.8f}, {18, 2.2f}, {124, 2.0f}, {128, 0.9f},
                          {134, 0.5f}},
                         true};
  ch[ch_lead].cutoff = {{{36, 0.45f}, {40, 0.6f}, {42, 1.0f}, {60, 0.45f}, {76, 1.0f}}, true};
  ch[ch_stab].cutoff = {{{84, 0.7f}, {88, 1.2f}, {92, 1.6f}, {96, 1.3f}, {100, 2.2f}}, true};
  // Linear: the warm level is 0 up to bar 76, falls to -3 by bar 108 (-1.5 at bar 92) and is back
  // at 0 by bar 124.
  ch[ch_warm].level = {{{0, 0.0f}, {60, 0.0f}, {76, 0.0f}, {108, -3.0f}, {124, 0.0f}}, false};
  ch[ch_arp].level = {{{4, -6.0f}, {16, 0.0f}, {60, 0.0f}}, false};
  ch[ch_bell].level = {{{0, 4.0f}, {18, 4.0f}, {26, 0.0f}, {120, 0.0f}, {124, 4.0f}}, false};
  ch[ch_bass].cutoff = {{{18, 0.8f}, {26, 1.0f}, {60, 0.9f}, {76, 0.8f}, {84, 1.1f}, {99, 1.6f},
                         {100, 1.0f}},
                        true};
}

}  // namespace

// Builds the song in this order: channels, then the harmony that the sections read through
// chord_at(), then the sections, then the automation and the master curve. The master curve is
// linear, and its last point lies past bar 134, so bar 133.5 comes out at -26 - 34 * 0.5 / 1.05,
// about -42.
Song compose() {
  Song s;
  song = &s;
  setup_channels();
  // Must come before the sections, because bassline(), chords(), roots(), arpeggio() and the
  // tunnel stabs all look up the harmony.
  set_harmony();
  opening();
  beat_enters();
  full_groove();
  variation();
  drop();
  fade_into_break();
  sunset();
  dark_half();
  tunnel();
  theme_again();
  lake();
  turn();
  outro();
  automate();
  // Master level: the opening under the rest and rising, the half-time sunset lifted a little to
  // sit as loud as its neighbours, the fade to silence at the end.
  s.master = {{{0, -9.0f}, {8, -7.5f}, {18, -6.5f}, {59.5, -6.5f}, {60, -5.5f}, {75, -5.5f},
               {76, -6.5f}, {126, -6.5f}, {130, -12.0f}, {132, -18.0f}, {133, -26.0f},
               {134.05, -60.0f}},
              false};
  // Cleared before s is returned, so song never refers to a Song outside compose().
  song = nullptr;
  return s;
}

}  // namespace score

// The shared effects of the synthesiser: ping-pong delay, reverb, compressor, limiter.
#include "content/music/dsp.h"

#include <algorithm>

namespace dsp {

// ---- ping-pong delay ----------------------------------------------------------------------

void PingPong::init(double seconds, float fb, float lowcut, float highcut) {
  // The delay is rounded to whole frames, and each buffer holds one extra frame. Each step reads
  // slot pos + 1 before it writes slot pos, so a frame is read back exactly `delay` steps after it
  // was written. For example, a delay of 3 gives size 4.
  delay = int(seconds * track::rate + 0.5);
  size = delay + 1;
  bl.assign(size, 0.0f);
  br.assign(size, 0.0f);
  pos = 0;
  feedback = fb;
  // The names cross over: the `low` filters are low passes set to `highcut` and the `high` filters
  // are high passes set to `lowcut`. Together they keep the recirculating echoes between the two
  // cutoffs.
  lowl.set(highcut);
  lowr.set(highcut);
  highl.set(lowcut);
  highr.set(lowcut);
}

void PingPong::run(const float* inl, const float* inr, float* outl, float* outr, int n) {
  // Each leg carries the square root of the feedback, so every echo is `feedback` times the one
  // before it on the same side and the two sides alternate evenly.
  const float leg = std::sqrt(feedback);
  for (int i = 0; i < n; i++) {
    int rd = pos + 1 == size ? 0 : pos + 1;  // the oldest frame: exactly `delay` frames ago
    float l = bl[rd], r = br[rd];
    float fl = highl.hp(lowl.lp(l));
    float fr = highr.hp(lowr.lp(r));
    // The left line takes the mono input plus the filtered right echo. The right line takes only
    // the filtered left echo. So input comes out left, then right one delay later, then left
    // again. Before filtering, feedback 0.36 gives leg 0.6 and echoes of 1, 0.6 and 0.36.
    bl[pos] = 0.5f * (inl[i] + inr[i]) + leg * fr;
    br[pos] = leg * fl;
    outl[i] = l;
    outr[i] = r;
    pos = rd;
  }
}

// ---- reverb -------------------------------------------------------------------------------

void Reverb::init(float rt60, float size, float damping_hz, float predelay) {
  static const int base[lines] = {1433, 1601, 1867, 2053, 2251, 2399, 2617, 2797};
  for (int i = 0; i < lines; i++) {
    len[i] = std::max(64, int(base[i] * size));
    line[i].assign(len[i], 0.0f);
    pos[i] = 0;
    // Each pass through a line is `len` frames long. After rt60 * rate frames, the product of the
    // gains is 10^-3, which is -60 dB.
    gain[i] = std::pow(10.0f, -3.0f * len[i] / (rt60 * track::rate));
    damp[i].set(damping_hz);
  }
  // The four diffusing allpasses keep fixed lengths and are not scaled by `size`.
  static const int apbase[4] = {142, 107, 379, 277};
  for (int i = 0; i < 4; i++) {
    aplen[i] = apbase[i];
    ap[i].assign(aplen[i], 0.0f);
    appos[i] = 0;
  }
  // The pre-delay ring is read before it is written, so the delay equals `prelen`. The minimum of
  // 1 keeps the ring non-empty when `predelay` is zero.
  prelen = std::max(1, int(predelay * track::rate));
  pre.assign(prelen, 0.0f);
  prepos = 0;
  inlow.set(9000.0f);
  inhigh.set(180.0f);
}

void Reverb::run(const float* inl, const float* inr, float* outl, float* outr, int n) {
  const float apg = 0.6f;
  for (int i = 0; i < n; i++) {
    float x = inhigh.hp(inlow.lp(0.5f * (inl[i] + inr[i])));
    float d = pre[prepos];
    pre[prepos] = x;
    if (++prepos == prelen) prepos = 0;
    for (int a = 0; a < 4; a++) {
      float b = ap[a][appos[a]];
      // This is a Schroeder allpass with coefficient `apg`. It smears the input in time without
      // changing its spectrum.
      float w = d - apg * b;
      d = b + apg * w;
      ap[a][appos[a]] = w;
      if (++appos[a] == aplen[a]) appos[a] = 0;
    }
    float o[lines];
    float s = 0;
    for (int k = 0; k < lines; k++) {
      o[k] = damp[k].lp(line[k][pos[k]]);
      s += o[k];
    }
    // Subtracting 2/N of the sum applies the Householder reflection I - (2/N)·11ᵀ. That matrix
    // loses no energy, so `gain` and `damp` alone set the decay.
    const float h = s * (2.0f / lines);
    for (int k = 0; k < lines; k++) {
      line[k][pos[k]] = (o[k] - h) * gain[k] + ((k & 2) ? -d : d);
      if (++pos[k] == len[k]) pos[k] = 0;
    }
    // Left is built only from the even lines and right only from the odd ones.
    outl[i] = 0.35f * (o[0] - o[2] + o[4] - o[6]);
    outr[i] = 0.35f * (o[1] - o[3] + o[5] - o[7]);
  }
}

// ---- compressor ---------------------------------------------------------------------------

namespace {
constexpr int comp_step = 16;  // the gain is computed every this many frames and interpolated
}

void Compressor::init(float thr_db, float rat, float attack, float release) {
  threshold_db = thr_db;
  ratio = rat;
  env = 0;
  gain_db = 0;
  // The detector smooths over 30 ms per frame. The attack and release coefficients act once per
  // `comp_step` block, so their exponent counts blocks rather than frames.
  detcoef = decay_coef(0.03f);
  attcoef = std::exp(-float(comp_step) / (attack * track::rate));
  relcoef = std::exp(-float(comp_step) / (release * track::rate));
}

void Compressor::run(float* l, float* r, int n) {
  for (int start = 0; start < n; start += comp_step) {
    int end = std::min(n, start + comp_step);
    float before = db_gain(gain_db);
    for (int i = start; i < end; i++) env = detcoef * env + (1 - detcoef) * 0.5f * (l[i] * l[i] + r[i] * r[i]);
    float level = 10.0f * std::log10(env + 1e-12f);
    float over = level - threshold_db;
    // Example: level -6 dB, threshold -12 dB and ratio 2 give over = 6 and target = -3 dB.
    float target = over > 0 ? -over * (1.0f - 1.0f / ratio) : 0.0f;
    // A target below the current gain means more reduction is needed, so the attack coefficient
    // applies.
    float c = target < gain_db ? attcoef : relcoef;
    gain_db = target + (gain_db - target) * c;
    float after = db_gain(gain_db);
    for (int i = start; i < end; i++) {
      // The gain ramps linearly across the block and reaches `after` on the block's last frame.
      // This also holds for a short final block when n is not a multiple of `comp_step`.
      float g = before + (after - before) * float(i - start + 1) / float(end - start);
      l[i] *= g;
      r[i] *= g;
    }
  }
}

// ---- limiter ------------------------------------------------------------------------------

void Limiter::init(float ceiling_linear, float release) {
  ceiling = ceiling_linear;
  relcoef = decay_coef(release);
  dl.assign(ahead, 0.0f);
  dr.assign(ahead, 0.0f);
  // Filling `ring` with ones and setting `sum` to `ahead` makes the averaged gain start at unity.
  ring.assign(ahead, 1.0f);
  sum = ahead;
  pos = 0;
  released = 1.0f;
  qval.assign(ahead + 2, 0.0f);
  qidx.assign(ahead + 2, 0);
  qhead = 0;
  qcount = 0;
  t = 0;
  least = 1.0f;
}

void Limiter::run(float* l, float* r, int n) {
  const int cap = ahead + 2;
  for (int i = 0; i < n; i++, t++) {
    float peak = std::max(std::fabs(l[i]), std::fabs(r[i]));
    float need = peak > ceiling ? ceiling / peak : 1.0f;
    // Sliding minimum of `need` over the frames t - ahead .. t.
    while (qcount > 0) {
      int back = (qhead + qcount - 1) % cap;
      // Entries not smaller than the new `need` are popped from the back. The queue then rises
      // from head to back, so the head is the window minimum.
      if (qval[back] < need) break;
      qcount--;
    }
    int slot = (qhead + qcount) % cap;
    qval[slot] = need;
    qidx[slot] = t;
    qcount++;
    // Indices older than t - ahead have left the window and are dropped from the front.
    while (qidx[qhead] < t - ahead) {
      qhead = (qhead + 1) % cap;
      qcount--;
    }
    float held = qval[qhead];
    // The gain falls at once to `held` and recovers towards 1, with 1 - released shrinking by
    // `relcoef` each frame.
    released = std::min(held, 1.0f - (1.0f - released) * relcoef);
    // The running sum swaps the oldest gain for the newest. It is kept in double to limit
    // accumulated rounding.
    sum += double(released) - double(ring[pos]);
    ring[pos] = released;
    float g = std::min(1.0f, float(sum / ahead));
    least = std::min(least, g);
    // The delay slot is read before it is overwritten, so the output is the input from `ahead`
    // frames earlier.
    float xl = dl[pos], xr = dr[pos];
    dl[pos] = l[i];
    dr[pos] = r[i];
    if (++pos == ahead) pos = 0;
    l[i] = xl * g;
    r[i] = xr * g;
  }
}

}  // namespace dsp

// What the benchmarks take from the timeline: a scene's call at a demo time with the timeline's
// own arguments, and the stretches of demo time in which the timeline calls a scene, read from
// timeline_calls and timelinebands, so that no benchmark keeps a copy of the schedule.
#pragma once
#include <algorithm>
#include <vector>

#include "demo/timeline.h"

namespace bench {

// The timeline's call of `op` at demo time t (its arguments and screen copies); false when the
// timeline makes none at t.
inline bool timelinecall(float t, Callop op, Framecall* call) {
  Framecalls frame;
  timeline_calls(t, &frame);
  for (int32_t i = 0; i < frame.count; i++)
    if (frame.calls[i].op == op) {
      *call = frame.calls[i];
      return true;
    }
  return false;
}

// How many scenes the timeline draws at demo time t.
inline int scenecount(float t) {
  Framecalls frame;
  timeline_calls(t, &frame);
  int n = 0;
  for (int32_t i = 0; i < frame.count; i++) n += frame.calls[i].op <= OP_LAKE;
  return n;
}

// Draws one call through the timeline's own runner; `keeptarget` false draws it with no screen
// copy, so that the call shows the scene's own picture.
inline void drawcall(Framecall call, bool keeptarget = true) {
  if (!keeptarget) call.tex[0] = call.tex[1] = SLOT_NONE;
  Framecalls one;
  one.count = 1;
  one.calls[0] = call;
  timeline_run(one);
}

// A stretch of demo time in one band of the timeline in which every frame calls a scene.
struct Span {
  double from, to;  // to excluded
  int32_t band;     // its place in timelinebands
};

// The stretches in which the timeline calls `op`, band by band from 0 to `end`, found on a grid of
// `perpattern` frames a pattern: each from the first frame of its band that calls op to the end
// of the last one that does.
inline std::vector<Span> timelinespans(Callop op, double end = 33.0, int perpattern = 64) {
  std::vector<Span> spans;
  for (int32_t b = 0; b < TIMELINE_BANDS; b++) {
    const double from = std::max(timelinebands[b].from, 0.0);
    const double to = b + 1 < TIMELINE_BANDS ? timelinebands[b + 1].from : end;
    double first = -1, last = -1;
    for (double t = from; t < to; t += 1.0 / perpattern) {
      Framecall call;
      if (!timelinecall(float(t), op, &call) || timeline_band(float(t)) != b) continue;
      if (first < 0) first = t;
      last = t;
    }
    if (first >= 0) spans.push_back({first, std::min(last + 1.0 / perpattern, to), b});
  }
  return spans;
}

}  // namespace bench

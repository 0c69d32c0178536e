// The studio's call list: every row is the timeline's call at that instant, with all of the
// call's numbers and none of its unused entries.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "demo/timeline.h"
#include "tools/studio/studio.h"

namespace {

// The numbers of a row's argument text.
std::vector<float> numbers(const std::string& text) {
  std::vector<float> values;
  const char* p = text.c_str();
  while (*p) {
    char* end = nullptr;
    values.push_back(std::strtof(p, &end));
    if (end == p) break;
    p = end;
    while (*p == ',' || *p == ' ') p++;
  }
  return values;
}

// An instant in every band, and the instants where a band adds or drops a call.
const float INSTANTS[] = {0.3f,  4.1f,  4.4f,  4.6f,  6.7f,  7.5f,  8.2f,  9.0f,  10.2f, 10.7f, 13.7f,
                          14.7f, 14.95f, 16.0f, 18.9f, 19.2f, 21.0f, 22.5f, 24.0f, 26.7f, 27.1f,
                          29.01f, 30.9f, 31.3f};

TEST(StudioCalls, EachRowIsTheTimelinesCall) {
  for (float t : INSTANTS) {
    SCOPED_TRACE("t = " + std::to_string(t));
    Framecalls frame;
    timeline_calls(t, &frame);
    const std::vector<Callrow> rows = studio_callrows(t);
    ASSERT_EQ(int32_t(rows.size()), frame.count);
    for (int32_t i = 0; i < frame.count; i++) {
      const Framecall& call = frame.calls[i];
      EXPECT_EQ(rows[i].op, timeline_opname(call.op));
      // Every number shown is the call's, in order; the entries after them are unused (0), so a
      // row that showed too few would hide a number the call passes.
      const std::vector<float> shown = numbers(rows[i].args);
      ASSERT_LE(shown.size(), 5u);
      for (size_t a = 0; a < 5; a++) {
        if (a < shown.size()) {
          EXPECT_EQ(shown[a], call.arg[a]) << rows[i].op << " argument " << a;
        } else {
          EXPECT_EQ(call.arg[a], 0.0f) << rows[i].op << " passes argument " << a << " unshown";
        }
      }
      std::string slots;
      for (Copyslot s : call.tex)
        if (s != SLOT_NONE) slots += std::string(slots.empty() ? "" : ", ") + (s == SLOT_SCREEN1 ? "screentex1" : "screentex2");
      EXPECT_EQ(rows[i].slots, slots);
      EXPECT_EQ(rows[i].flags.empty(), call.flags == 0);
    }
  }
}

TEST(StudioCalls, FlagsAreNamed) {
  // The overlays of the tunnel bands: alpha over the valley, destination alpha over the flight.
  const struct {
    float t;
    const char* flags;
  } cases[] = {{21.0f, "RF_ALPHA"}, {24.0f, "RF_DSTALPHA"}, {19.2f, "RF_ADD"}};
  for (const auto& c : cases) {
    bool found = false;
    for (const Callrow& row : studio_callrows(c.t))
      if (!row.flags.empty()) {
        EXPECT_EQ(row.flags, c.flags) << "t = " << c.t;
        found = true;
      }
    EXPECT_TRUE(found) << "no overlay at " << c.t;
  }
}

}  // namespace

// The interface over the picture: the timeline bar along the bottom with the transport and the
// time, the panel of the frame's calls with the frame time graph, and saving.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/core.h"
#include "demo/timeline.h"
#include "render/state.h"
#include "tools/capture/capture.h"
#include "tools/studio/studio.h"

// The view state shared by the loop, the panels and the commands: panel visibility, the marks, the
// status line, the save size and the frame times.
Studioview studioview;

namespace {

constexpr float BOTTOM_HEIGHT = 150;  // the timeline's panel, in pixels
constexpr float SIDE_WIDTH = 420;     // the call panel
constexpr float BAR_HEIGHT = 46;      // the bar of bands inside the timeline's panel
constexpr float PATTERN_MARK = 6;     // the pattern marks' length under the bar
constexpr float GRAPH_HEIGHT = 80;    // the frame time graph

// How many numbers each call's function takes: the rest of its entries are unused.
int arity(Callop op) {
  // Any op not listed falls through to 5 numbers, the largest count listed.
  switch (op) {
    case OP_TITLE: return 4;
    case OP_LOGO: return 5;
    case OP_METABALLS: return 3;
    case OP_LANDSCAPE: return 5;
    case OP_SUNSET: return 3;
    case OP_ZOOM: return 1;
    case OP_VALLEY: return 2;
    case OP_TUNNEL: return 5;
    case OP_LAKE: return 2;
    case OP_GREETINGS: return 1;
    case OP_FLASH: return 1;
    case OP_FADEBLACK: return 1;
    case OP_CROSSFADE: return 1;
    case OP_CROSSFADEFLASH: return 2;
    case OP_DISSOLVE: return 2;
    case OP_OVERLAY: return 4;
    case OP_OVERLAYFLIP: return 1;
    case OP_LEVELBARS: return 3;
    case OP_BEATFLASH: return 4;
  }
  return 5;
}

// Names a call's screen copy slot; any other slot prints "none".
const char* slotname(Copyslot slot) {
  switch (slot) {
    case SLOT_SCREEN1: return "screentex1";
    case SLOT_SCREEN2: return "screentex2";
    default: return "none";
  }
}

struct Flagname {
  int32_t bit;
  const char* name;
};
// The table's order decides the order in which flagtext prints the names.
constexpr Flagname FLAGNAMES[] = {
    {RF_NOCULL, "RF_NOCULL"},   {RF_CULLFRONT, "RF_CULLFRONT"}, {RF_NODEPTH, "RF_NODEPTH"},
    {RF_NOZWRITE, "RF_NOZWRITE"}, {RF_ADD, "RF_ADD"},         {RF_MULINV, "RF_MULINV"},
    {RF_MUL, "RF_MUL"},         {RF_ALPHA, "RF_ALPHA"},       {RF_FLAT, "RF_FLAT"},
    {RF_SCREEN, "RF_SCREEN"},   {RF_STENCILDEC, "RF_STENCILDEC"}, {RF_ADDSIGNED, "RF_ADDSIGNED"},
    {RF_DSTALPHA, "RF_DSTALPHA"}, {RF_INVDSTALPHA, "RF_INVDSTALPHA"},
};

// Each table entry whose bits are all still set is named and its bits removed; bits that no entry
// claims follow as one hex number, so every set bit shows exactly once. Zero gives an empty text,
// and the panel then shows no brackets.
std::string flagtext(int32_t flags) {
  if (flags == 0) return "";
  std::string text;
  int32_t left = flags;
  for (const Flagname& f : FLAGNAMES)
    if ((left & f.bit) == f.bit) {
      text += (text.empty() ? "" : "|") + std::string(f.name);
      left &= ~f.bit;
    }
  if (left) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%x", unsigned(left));
    text += (text.empty() ? "" : "|") + std::string(hex);
  }
  return text;
}

// A band's colour: hues around the circle, in timeline order.
ImU32 bandcolour(int band, float alpha) {
  float r, g, b;
  // The hue is the band's share of the circle, band/TIMELINE_BANDS, so neighbouring bands get
  // neighbouring hues and no two bands share one.
  ImGui::ColorConvertHSVtoRGB(float(band) / TIMELINE_BANDS, 0.55f, 0.75f, r, g, b);
  return ImGui::GetColorU32(ImVec4(r, g, b, alpha));
}

// The bar of bands: coloured and named, pattern marks under it, the In and Out marks and the
// playhead. A click seeks, a drag scrubs with the music held.
void timelinebar(int32_t now) {
  const int32_t endms = clock_endms();
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float width = std::max(ImGui::GetContentRegionAvail().x, 100.0f);
  // The button spans the bar, the pattern marks and their labels below them: 46 + 6 + 14 = 66
  // pixels high.
  ImGui::InvisibleButton("timeline", ImVec2(width, BAR_HEIGHT + PATTERN_MARK + 14));
  // The music holds from the press to the release and plays on from where the button came up:
  // a click is a seek, a drag a scrub.
  if (ImGui::IsItemActive()) {
    // The press position as a fraction of the bar, clamped so that dragging past either end stops
    // there; with a 200000 ms end, a quarter of the way gives 50000 ms.
    const float x = std::clamp((ImGui::GetIO().MousePos.x - at.x) / width, 0.0f, 1.0f);
    const int32_t ms = int32_t(std::lround(double(x) * endms));
    clock_scrub(true);
    // Seeking only when the instant changes keeps a held but still mouse from seeking every frame.
    if (ms != clock_ms()) clock_seek(ms);
  } else if (clock_scrubbing()) {
    // Once released, scrubbing ends a single time, on the first frame after the release.
    clock_scrub(false);
  }

  ImDrawList* draw = ImGui::GetWindowDrawList();
  // Maps an instant linearly onto the bar, with 0 at the left edge and clock_endms() at the right.
  auto xof = [&](int32_t ms) { return at.x + width * float(double(ms) / endms); };
  for (int b = 0; b < TIMELINE_BANDS; b++) {
    const float x0 = xof(studio_bandms(b));
    // The last band runs to the bar's right edge.
    const float x1 = b + 1 < TIMELINE_BANDS ? xof(studio_bandms(b + 1)) : at.x + width;
    const bool current = studio_bandat(now) == b;
    // The band under the playhead is drawn opaque, the others at 0.7 alpha.
    draw->AddRectFilled(ImVec2(x0, at.y), ImVec2(x1, at.y + BAR_HEIGHT), bandcolour(b, current ? 1.0f : 0.7f));
    draw->AddLine(ImVec2(x0, at.y), ImVec2(x0, at.y + BAR_HEIGHT), IM_COL32(0, 0, 0, 255));
    // The name where it fits, on two lines (number, then name) cut to the band's width.
    draw->PushClipRect(ImVec2(x0 + 2, at.y), ImVec2(x1 - 1, at.y + BAR_HEIGHT), true);
    char number[8];
    std::snprintf(number, sizeof number, "%d", b + 1);
    draw->AddText(ImVec2(x0 + 3, at.y + 3), IM_COL32(0, 0, 0, 255), number);
    draw->AddText(ImVec2(x0 + 3, at.y + 22), IM_COL32(0, 0, 0, 255), timelinebands[b].name);
    draw->PopClipRect();
  }
  // Pattern marks, numbered every second pattern.
  const float bottom = at.y + BAR_HEIGHT;
  // One mark is drawn per pattern start up to the end of the music; labels go only on even
  // patterns (0, 2, 4 and so on), so they do not crowd.
  for (int p = 0; studio_firstms(p) <= endms; p++) {
    const float x = xof(studio_firstms(p));
    draw->AddLine(ImVec2(x, bottom), ImVec2(x, bottom + PATTERN_MARK), IM_COL32(200, 200, 200, 255));
    if (p % 2 == 0) {
      char label[16];
      std::snprintf(label, sizeof label, "%d", p);
      draw->AddText(ImVec2(x + 2, bottom + 1), IM_COL32(170, 170, 170, 255), label);
    }
  }
  // The marked range, and the playhead.
  const ImU32 markcolour = IM_COL32(255, 230, 60, 255);
  // A negative mark is unset; each mark line is drawn once it is set, but the filled strip only
  // for a real range.
  if (studioview.markin >= 0) draw->AddLine(ImVec2(xof(studioview.markin), at.y), ImVec2(xof(studioview.markin), bottom), markcolour, 3);
  if (studioview.markout >= 0) draw->AddLine(ImVec2(xof(studioview.markout), at.y), ImVec2(xof(studioview.markout), bottom), markcolour, 3);
  if (studioview.markin >= 0 && studioview.markout > studioview.markin)
    draw->AddRectFilled(ImVec2(xof(studioview.markin), bottom - 5), ImVec2(xof(studioview.markout), bottom), markcolour);
  // The playhead reaches 2 pixels above the bar and down through the pattern marks.
  const float x = xof(now);
  draw->AddLine(ImVec2(x, at.y - 2), ImVec2(x, bottom + PATTERN_MARK), IM_COL32(255, 255, 255, 255), 2);
}

// The frame times as a line over a dark box, 0 at the bottom and `top` ms at the top, with a line
// at every 100 ms.
void frametimegraph(const std::vector<float>& times, float top) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const ImVec2 size(std::max(ImGui::GetContentRegionAvail().x, 50.0f), GRAPH_HEIGHT);
  ImGui::Dummy(size);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->AddRectFilled(at, ImVec2(at.x + size.x, at.y + size.y), IM_COL32(20, 24, 32, 255));
  // Maps milliseconds to a height, clamped at the top, so a spike beyond top is drawn at the top
  // edge.
  auto yof = [&](float ms) { return at.y + size.y - size.y * std::min(ms / top, 1.0f); };
  // Grid lines are drawn at 100, 200 and so on below top; with a top of 60 there are none.
  for (float ms = 100; ms < top; ms += 100)
    draw->AddLine(ImVec2(at.x, yof(ms)), ImVec2(at.x + size.x, yof(ms)), IM_COL32(60, 60, 70, 255));
  // A line needs two points.
  if (times.size() < 2) return;
  std::vector<ImVec2> points;
  for (size_t i = 0; i < times.size(); i++)
    points.push_back(ImVec2(at.x + size.x * float(i) / float(times.size() - 1), yof(times[i])));
  draw->AddPolyline(points.data(), int(points.size()), IM_COL32(120, 220, 120, 255), 0, 1.5f);
}

// A range exists only with both marks set and Out after In; the same test gates the range text,
// the Storyboard button and the range command.
bool rangemarked() { return studioview.markin >= 0 && studioview.markout > studioview.markin; }

void bottompanel(int width, int height, int32_t now) {
  // Fixed to the window's bottom edge at full width, and placed again every frame.
  ImGui::SetNextWindowPos(ImVec2(0, float(height) - BOTTOM_HEIGHT));
  ImGui::SetNextWindowSize(ImVec2(float(width), BOTTOM_HEIGHT));
  ImGui::Begin("Timeline", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
  if (ImGui::Button("|<")) clock_band(-1);
  ImGui::SameLine();
  if (ImGui::Button(clock_playing() ? "Pause" : "Play", ImVec2(60, 0))) clock_play(!clock_playing());
  ImGui::SameLine();
  if (ImGui::Button(">|")) clock_band(1);
  ImGui::SameLine();
  ImGui::Text("pattern %8.4f   %s   beat %9.3f", double(studio_patterns(now)),
              studio_seconds(now).c_str(), studio_beats(now));
  ImGui::SameLine();
  // static keeps the typed text across frames, and EnterReturnsTrue makes the field act only on
  // Enter.
  static char go[32] = "";
  ImGui::SetNextItemWidth(110);
  if (ImGui::InputTextWithHint("##go", "go to: 13.7, 96s, 219b", go, sizeof go,
                               ImGuiInputTextFlags_EnterReturnsTrue)) {
    int32_t ms = 0;
    // On a failed parse the clock stays where it is, and the status line says what the field
    // accepts.
    if (studio_parsetime(go, &ms)) {
      clock_seek(ms);
    } else {
      studio_say(std::string("not a time: ") + go + " (patterns, seconds with s, beats with b)");
    }
  }
  ImGui::SameLine();
  // In and Out take the current instant and are independent of each other, so Out before In simply
  // leaves no range.
  if (ImGui::Button("In")) studioview.markin = now;
  ImGui::SameLine();
  if (ImGui::Button("Out")) studioview.markout = now;
  ImGui::SameLine();
  if (rangemarked()) {
    ImGui::Text("range %s .. %s", studio_seconds(studioview.markin).c_str(),
                studio_seconds(studioview.markout).c_str());
  } else {
    ImGui::TextDisabled("no range marked (I, O)");
  }
  const int band = studio_bandat(now);
  ImGui::Text("band %d of %d: %s", band + 1, TIMELINE_BANDS, timelinebands[band].name);
  if (!studioview.status.empty()) {
    ImGui::SameLine();
    ImGui::TextDisabled("   %s", studioview.status.c_str());
  }
  timelinebar(now);
  ImGui::End();
}

void sidepanel(int width, int height, int32_t now) {
  // Placed at the right edge, from the top down to the timeline panel.
  ImGui::SetNextWindowPos(ImVec2(float(width) - SIDE_WIDTH, 0));
  ImGui::SetNextWindowSize(ImVec2(SIDE_WIDTH, float(height) - BOTTOM_HEIGHT));
  ImGui::Begin("Frame", nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                                     ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings);
  // The call list is for the pattern position t, the same value studio_callrows takes.
  const float t = studio_patterns(now);
  ImGui::TextWrapped("%s", timelinebands[studio_bandat(now)].name);
  ImGui::Separator();
  ImGui::Text("Calls at pattern %.4f", double(t));
  // One call a paragraph: the function with its screen copies and flags, its numbers under it.
  const ImVec4 quiet = ImGui::GetStyle().Colors[ImGuiCol_TextDisabled];
  for (const Callrow& row : studio_callrows(t)) {
    ImGui::TextUnformatted(row.op.c_str());
    if (!row.slots.empty()) {
      ImGui::SameLine();
      ImGui::TextColored(quiet, "-> %s", row.slots.c_str());
    }
    if (!row.flags.empty()) {
      ImGui::SameLine();
      ImGui::TextColored(quiet, "[%s]", row.flags.c_str());
    }
    ImGui::Indent();
    ImGui::TextWrapped("(%s)", row.args.c_str());
    ImGui::Unindent();
  }

  ImGui::Separator();
  const std::vector<float>& times = studioview.frametimes;
  // top starts at 1 so that an empty or all-zero list still gives a scale; the graph's top is 1.2
  // times the largest time, which puts the peak at about five sixths of the height (a 50 ms peak
  // gives a 60 ms top).
  float mean = 0, top = 1;
  for (float f : times) mean += f, top = std::max(top, f);
  if (!times.empty()) mean /= float(times.size());
  char overlay[64];
  std::snprintf(overlay, sizeof overlay, "mean %.1f ms, last %.1f ms", double(mean),
                times.empty() ? 0.0 : double(times.back()));
  ImGui::Text("Frame time, the last %zu frames: %s", times.size(), overlay);
  frametimegraph(times, top * 1.2f);

  ImGui::Separator();
  ImGui::Text("Save");
  ImGui::SetNextItemWidth(160);
  // InputInt2 edits two ints starting at &savewidth, so saveheight has to follow savewidth
  // directly in Studioview.
  ImGui::InputInt2("still size", &studioview.savewidth);
  // Clamped every frame, so any typed value is pulled back into the capture tool's range before it
  // is used.
  studioview.savewidth = std::clamp(studioview.savewidth, CAPTURE_MINSIZE, CAPTURE_MAXSIZE);
  studioview.saveheight = std::clamp(studioview.saveheight, CAPTURE_MINSIZE, CAPTURE_MAXSIZE);
  if (ImGui::Button("Still (S)")) studio_savestill();
  ImGui::SameLine();
  if (ImGui::Button("Copy command (C)")) studio_copycommand();
  ImGui::SameLine();
  // BeginDisabled and EndDisabled test the same rangemarked(), and nothing between them changes
  // the marks, so they always pair within a frame.
  if (!rangemarked()) ImGui::BeginDisabled();
  if (ImGui::Button("Storyboard")) {
    // markin 12000 and markout 15500 give "ondrisk-storyboard-12.000s-15.500s.png".
    const std::string path = "ondrisk-storyboard-" + studio_seconds(studioview.markin) + "-" +
                             studio_seconds(studioview.markout) + ".png";
    if (studio_runcapture(studio_storyboardargs(studioview.markin, studioview.markout, path), path)) {
      studio_say("writing " + path + " ...");
    } else {
      studio_say("the capture tool cannot start");
    }
  }
  if (!rangemarked()) ImGui::EndDisabled();
  ImGui::End();
}

}  // namespace

// t is in patterns; each call's op becomes its name, its used numbers a comma list, its non-empty
// copy slots another comma list, and its flags the named bits.
std::vector<Callrow> studio_callrows(float t) {
  Framecalls frame;
  timeline_calls(t, &frame);
  std::vector<Callrow> rows;
  for (int32_t i = 0; i < frame.count; i++) {
    const Framecall& c = frame.calls[i];
    Callrow row;
    row.op = timeline_opname(c.op);
    // Only arity(c.op) numbers are printed, each with %.9g, which gives enough digits to recover a
    // float exactly.
    for (int a = 0; a < arity(c.op); a++) {
      char number[32];
      std::snprintf(number, sizeof number, "%s%.9g", a ? ", " : "", double(c.arg[a]));
      row.args += number;
    }
    for (Copyslot slot : c.tex)
      if (slot != SLOT_NONE) row.slots += (row.slots.empty() ? "" : ", ") + std::string(slotname(slot));
    row.flags = flagtext(c.flags);
    rows.push_back(row);
  }
  return rows;
}

// The status line shows only the latest message; each one also goes to the trace.
void studio_say(const std::string& text) {
  studioview.status = text;
  studio_trace("status %s", text.c_str());
}

void studio_savestill() {
  const int32_t ms = clock_ms();
  const std::string path = studio_stillname(ms);
  // Only a save at exactly the picture's size is written here, at once; any other size goes to the
  // capture tool.
  if (studioview.savewidth == picture_width() && studioview.saveheight == picture_height()) {
    // The render size: the picture itself, drawn again at the instant and read back.
    picture_draw(ms);
    const std::vector<uint8_t> rgba = picture_read();
    std::string error;
    // On failure, the write's error text becomes the status line.
    if (capture_writepng(path, rgba.data(), picture_width(), picture_height(), false, &error)) {
      studio_say("saved " + path);
    } else {
      studio_say(error);
    }
    return;
  }
  // Another size: the capture tool draws it, in the background.
  if (studio_runcapture(studio_stillargs(ms, studioview.savewidth, studioview.saveheight, path), path)) {
    studio_say("writing " + path + " ...");
  } else {
    studio_say("the capture tool cannot start");
  }
}

void studio_copycommand() {
  std::string line;
  const int w = studioview.savewidth, h = studioview.saveheight;
  // With a range marked, the command records the range as an .mkv at the save size; otherwise it
  // saves a still of the current instant, named as S would name it.
  if (rangemarked()) {
    line = studio_rangecommand(studioview.markin, studioview.markout, w, h,
                               "ondrisk-" + studio_seconds(studioview.markin) + "-" +
                                   studio_seconds(studioview.markout) + ".mkv");
  } else {
    const int32_t ms = clock_ms();
    line = studio_stillcommand(ms, w, h, studio_stillname(ms));
  }
  // The line goes to the clipboard and, in full, to the status line.
  ImGui::SetClipboardText(line.c_str());
  studio_say("copied: " + line);
}

// Builds the panels and returns where the picture goes. At 1280x720 with panels the area is
// 860x570; the width decides (7740 <= 9120), giving 860x483.75 at 0, 43.125, centred in the space
// left of the side panel and above the timeline.
void panels_build(int width, int height, float* px, float* py, float* pw, float* ph) {
  const int32_t now = clock_ms();
  float areaw = float(width), areah = float(height);
  // The panels take SIDE_WIDTH pixels on the right and BOTTOM_HEIGHT pixels at the bottom; the
  // area left is held to at least 16x9.
  if (studioview.panels) {
    bottompanel(width, height, now);
    sidepanel(width, height, now);
    areaw = std::max(16.0f, areaw - SIDE_WIDTH);
    areah = std::max(9.0f, areah - BOTTOM_HEIGHT);
  }
  // The picture letterboxed at 16:9 in what the panels leave.
  if (areaw * 9 <= areah * 16) {
    *pw = areaw;
    *ph = areaw * 9 / 16;
  } else {
    *ph = areah;
    *pw = areah * 16 / 9;
  }
  *px = (areaw - *pw) / 2;
  *py = (areah - *ph) / 2;
}

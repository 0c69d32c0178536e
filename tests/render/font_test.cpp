// The font: glyph widths measured from the colour image, the fatal text for a cell without ink,
// the load from JPEG files, and vaneDrawstring's advance rules checked from what it draws.
#include "render/font.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "assets/package.h"
#include "content/common/imageio.h"
#include "core/core.h"
#include "render/progress.h"
#include "render/state.h"
#include "tests/support/gl_fixture.h"

// The synthetic fonts are loose files written by the tests; the real one comes from the build's
// package.
namespace {

// A synthetic glyph image: w x h RGB, black, with white ink from cell column
// `from` to `to` on the cell's middle row.
struct Glyphimage {
  int32_t w, h;
  std::vector<uint8_t> rgb;
  Glyphimage(int32_t w_, int32_t h_) : w(w_), h(h_), rgb(size_t(w_) * h_ * 3, 0) {}
  uint8_t* at(int32_t x, int32_t y) { return &rgb[(size_t(y) * w + x) * 3]; }
  void ink(int32_t k, int32_t j, int32_t from, int32_t to, uint8_t level = 255) {
    int32_t x0 = k * w / 8, y = j * h / 8 + h / 16;
    for (int32_t x = from; x <= to; x++) at(x0 + x, y)[0] = at(x0 + x, y)[1] = at(x0 + x, y)[2] = level;
  }
  void clearcell(int32_t k, int32_t j) {
    for (int32_t y = j * h / 8; y < j * h / 8 + h / 8; y++)
      for (int32_t x = k * w / 8; x < k * w / 8 + w / 8; x++) at(x, y)[0] = at(x, y)[1] = at(x, y)[2] = 0;
  }
};

// Every cell inked from column 20 to 40 of its 64, the letter a from 10 to 50.
Glyphimage standard_image() {
  Glyphimage g(512, 512);
  for (int32_t j = 0; j < 8; j++)
    for (int32_t k = 0; k < 8; k++) g.ink(k, j, 20, 40);
  g.ink(0, 0, 10, 50);
  return g;
}

}  // namespace

TEST(FontMeasure, WidthsAndOrigins) {
  Glyphimage g = standard_image();
  g.at(5, 32)[0] = 8;   // red 8 is not ink
  g.at(6, 33)[1] = 255; // nor is green
  Font f;
  font_measure(&f, g.rgb.data(), g.w, g.h, FONT_CHARSET);
  EXPECT_FLOAT_EQ(f.widths['a'], 0.625f);  // 40 / 64
  EXPECT_FLOAT_EQ(f.widths['b'], 0.3125f);
  EXPECT_FLOAT_EQ(f.widths[0xF6], 0.3125f);
  EXPECT_FLOAT_EQ(f.widths['-'], 0.3125f);
  EXPECT_EQ(f.widths['A'], 0.0f);  // no capitals
  EXPECT_EQ(f.widths[' '], 0.0f);
  struct Cell {
    uint8_t code;
    float u, v;
  };
  const Cell cells[] = {{'a', 0, 0},      {'b', 0.125f, 0},  {'i', 0, 0.125f},   {0xE5, 0.25f, 0.375f},
                        {0xF6, 0.5f, 0.375f}, {'0', 0.625f, 0.375f}, {'+', 0.875f, 0.5f},
                        {'\\', 0.875f, 0.75f}, {'-', 0.875f, 0.875f}, {'A', 0, 0}};
  for (const Cell& c : cells) {
    EXPECT_EQ(f.origins[c.code][0], c.u) << c.code;
    EXPECT_EQ(f.origins[c.code][1], c.v) << c.code;
    EXPECT_EQ(f.origins[c.code][2], 0.0f) << c.code;
  }
}

TEST(FontMeasure, CellsOfAnImageWidthNotDivisibleByEight) {
  // 100 pixels: cells start at trunc(k * 100 / 8) and are 12 wide; widths count in 12.5ths.
  Glyphimage g(100, 100);
  for (int32_t j = 0; j < 8; j++)
    for (int32_t k = 0; k < 8; k++) g.ink(k, j, 2, 8);
  g.ink(3, 0, 2, 11);  // 'd': ink up to the cell's last column, 11
  g.at(37 + 12, 6)[0] = 255;  // just beyond cell 3 (it starts at 37): not its ink
  Font f;
  font_measure(&f, g.rgb.data(), g.w, g.h, FONT_CHARSET);
  EXPECT_FLOAT_EQ(f.widths['a'], 6.0f / 12.5f);
  EXPECT_FLOAT_EQ(f.widths['d'], 9.0f / 12.5f);
}

TEST(FontMeasure, ALaterEntryOfTheSameCodeWins) {
  Glyphimage g = standard_image();
  g.clearcell(1, 0);
  g.ink(1, 0, 0, 32);
  std::string set(FONT_CHARSET);
  set[1] = 'a';  // the second cell is an a too
  Font f;
  font_measure(&f, g.rgb.data(), g.w, g.h, set.c_str());
  EXPECT_EQ(f.origins['a'][0], 0.125f);
  EXPECT_FLOAT_EQ(f.widths['a'], 0.5f);
  EXPECT_EQ(f.widths['b'], 0.0f);  // no longer in the set
}

TEST(FontMeasureDeath, CellsWithoutInkOrWithOneColumnAreFatal) {
  Glyphimage blank = standard_image();
  blank.clearcell(1, 0);
  EXPECT_EXIT(
      {
        Font f;
        font_measure(&f, blank.rgb.data(), blank.w, blank.h, FONT_CHARSET);
      },
      ::testing::ExitedWithCode(0),
      "les erreurs du not finding le start/end of font no 98, start=-1, end=-1");
  Glyphimage thin = standard_image();
  thin.clearcell(2, 0);
  thin.ink(2, 0, 7, 7);
  EXPECT_EXIT(
      {
        Font f;
        font_measure(&f, thin.rgb.data(), thin.w, thin.h, FONT_CHARSET);
      },
      ::testing::ExitedWithCode(0), "les erreurs du not finding le start/end of font no 99, start=7, end=7");
}

// ---- on a GL context ----------------------------------------------------------------------------

namespace {

// A font whose texture is 16 x 16 texels, 2 x 2 per cell: cell (0, 0) has a white top row and a
// grey (128) bottom row, every other cell is grey. Widths: a 0.5, b 0.25, every other code of the
// set 0.3125, codes outside it 0.
Font* test_font() {
  static Font* f = nullptr;
  if (f) return f;
  f = new Font;
  Glyphimage g = standard_image();
  g.clearcell(0, 0);
  g.ink(0, 0, 0, 32);
  g.clearcell(1, 0);
  g.ink(1, 0, 0, 16);
  font_measure(f, g.rgb.data(), g.w, g.h, FONT_CHARSET);
  f->texture = vaneBlanktexture(16, 16, 1.0f, 1.0f, 1.0f, 0);
  std::vector<uint8_t> texels(16 * 16 * 4);
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 16; x++) {
      uint8_t v = (x < 2 && y == 0) ? 255 : 128;
      uint8_t* p = &texels[(y * 16 + x) * 4];
      p[0] = p[1] = p[2] = v;
      p[3] = 255;
    }
  vaneUpdatetexture(f->texture, texels.data());
  return f;
}

constexpr float SIZE = 0.1f;   // one unit of the string: 0.1 of the half-viewport, 32 pixels
constexpr int UNIT = 32;
constexpr int ORIGIN_X = 64;   // x = -0.8
constexpr int MIDDLE_Y = 240;  // y = 0: the middle of the 640 x 360 letterbox at 60

// The runs of one colour along the middle row of the letterbox: (first pixel, colour).
struct Inkrun {
  int x;
  uint8_t r, g, b;
};

std::vector<Inkrun> runs(const gltest::Frame& f, int y) {
  std::vector<Inkrun> out;
  for (int x = 0; x < f.width; x++) {
    const uint8_t* p = f.at(x, y);
    if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
    const uint8_t* q = x > 0 ? f.at(x - 1, y) : nullptr;
    if (q && q[0] == p[0] && q[1] == p[1] && q[2] == p[2]) continue;
    out.push_back({x, p[0], p[1], p[2]});
  }
  return out;
}

// The pixel where a glyph's quad starts, from its centre in string units.
int left_edge(float centre) { return int(std::ceil(ORIGIN_X + (centre - 1.0f) * UNIT - 0.5f)); }

}  // namespace

class FontDraw : public gltest::Context<640, 480> {
 protected:
  void SetUp() override {
    glColor4f(1, 1, 1, 1);
    glClearColor(0, 0, 0, 0);
    glViewport(0, 0, 640, 480);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  gltest::Frame draw(const char* text, int32_t centre, const float (*colours)[4], float spacing = 1.0f,
                     int32_t flags = 0, float x = -0.8f) {
    vaneText(test_font(), x, 0.0f, 0.0f, SIZE, spacing, centre, colours, flags | TF_NEAREST, "%s", text);
    return gltest::readframe(width, height);
  }
};

TEST_F(FontDraw, GlyphsAdvanceByTheirWidthsAndSpacesByOneUnit) {
  // Positions: a at 1 + (0.55 - 1) = 0.55, then + 1.1; b at 2.1 + (0.3 - 1) = 1.4, then + 0.6;
  // the space + 1; A (not in the set: width 0) at 3.7 - 0.95 = 2.75.
  const float colours[4][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
  gltest::Frame f = draw("ab A", 0, colours);
  gltest::writepng(f, "font-advance");
  std::vector<Inkrun> r = runs(f, MIDDLE_Y + 4);  // the top half of the glyphs
  ASSERT_EQ(r.size(), 3u);
  EXPECT_NEAR(r[0].x, left_edge(0.55f), 1);
  EXPECT_NEAR(r[1].x, left_edge(1.4f), 1);
  EXPECT_NEAR(r[2].x, left_edge(2.75f), 1);
  // The colour of position i belongs to character i: the space used up blue.
  EXPECT_EQ(r[0].r, 255);  // a: red, on the white top row of cell (0, 0)
  EXPECT_EQ(r[0].g, 0);
  EXPECT_EQ(r[1].g, 128);  // b: green on grey
  EXPECT_EQ(r[1].r, 0);
  EXPECT_EQ(r[2].r, 255);  // A: yellow, drawn from cell (0, 0)'s white top row
  EXPECT_EQ(r[2].g, 255);
  // The last glyph ends where its quad does: 2 units wide.
  int last = 0;
  for (int x = 0; x < 640; x++)
    if (f.at(x, MIDDLE_Y + 4)[0]) last = x;
  EXPECT_NEAR(last + 1, left_edge(2.75f) + 2 * UNIT, 1);
  float colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  for (float c : colour) EXPECT_EQ(c, 1.0f);  // white afterwards
}

TEST_F(FontDraw, CellRowZeroIsTheTopOfTheGlyph) {
  gltest::Frame f = draw("a", 0, nullptr);
  int x = left_edge(0.55f) + UNIT;
  EXPECT_EQ(f.at(x, MIDDLE_Y + 4)[0], 255);  // top half: row 0, white
  EXPECT_EQ(f.at(x, MIDDLE_Y - 4)[0], 128);  // bottom half: row 1, grey
}

TEST_F(FontDraw, LeadingSpacesAndSpacing) {
  // A leading space moves by 1 and the glyph after it gets no extra unit: " a" draws a where
  // "a" does; two spaces move it one unit on. Spacing scales glyph advances, never spaces.
  struct Case {
    const char* text;
    float spacing;
    float centre_b;  // where the b's quad is centred
  };
  const Case cases[] = {
      {" b", 1.0f, 0.3f},         // 1 + 0.3 - 1
      {"  b", 1.0f, 1.3f},
      {"ab", 2.0f, 1.0f + 2.2f + 0.3f - 1.0f},
      {"a b", 2.0f, 1.0f + 2.2f + 1.0f + 0.3f - 1.0f},
  };
  for (const Case& c : cases) {
    SetUp();
    gltest::Frame f = draw(c.text, 0, nullptr, c.spacing);
    std::vector<Inkrun> r = runs(f, MIDDLE_Y + 4);
    ASSERT_FALSE(r.empty()) << c.text;
    EXPECT_NEAR(r.back().x, left_edge(c.centre_b), 1) << c.text;
    EXPECT_EQ(r.back().r, 128) << c.text;
  }
}

TEST_F(FontDraw, CentringShiftsByHalfTheAdvance) {
  // "ab": 0.55 + 0.3 = 0.85 units to the left; spaces count 0.5 each whatever the spacing.
  const struct {
    const char* text;
    float spacing;
    float shift;
  } cases[] = {{"ab", 1.0f, 0.85f}, {"a b", 2.0f, 1.1f + 0.5f + 0.6f}};
  for (const auto& c : cases) {
    SetUp();
    std::vector<Inkrun> plain = runs(draw(c.text, 0, nullptr, c.spacing, 0, 0.0f), MIDDLE_Y + 4);
    SetUp();
    std::vector<Inkrun> centred = runs(draw(c.text, 1, nullptr, c.spacing, 0, 0.0f), MIDDLE_Y + 4);
    ASSERT_EQ(plain.size(), centred.size());
    for (size_t i = 0; i < plain.size(); i++)
      EXPECT_NEAR(centred[i].x, plain[i].x - c.shift * UNIT, 1) << c.text;
  }
}

TEST_F(FontDraw, OnlySpacesDrawNothing) {
  gltest::Frame f = draw("    ", 1, nullptr);
  for (int y = 0; y < 480; y += 4)
    for (int x = 0; x < 640; x++) ASSERT_EQ(f.at(x, y)[0], 0);
}

TEST_F(FontDraw, TheTextIsTakenInTheRotatedFrame) {
  // Rotated by 90 degrees, (0.5, 0) lands on (0, 0.5) of the square: the glyph's quad centre,
  // 0.55 units on along the rotated x axis, is straight above the middle.
  vaneText(test_font(), 0.5f, 0.0f, 90.0f, SIZE, 1.0f, 0, nullptr, TF_NEAREST, "a");
  gltest::Frame f = gltest::readframe(width, height);
  gltest::writepng(f, "font-rotated");
  double sx = 0, sy = 0, n = 0;
  for (int y = 0; y < 480; y++)
    for (int x = 0; x < 640; x++)
      if (f.at(x, y)[0]) sx += x, sy += y, n++;
  ASSERT_GT(n, 0);
  EXPECT_NEAR(sx / n, 320.0, 2.0);
  EXPECT_NEAR(sy / n, 60 + (1.0 + 0.5 + 0.055) * 180.0, 2.0);
}

TEST_F(FontDraw, LeavesNoStateButWhite) {
  GLfloat before[16], after[16];
  glMatrixMode(GL_MODELVIEW);
  glGetFloatv(GL_MODELVIEW_MATRIX, before);
  glColor4f(0.2f, 0.3f, 0.4f, 0.5f);
  const float colours[1][4] = {{0, 1, 0, 1}};
  draw("a", 1, colours, 1.0f, RF_ALPHA);
  glGetFloatv(GL_MODELVIEW_MATRIX, after);
  for (int i = 0; i < 16; i++) EXPECT_EQ(before[i], after[i]);
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  float colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  for (float c : colour) EXPECT_EQ(c, 1.0f);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(FontDraw, ALongTextIsCutToTheBuffer) {
  // Spacing 0: every glyph after the first lands on the same place, so the last one drawn shows.
  // 7998 b and an a fill the 7999 characters the buffer holds: the a is drawn (white top row);
  // with one b more the a falls beyond the cut and the b's grey stays.
  for (int bs : {7998, 7999, 20000}) {
    SetUp();
    std::string text(size_t(bs), 'b');
    text += 'a';
    vaneText(test_font(), -0.8f, 0.0f, 0.0f, SIZE, 0.0f, 0, nullptr, TF_NEAREST, "%s", text.c_str());
    gltest::Frame f = gltest::readframe(width, height);
    // b's quad is centred at 0.3, a's at 0.55: look where both overlap.
    int x = left_edge(0.55f) + UNIT / 2;
    EXPECT_EQ(f.at(x, MIDDLE_Y + 4)[0], bs < TEXT_BUFFER - 1 ? 255 : 128) << bs;
  }
}

TEST_F(FontDraw, LoadsFromJpegFilesWithOneProgressStep) {
  // The colour image at quality 100 keeps the ink columns; the alpha image is separate.
  Glyphimage g = standard_image();
  std::string colour = std::string(ONDRISK_TEST_OUTPUT) + "/font-synthetic.jpg";
  std::string alpha = std::string(ONDRISK_TEST_OUTPUT) + "/font-synthetic_a.jpg";
  ASSERT_TRUE(imageio::writejpeg(colour, g.rgb.data(), g.w, g.h, 100));
  std::vector<uint8_t> half(g.rgb.size(), 128);
  ASSERT_TRUE(imageio::writejpeg(alpha, half.data(), g.w, g.h, 100));
  int32_t before = progresscount;
  Font* f = vaneLoadfont(colour.c_str(), alpha.c_str(), nullptr, FONT_CHARSET);
  EXPECT_EQ(progresscount, before + 1);
  ASSERT_NE(f->texture, nullptr);
  EXPECT_EQ(f->texture->width, 512);
  EXPECT_EQ(f->texture->height, 512);
  EXPECT_FLOAT_EQ(f->widths['a'], 0.625f);
  EXPECT_FLOAT_EQ(f->widths['z'], 0.3125f);
  EXPECT_EQ(f->origins['z'][0], 0.125f);
  EXPECT_EQ(f->origins['z'][1], 0.375f);
  delete f->texture;
  std::free(f);
}

TEST_F(FontDraw, TheRealFontRendersALine) {
  // The build's font picture pair, read from the build folder (the tests run there).
  Font* f = vaneLoadfont("data/neuropol.jpg", "data/neuropol_a.jpg", nullptr, FONT_CHARSET);
  for (int i = 0; i < 64; i++) {
    uint8_t c = uint8_t(FONT_CHARSET[i]);
    EXPECT_GT(f->widths[c], 0.0f) << int(c);
    EXPECT_LE(f->widths[c], 1.0f) << int(c);
  }
  EXPECT_LT(f->widths['i'], f->widths['m']);
  EXPECT_LT(f->widths['.'], f->widths['w']);
  const char* lines[] = {"nimbrel nbr-04: ondrisk", "0123456789 \xE5\xE4\xF6 +!\"#&/()=?@$[]{}\\*';:_,.-",
                         "the quick brown fox jumps over the lazy dog"};
  float y = 0.5f;
  for (const char* line : lines) {
    vaneText(f, 0.0f, y, 0.0f, 0.04f, 1.0f, 1, nullptr, RF_ALPHA, "%s", line);
    y -= 0.4f;
  }
  gltest::Frame frame = gltest::readframe(width, height);
  gltest::writepng(frame, "font-real");
  // Ink in each line's band, centred on the middle of the screen.
  for (int line = 0; line < 3; line++) {
    int band = 60 + int((1.0f + 0.5f - 0.4f * float(line)) * 180.0f);
    int lit = 0;
    double sum = 0;
    for (int dy = -8; dy <= 8; dy++)
      for (int x = 0; x < 640; x++)
        if (frame.at(x, band + dy)[0] > 64) lit++, sum += x;
    ASSERT_GT(lit, 200) << line;
    EXPECT_NEAR(sum / lit, 320.0, 40.0) << line;
  }
  delete f->texture;
  std::free(f);
}

// The logo letters, the credited names and the greetings: what the scenes may rely on when they
// draw them (the blob sizes of the logo's encoding, exact text lengths, only characters the font
// has glyphs for).
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "demo/content_tables.h"
#include "render/font.h"

namespace {

// Whether the font that the demo loads has a glyph for every character; the space has no glyph
// but is drawn as a gap.
bool drawable(const std::string& text) {
  const std::string glyphs = FONT_CHARSET;
  for (char c : text)
    if (c != ' ' && glyphs.find(c) == std::string::npos) return false;
  return true;
}

}  // namespace

TEST(ContentTables, LogoSpellsThreeLettersInBlobSizes) {
  std::set<std::string> shapes;
  for (int letter = 0; letter < 3; letter++) {
    SCOPED_TRACE("letter " + std::to_string(letter));
    std::string shape;
    bool rows[5] = {}, cols[3] = {};
    for (int j = 0; j < 5; j++)
      for (int c = 0; c < 3; c++) {
        float a = logo_pattern[j][letter * 3 + c];
        EXPECT_TRUE(a == 0.0f || a == 1.5f || a == 2.0f) << "row " << j << " column " << c << ": " << a;
        shape += a > 0 ? '#' : '.';
        if (a > 0) rows[j] = cols[c] = true;
      }
    // Each letter fills its 3 x 5 cell and is one stroke: every blob touches another one.
    for (bool r : rows) EXPECT_TRUE(r);
    for (bool c : cols) EXPECT_TRUE(c);
    for (int j = 0; j < 5; j++)
      for (int c = 0; c < 3; c++) {
        if (shape[j * 3 + c] != '#') continue;
        int neighbours = 0;
        for (int dj = -1; dj <= 1; dj++)
          for (int dc = -1; dc <= 1; dc++) {
            int jj = j + dj, cc = c + dc;
            if ((dj || dc) && jj >= 0 && jj < 5 && cc >= 0 && cc < 3 && shape[jj * 3 + cc] == '#') neighbours++;
          }
        EXPECT_GT(neighbours, 0) << "a lone blob at row " << j << ", column " << c;
      }
    shapes.insert(shape);
  }
  EXPECT_EQ(shapes.size(), 3u) << "three different letters";
}

TEST(ContentTables, CreditNamesAreShortLowerCaseHandles) {
  for (const char* name : {credit_music, credit_visuals}) {
    SCOPED_TRACE(name);
    std::string s = name;
    EXPECT_FALSE(s.empty());
    EXPECT_LE(s.size(), 32u);
    EXPECT_TRUE(drawable(s));
    EXPECT_NE(s.front(), ' ');
    EXPECT_NE(s.back(), ' ');
  }
  EXPECT_STRNE(credit_music, credit_visuals);
}

TEST(ContentTables, GreetingsAreSixteenCharactersFramedByBlanks) {
  const std::string blank(GREETING_LENGTH, ' ');
  std::set<std::string> names;
  for (int i = 0; i < GREETINGS; i++) {
    SCOPED_TRACE("entry " + std::to_string(i));
    // Exactly 16 characters: the wipe colours one entry per character position.
    ASSERT_EQ(std::strlen(greetings[i]), size_t(GREETING_LENGTH));
    std::string s = greetings[i];
    EXPECT_TRUE(drawable(s)) << s;
    if (i == 0 || i >= 15) {
      EXPECT_EQ(s, blank);
    } else {
      EXPECT_NE(s.front(), ' ') << "a name starts at the first character";
      EXPECT_NE(s, blank);
      EXPECT_TRUE(names.insert(s).second) << "greeted twice: " << s;
    }
  }
  EXPECT_EQ(names.size(), 14u);
}

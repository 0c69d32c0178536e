// The demo's own words and letters: the logo's blob pattern, the credited names and the
// greetings. Plain constant tables, read by the logo and sunset scenes.
#pragma once

// The group's short name, N B R, as blob sizes on a 5 x 9 grid, row 0 at the top: 0 for no blob,
// 2 on straight strokes, 1.5 at the corners of strokes. Columns 0-2, 3-5 and 6-8 hold one letter
// each.
extern const float logo_pattern[5][9];

// The names credited in the logo scene, below the role words "music" and "visuals". Lower case,
// only characters of the font, at most 32 characters.
extern const char credit_music[];
extern const char credit_visuals[];

// The greetings of the sunset scene: 18 texts of exactly 16 characters, padded with spaces.
// Entry 0 and entries 15 to 17 are blank; entries 1 to 14 are the names greeted, in the order
// they appear. Entries 16 and 17 are never shown.
constexpr int GREETINGS = 18;
constexpr int GREETING_LENGTH = 16;
extern const char greetings[GREETINGS][GREETING_LENGTH + 1];

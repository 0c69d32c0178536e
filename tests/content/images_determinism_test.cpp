// The picture generators draw the same bytes on every run: two runs into fresh folders agree
// with each other and with the build's own data/.
#include <gtest/gtest.h>

#include <string>

#include "tests/content/images_support.h"

namespace {

// The pictures the image generator writes, each checked as its name plus ".jpg" in all three
// folders.
const char* const pictures[] = {"blackenvi", "blueenvi5", "cloudshadows", "cloudsprite", "envi",    "flare",
                                "flare1",    "flare2",    "frame",        "frame2",      "grid",    "ground",
                                "ground2",   "horizon2",  "invenvi",      "noise",       "raidat",  "redenvi",
                                "sky2b",     "sky3",      "sky4",         "skyclouds3",  "space",   "sun",
                                "sunsetenvi"};

// Compares one file from two fresh runs (a, b) and the build's data folder (c); an empty read from
// a fails only that file's checks, since the ASSERT returns from this helper and the loop goes on.
void expect_same_files(const std::string& a, const std::string& b, const std::string& c, const std::string& file) {
  std::vector<uint8_t> first = imagetest::read_file(a + "/" + file), second = imagetest::read_file(b + "/" + file);
  ASSERT_FALSE(first.empty()) << file;
  EXPECT_TRUE(first == second) << file << " differs between two runs";
  EXPECT_TRUE(first == imagetest::read_file(c + "/" + file)) << file << " differs from the build's copy";
}

TEST(ImageDeterminism, TwoRunsOfTheImageGeneratorWriteIdenticalBytes) {
  std::string a = imagetest::fresh_folder("images-a"), b = imagetest::fresh_folder("images-b");
  ASSERT_FALSE(a.empty() || b.empty());
  // Each path is wrapped in single quotes so the shell passes a folder with spaces as one
  // argument.
  ASSERT_EQ(imagetest::run("'" + std::string(ONDRISK_GEN_IMAGES) + "' '" + a + "'"), 0);
  ASSERT_EQ(imagetest::run("'" + std::string(ONDRISK_GEN_IMAGES) + "' '" + b + "'"), 0);
  // data_file("") yields the build's data folder ending in a slash, so the extra slash before the
  // file name is harmless in the path.
  for (const char* name : pictures) expect_same_files(a, b, imagetest::data_file(""), std::string(name) + ".jpg");
  imagetest::remove_folder(a);
  imagetest::remove_folder(b);
}

TEST(ImageDeterminism, GeneratorRefusesAnUnknownPictureName) {
  std::string a = imagetest::fresh_folder("images-bad");
  ASSERT_FALSE(a.empty());
  // Any nonzero exit status passes; stderr is discarded so the expected refusal does not clutter
  // the test log.
  EXPECT_NE(imagetest::run("'" + std::string(ONDRISK_GEN_IMAGES) + "' '" + a + "' nosuchpicture 2>/dev/null"), 0);
  imagetest::remove_folder(a);
}

}  // namespace

// The soundtrack's generator is deterministic: a second run, into a fresh directory, produces
// exactly the bytes of the build's own data/tune.ogg and level tables.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Reads the whole file as raw bytes. A missing or unreadable file gives an empty vector, which the
// check on the built copy reports as a failure.
std::vector<char> slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(MusicRepeat, SecondRunGivesIdenticalBytes) {
  const std::string build = ONDRISK_BUILD_DIR;
  // mkdtemp overwrites the six X's in place, so the template must be a writable array, and the
  // directory's real name is read back from it.
  char dir_template[] = "/tmp/ondrisk-music-XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  const std::string dir = dir_template;
  // The generator writes the track and the level tables into the fresh directory; its standard
  // output goes to summary.txt there, which is not compared.
  const std::string command = std::string(ONDRISK_GEN_MUSIC) + " --ogg " + dir + "/tune.ogg --levels " + dir +
                              "/levels > " + dir + "/summary.txt";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  struct Pair { std::string built, again; };
  const Pair files[] = {
      {build + "/data/tune.ogg", dir + "/tune.ogg"},
      {build + "/content/levels/rec_bands32.f32", dir + "/levels/rec_bands32.f32"},
      {build + "/content/levels/rec_bands4a.f32", dir + "/levels/rec_bands4a.f32"},
      {build + "/content/levels/rec_bands4b.f32", dir + "/levels/rec_bands4b.f32"},
  };
  for (const Pair& p : files) {
    std::vector<char> a = slurp(p.built), b = slurp(p.again);
    EXPECT_FALSE(a.empty()) << p.built;
    // Sizes are compared first, so that a length difference is reported on its own before the
    // byte-for-byte comparison.
    EXPECT_EQ(a.size(), b.size()) << p.again;
    EXPECT_TRUE(a == b) << p.again << " differs from " << p.built;
  }
  // Runs only when no ASSERT above failed, because a failed ASSERT returns from the test early.
  std::string cleanup = "rm -rf " + dir;
  std::system(cleanup.c_str());
}

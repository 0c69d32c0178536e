// The packer, run as the build runs it, on folders of made-up assets: the package round-trips,
// its table is sorted with offsets as running sums, two runs give the same bytes, and a missing,
// stray or badly named file stops it without output. When the build packed the real data, the
// compiled-in directory is checked against datafile.dat and data/.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "assets/package.h"

namespace fs = std::filesystem;

namespace {

// NAMES is the real list of names from the source tree, used by the tests that need no list of
// their own.
const std::string PACKER = ONDRISK_PACKER;
const std::string NAMES = std::string(ONDRISK_SOURCE_DIR) + "/content/pack/names.txt";

// The package's table in the order the program holds it.
const char* const TABLE[28] = {
    "data/blackenvi.jpg",   "data/blueenvi5.jpg", "data/cloudshadows.jpg", "data/cloudsprite.jpg",
    "data/envi.jpg",        "data/flare.jpg",     "data/flare1.jpg",       "data/flare2.jpg",
    "data/frame.jpg",       "data/frame2.jpg",    "data/grid.jpg",         "data/ground.jpg",
    "data/ground2.jpg",     "data/horizon2.jpg",  "data/invenvi.jpg",      "data/neuropol.jpg",
    "data/neuropol_a.jpg",  "data/noise.jpg",     "data/raidat.jpg",       "data/redenvi.jpg",
    "data/sky2b.jpg",       "data/sky3.jpg",      "data/sky4.jpg",         "data/skyclouds3.jpg",
    "data/space.jpg",       "data/sun.jpg",       "data/sunsetenvi.jpg",   "data/tune.ogg",
};

// Reads a whole file as bytes; a missing file gives an empty string.
std::string readfile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncates, so a file rewritten by a repeated SetUp or an earlier case holds only the new bytes.
void writefile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

// status is the packer's exit code, or -1 when popen failed or the packer did not exit normally.
struct Packrun {
  int status;
  std::string output;
};

// Runs the packer with its standard error captured.
Packrun pack(const fs::path& folder, const fs::path& names, const fs::path& out) {
  fs::create_directories(out);
  // Each argument is single-quoted so that a path with spaces stays one word. The order is folder,
  // the "data/" prefix, the names list, then the package, manifest and directory source. 2>&1
  // sends error messages into the pipe so the tests can search them.
  std::string command = "'" + PACKER + "' '" + folder.string() + "' data/ '" + names.string() + "' '" +
                        (out / "datafile.dat").string() + "' '" + (out / "datafile.txt").string() + "' '" +
                        (out / "directory.cpp").string() + "' 2>&1";
  Packrun r{-1, ""};
  FILE* p = popen(command.c_str(), "r");
  if (!p) return r;
  char buf[512];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  int status = pclose(p);
  // WIFEXITED is false when a signal ended the packer; that case is reported as -1 rather than as
  // an exit code.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

struct Line {
  std::string name;
  uint64_t offset, size;
};

// Reads whitespace-separated triples of name, offset and size, stopping at the first triple that
// does not parse.
std::vector<Line> manifest(const fs::path& path) {
  std::vector<Line> lines;
  std::istringstream in(readfile(path));
  Line l;
  while (in >> l.name >> l.offset >> l.size) lines.push_back(l);
  return lines;
}

// The entries of a generated directory source, as the compiler will see them.
std::vector<Line> directory(const fs::path& path) {
  std::vector<Line> lines;
  std::string text = readfile(path);
  // Matches entries such as {"data/sun.jpg", 444u, 279u}, with the u suffixes and the trailing
  // comma. An entry written any other way is not counted, so the checks on the count catch it.
  std::regex entry(R"re(\{"([^"]*)", (\d+)u, (\d+)u\},)re");
  for (std::sregex_iterator it(text.begin(), text.end(), entry), end; it != end; ++it)
    lines.push_back({(*it)[1], std::stoull((*it)[2]), std::stoull((*it)[3])});
  return lines;
}

// A folder of 28 made-up assets under the package's names: different sizes (one empty, one of
// 70000 bytes) and contents that differ byte by byte, so a misplaced offset shows.
class Pack : public ::testing::Test {
 protected:
  fs::path root, data;
  void SetUp() override {
    // Each test gets its own folder named after it, cleared first so that files from an earlier
    // run cannot affect the result.
    root = fs::path(ONDRISK_TEST_OUTPUT) / "pack" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(root);
    data = root / "data";
    fs::create_directories(data);
    uint32_t seed = 12345;
    for (int i = 0; i < 28; i++) {
      // Entry 3 is empty and entry 27 holds 70000 bytes. The others hold 17 + 131·i bytes: 17 for
      // entry 0, 148 for entry 1 and 3423 for entry 26.
      size_t size = i == 3 ? 0 : i == 27 ? 70000 : size_t(17 + 131 * i);
      std::string bytes(size, '\0');
      // A linear congruential step whose top 8 bits become each byte. The seed is fixed and
      // carries on from file to file, so the contents repeat on every run but differ between
      // files.
      for (char& c : bytes) c = char((seed = seed * 1664525u + 1013904223u) >> 24);
      // Only the bare file name is used; the "data/" part of each table name comes from the prefix
      // the packer is given.
      writefile(data / fs::path(TABLE[i]).filename(), bytes);
    }
  }
  std::string asset(int i) { return readfile(data / fs::path(TABLE[i]).filename()); }
};

}  // namespace

TEST_F(Pack, RoundTripsInTableOrder) {
  // The names in reverse order: the table's order must come from sorting, not from the list.
  std::string names;
  for (int i = 27; i >= 0; i--) names += fs::path(TABLE[i]).filename().string() + "\n";
  // The list opens with a comment line and a blank line, which the packer must skip.
  writefile(root / "names.txt", "# reversed\n\n" + names);
  Packrun r = pack(data, root / "names.txt", root / "out");
  ASSERT_EQ(r.status, 0) << r.output;

  std::string package = readfile(root / "out/datafile.dat");
  std::vector<Line> lines = manifest(root / "out/datafile.txt");
  ASSERT_EQ(lines.size(), 28u);
  uint64_t offset = 0;
  // Offsets are running sums of the sizes: 0, 17, 165, 444, then 444 again, because entry 3 is
  // empty.
  for (int i = 0; i < 28; i++) {
    SCOPED_TRACE(TABLE[i]);
    EXPECT_EQ(lines[i].name, TABLE[i]);
    EXPECT_EQ(lines[i].offset, offset);
    std::string bytes = asset(i);
    EXPECT_EQ(lines[i].size, bytes.size());
    // Stops the test before compare, which throws when the offset lies past the end of the
    // package.
    ASSERT_LE(lines[i].offset + lines[i].size, package.size());
    EXPECT_TRUE(package.compare(lines[i].offset, lines[i].size, bytes) == 0);
    offset += bytes.size();
  }
  EXPECT_EQ(package.size(), offset);

  // The source holds the same table, for exactly the program's 28 entries.
  std::vector<Line> table = directory(root / "out/directory.cpp");
  // The directory source must list the same 28 entries, in the same order as the manifest.
  ASSERT_EQ(table.size(), 28u);
  for (int i = 0; i < 28; i++) {
    EXPECT_EQ(table[i].name, lines[i].name);
    EXPECT_EQ(table[i].offset, lines[i].offset);
    EXPECT_EQ(table[i].size, lines[i].size);
  }
  std::string source = readfile(root / "out/directory.cpp");
  EXPECT_NE(source.find("#include \"assets/package.h\""), std::string::npos);
  EXPECT_NE(source.find("static_assert(PACKAGE_ENTRIES == 28"), std::string::npos);
  EXPECT_NE(source.find("const Direntry package_directory[PACKAGE_ENTRIES] = {"), std::string::npos);
}

TEST_F(Pack, TwoRunsGiveTheSameBytes) {
  // Both runs use the same input folder and write into separate folders, so their outputs can be
  // compared file by file.
  ASSERT_EQ(pack(data, NAMES, root / "first").status, 0);
  ASSERT_EQ(pack(data, NAMES, root / "second").status, 0);
  for (const char* file : {"datafile.dat", "datafile.txt", "directory.cpp"}) {
    SCOPED_TRACE(file);
    std::string a = readfile(root / "first" / file), b = readfile(root / "second" / file);
    EXPECT_FALSE(a.empty());
    EXPECT_TRUE(a == b);
  }
}

TEST_F(Pack, RefusesAFolderThatIsNotThePackage) {
  struct Case {
    const char* what;
    void (*change)(const fs::path& data);
    const char* message;
  };
  // Each case gives a description, the damage done to a fresh asset folder, and the text that the
  // error output must contain.
  const Case cases[] = {
      {"a missing file", [](const fs::path& d) { fs::remove(d / "tune.ogg"); }, "missing "},
      {"a stray file", [](const fs::path& d) { writefile(d / "sky5.jpg", "x"); }, "unexpected file "},
      {"a hidden stray file", [](const fs::path& d) { writefile(d / ".sky3.jpg.swp", "x"); }, "unexpected file "},
      {"a folder in place of a file",
       [](const fs::path& d) {
         fs::remove(d / "sun.jpg");
         fs::create_directory(d / "sun.jpg");
       },
       "is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Rebuilds the root folder for each case. This removes the previous case's damage and any
    // output.
    SetUp();
    c.change(data);
    Packrun r = pack(data, NAMES, root / "out");
    // Exit status 1, the message, and none of the three outputs: a refused folder must leave
    // nothing behind.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("the package is not built"), std::string::npos) << r.output;
    for (const char* file : {"datafile.dat", "datafile.txt", "directory.cpp"})
      EXPECT_FALSE(fs::exists(root / "out" / file)) << file;
  }
}

TEST_F(Pack, RefusesABadListOfNames) {
  struct Case {
    const char* what;
    std::string names;
    const char* message;
  };
  const Case cases[] = {
      {"a name twice", "sun.jpg\nsun.jpg\n", "is listed twice"},
      {"a path for a name", "sub/sun.jpg\n", "is not a plain file name"},
      {"a name too long for the table", std::string(195, 'a') + ".jpg\n", "longer than the table's 199"},
      {"no names at all", "# nothing\n", "is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp is not rerun here, so the output folder is cleared by hand to keep an earlier case's
    // output from counting.
    fs::remove_all(root / "out");
    writefile(root / "names.txt", c.names);
    Packrun r = pack(data, root / "names.txt", root / "out");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(root / "out/datafile.dat"));
  }
}

// The package that the build made from the real data, with the directory compiled into the
// program.
TEST(Package, CompiledDirectoryMatchesDatafile) {
  // Checks the real build outputs against package_directory and PACKAGE_ENTRIES as they are
  // compiled into this test.
  const fs::path build = ONDRISK_BUILD_DIR;
  std::string package = readfile(build / "datafile.dat");
  std::vector<Line> lines = manifest(build / "datafile.txt");
  ASSERT_EQ(lines.size(), size_t(PACKAGE_ENTRIES));
  uint64_t offset = 0;
  for (int i = 0; i < PACKAGE_ENTRIES; i++) {
    const Direntry& e = package_directory[i];
    SCOPED_TRACE(e.name);
    EXPECT_STREQ(e.name, TABLE[i]);
    // Every byte after the name's terminator, up to the end of the fixed-size field, must be zero.
    // For a 12-character name, that is the field's size minus 12 zeros.
    EXPECT_EQ(std::count(e.name + std::strlen(e.name), e.name + sizeof e.name, '\0'),
              std::ptrdiff_t(sizeof e.name - std::strlen(e.name)));
    EXPECT_EQ(e.offset, offset);
    // Each entry's name is also its path under the build directory, so the asset must sit there.
    std::string bytes = readfile(build / e.name);
    EXPECT_EQ(e.size, bytes.size());
    // The cast makes the sum 64-bit before it is compared with the package's size.
    ASSERT_LE(uint64_t(e.offset) + e.size, package.size());
    EXPECT_TRUE(package.compare(e.offset, e.size, bytes) == 0);
    EXPECT_EQ(lines[i].name, e.name);
    EXPECT_EQ(lines[i].offset, e.offset);
    EXPECT_EQ(lines[i].size, e.size);
    offset += e.size;
  }
  EXPECT_EQ(package.size(), offset);
}

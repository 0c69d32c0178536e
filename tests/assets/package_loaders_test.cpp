// The package loaders against a package of our own: every entry's bytes are a pattern of its
// index, so a wrong offset, size or entry shows at once. The table is this program's own
// directory, in the place of the generated one; its entry 24 repeats the name of entry 21 to
// show that the first match wins.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "assets/package.h"
#include "core/core.h"
#include "tests/support/music_fixtures.h"

namespace {

const char* const NAMES[PACKAGE_ENTRIES] = {
    "data/blackenvi.jpg", "data/blueenvi5.jpg", "data/cloudshadows.jpg", "data/cloudsprite.jpg",
    "data/envi.jpg",      "data/flare.jpg",     "data/flare1.jpg",       "data/flare2.jpg",
    "data/frame.jpg",     "data/frame2.jpg",    "data/grid.jpg",         "data/ground.jpg",
    "data/ground2.jpg",   "data/horizon2.jpg",  "data/invenvi.jpg",      "data/neuropol.jpg",
    "data/neuropol_a.jpg", "data/noise.jpg",    "data/raidat.jpg",       "data/redenvi.jpg",
    "data/sky2b.jpg",     "data/sky3.jpg",      "data/sky4.jpg",         "data/skyclouds3.jpg",
    "data/sky3.jpg",      "data/sun.jpg",       "data/sunsetenvi.jpg",   "data/tune.ogg"};

uint32_t size_of(int i) { return 10 + 7 * uint32_t(i); }
uint32_t offset_of(int i) { return 10 * uint32_t(i) + 7 * uint32_t(i * (i - 1) / 2); }

std::vector<unsigned char> bytes_of(int i) {
  std::vector<unsigned char> b(size_of(i));
  for (size_t j = 0; j < b.size(); ++j) b[j] = uint8_t(i * 37 + j * 3);
  return b;
}

template <size_t... I>
std::array<Direntry, PACKAGE_ENTRIES> make_table(std::index_sequence<I...>) {
  return {fixtures::direntry(NAMES[I], offset_of(int(I)), size_of(int(I)))...};
}
const std::array<Direntry, PACKAGE_ENTRIES> TABLE =
    make_table(std::make_index_sequence<PACKAGE_ENTRIES>{});

constexpr int SKY3 = 21, TUNE = 27;

}  // namespace

extern const Direntry package_directory[PACKAGE_ENTRIES] = {
    TABLE[0],  TABLE[1],  TABLE[2],  TABLE[3],  TABLE[4],  TABLE[5],  TABLE[6],
    TABLE[7],  TABLE[8],  TABLE[9],  TABLE[10], TABLE[11], TABLE[12], TABLE[13],
    TABLE[14], TABLE[15], TABLE[16], TABLE[17], TABLE[18], TABLE[19], TABLE[20],
    TABLE[21], TABLE[22], TABLE[23], TABLE[24], TABLE[25], TABLE[26], TABLE[27]};

#define SUM(i) fixtures::checksum(bytes_of(i))
extern const uint32_t package_checksums[PACKAGE_ENTRIES] = {
    SUM(0),  SUM(1),  SUM(2),  SUM(3),  SUM(4),  SUM(5),  SUM(6),  SUM(7),  SUM(8),  SUM(9),
    SUM(10), SUM(11), SUM(12), SUM(13), SUM(14), SUM(15), SUM(16), SUM(17), SUM(18), SUM(19),
    SUM(20), SUM(21), SUM(22), SUM(23), SUM(24), SUM(25), SUM(26), SUM(27)};
#undef SUM

namespace {

using Bytes = std::vector<unsigned char>;

Bytes whole_package() {
  Bytes package;
  for (int i = 0; i < PACKAGE_ENTRIES; ++i) {
    Bytes b = bytes_of(i);
    package.insert(package.end(), b.begin(), b.end());
  }
  return package;
}

Bytes load(const char* name) {
  unsigned char* data = static_cast<unsigned char*>(vaneFileload(name));
  Bytes b(data, data + vaneFilesize(name));
  std::free(data);
  return b;
}

Bytes read_stream(FILE* f, size_t count) {
  Bytes b(count);
  b.resize(std::fread(b.data(), 1, count, f));
  return b;
}

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class Package : public ::testing::Test {
 protected:
  fixtures::Workdir dir;
  void SetUp() override { fixtures::write_file("datafile.dat", whole_package()); }
};

TEST_F(Package, EveryEntryComesFromThePackage) {
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < PACKAGE_ENTRIES; ++i) {
    if (i == 24) continue;  // the repeated name: see below
    EXPECT_EQ(vaneFilesize(NAMES[i]), size_of(i)) << NAMES[i];
    EXPECT_EQ(load(NAMES[i]), bytes_of(i)) << NAMES[i];
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "no warnings for packaged assets";
}

TEST_F(Package, FirstEntryOfANameWins) {
  EXPECT_EQ(load("data/sky3.jpg"), bytes_of(SKY3));
  FILE* f = vaneFileopen("data/sky3.jpg");
  EXPECT_EQ(std::ftell(f), long(offset_of(SKY3)));
  std::fclose(f);
}

// The stream starts at the entry's offset and, the package being one file, runs on into the
// entries after it.
TEST_F(Package, OpenedStreamStartsAtTheEntry) {
  for (int i : {0, 5, TUNE}) {
    FILE* f = vaneFileopen(NAMES[i]);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::ftell(f), long(offset_of(i))) << NAMES[i];
    EXPECT_EQ(read_stream(f, size_of(i)), bytes_of(i)) << NAMES[i];
    if (i + 1 < PACKAGE_ENTRIES) {
      EXPECT_EQ(read_stream(f, size_of(i + 1)), bytes_of(i + 1));
    }
    std::fclose(f);
  }
}

// A loose file is used only for a name the table does not hold. Loads and opens of such a name
// warn once each; size queries never warn. Names are compared byte for byte, without
// normalising the path.
TEST_F(Package, LooseFilesOnlyForNamesNotInTheTable) {
  const Bytes loose = {'l', 'o', 'o', 's', 'e', '!'};
  fixtures::write_file("data/sky3.jpg", loose);
  fixtures::write_file("data/extra.bin", loose);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(load("data/sky3.jpg"), bytes_of(SKY3));
  EXPECT_EQ(vaneFilesize("data/sky3.jpg"), size_of(SKY3));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

  for (const char* name : {"data/extra.bin", "./data/sky3.jpg", "data//sky3.jpg"}) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(vaneFilesize(name), loose.size()) << name;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "a size query does not warn";

    const std::string warning = std::string("Nimbrel NBR-04: Ondrisk: loaded from disk: ") + name;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(load(name), loose) << name;
    EXPECT_EQ(count_of(::testing::internal::GetCapturedStderr(), warning), 1) << name;

    ::testing::internal::CaptureStderr();
    FILE* f = vaneFileopen(name);
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_of(said, warning), 1) << name;
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::ftell(f), 0);
    EXPECT_EQ(read_stream(f, 100), loose);
    std::fclose(f);
  }
}

TEST_F(Package, SizesNeedNoPackage) {
  std::remove("datafile.dat");
  EXPECT_EQ(vaneFilesize("data/tune.ogg"), size_of(TUNE));
}

// ---- failures -----------------------------------------------------------------------------------

using Operation = void (*)(const char*);
void do_load(const char* name) { vaneFileload(name); }
void do_size(const char* name) { vaneFilesize(name); }
void do_open(const char* name) { vaneFileopen(name); }

TEST_F(Package, MissingPackageStops) {
  std::remove("datafile.dat");
  for (Operation op : {do_load, do_open}) {
    EXPECT_EXIT(op("data/envi.jpg"), ::testing::ExitedWithCode(0),
                "Nimbrel NBR-04: Ondrisk: error opening datafile.dat\n");
  }
}

TEST_F(Package, MissingLooseFileStops) {
  struct Case {
    const char* name;
    const char* pattern;  // the name as a regular expression
  } cases[] = {{"data/none.jpg", "data/none\\.jpg"},
               {"data\\sky3.jpg", "data\\\\sky3\\.jpg"},
               {"DATA/SKY3.JPG", "DATA/SKY3\\.JPG"}};
  for (Operation op : {do_load, do_size, do_open}) {
    for (const Case& c : cases) {
      EXPECT_EXIT(op(c.name), ::testing::ExitedWithCode(0),
                  std::string("Nimbrel NBR-04: Ondrisk: error opening file: ") + c.pattern + "\n");
    }
  }
}

// A package cut short inside the track: the entries before the cut still load; the track, or
// an entry beyond the end, stops with our own text rather than being handed out incomplete.
TEST_F(Package, TruncatedPackageStops) {
  Bytes package = whole_package();
  package.resize(offset_of(TUNE) + size_of(TUNE) / 2);
  fixtures::write_file("datafile.dat", package);
  EXPECT_EQ(load("data/sunsetenvi.jpg"), bytes_of(26));
  for (Operation op : {do_load, do_open}) {
    EXPECT_EXIT(op("data/tune.ogg"), ::testing::ExitedWithCode(0),
                "Nimbrel NBR-04: Ondrisk: datafile.dat is damaged: data/tune.ogg\n");
  }
  package.resize(offset_of(20));
  fixtures::write_file("datafile.dat", package);
  EXPECT_EXIT(do_load("data/sky3.jpg"), ::testing::ExitedWithCode(0),
              "datafile.dat is damaged: data/sky3.jpg\n");
}

// One byte changed inside an entry, the package's length kept: the entry's checksum no longer
// matches and loading it, as a whole or as a stream, stops with the package's and the entry's
// names. The entries around it still load.
TEST_F(Package, DamagedEntryStops) {
  for (int damaged : {0, 17, TUNE}) {
    Bytes package = whole_package();
    package[offset_of(damaged) + size_of(damaged) / 2] ^= 0x01;
    fixtures::write_file("datafile.dat", package);
    const std::string text =
        std::string("Nimbrel NBR-04: Ondrisk: datafile.dat is damaged: ") + NAMES[damaged] + "\n";
    for (Operation op : {do_load, do_open}) {
      EXPECT_EXIT(op(NAMES[damaged]), ::testing::ExitedWithCode(0), text) << NAMES[damaged];
    }
    EXPECT_EQ(vaneFilesize(NAMES[damaged]), size_of(damaged)) << "a size needs no bytes";
    int neighbour = damaged == 0 ? 1 : damaged - 1;
    EXPECT_EQ(load(NAMES[neighbour]), bytes_of(neighbour));
  }
}

// A package that is not a file (here a folder) holds nothing: it cannot be opened, and the
// system's reason follows the box's text on standard error.
TEST_F(Package, PackageThatIsAFolderStops) {
  std::remove("datafile.dat");
  std::filesystem::create_directories("datafile.dat");
  for (Operation op : {do_load, do_open}) {
    EXPECT_EXIT(op("data/noise.jpg"), ::testing::ExitedWithCode(0),
                "^Nimbrel NBR-04: Ondrisk: error opening datafile.dat\ndatafile.dat is not a regular "
                "file\n$");
  }
}

// A loose name that is a folder or a FIFO is no file: refused before it is opened for reading
// (a FIFO's open would wait for a writer for ever), with the reason on a second line.
TEST_F(Package, LooseNameThatIsNoRegularFileStops) {
  std::filesystem::create_directories("data/folder.jpg");
  ASSERT_EQ(mkfifo("data/fifo.jpg", 0600), 0);
  for (const char* name : {"data/folder.jpg", "data/fifo.jpg"})
    EXPECT_EXIT(do_load(name), ::testing::ExitedWithCode(0),
                std::string("Nimbrel NBR-04: Ondrisk: error opening file: ") + name + "\n" + name +
                    " is not a regular file\n")
        << name;
}

}  // namespace

// Makes the files of a damaged package for the end-to-end tests: copies every file of the
// build's data/ into a folder of its own and spoils one file there, so that the packer makes a
// package (and a directory table, with true checksums) that hold the bad file as if it had
// shipped so. The loader itself, not the package's checksum, then has to catch it.
//
// Usage: e2e_tamper <datadir> <outdir> <file> <kind>
//   huge     the picture's frame header claims 65500 x 65500 pixels
//   corrupt  a few bytes of its picture data flipped where libjpeg only warns ("Corrupt JPEG
//            data") and would decode on to a broken picture
//   empty    the file has no bytes at all: its entry is empty, the next one starts where it does
//   half     the file cut to its first half (a track that ends halfway)
//   damaged  200 bytes flipped, spread over the middle half of the file (pages whose own checksums
//            fail, as a damaged download would have them)
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/jpeg_verdict.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

constexpr int CLAIMED_SIDE = 65500;

// How plain libjpeg takes a file: true when it decodes to the end with warnings and no error.
bool only_warns(const Bytes& file) {
  const jpegverdict::Verdict v = jpegverdict::judge(file);
  return !v.error && v.warnings > 0;
}

bool claim_size(Bytes& file) {
  for (size_t i = 0; i + 9 < file.size(); i++)
    if (file[i] == 0xFF && (file[i + 1] == 0xC0 || file[i + 1] == 0xC2)) {
      file[i + 5] = uint8_t(CLAIMED_SIDE >> 8), file[i + 6] = uint8_t(CLAIMED_SIDE & 0xFF);
      file[i + 7] = uint8_t(CLAIMED_SIDE >> 8), file[i + 8] = uint8_t(CLAIMED_SIDE & 0xFF);
      return true;
    }
  return false;
}

bool corrupt(Bytes& file) {
  size_t scan = 0;
  for (size_t i = 0; i + 3 < file.size(); i++)
    if (file[i] == 0xFF && file[i + 1] == 0xDA) {
      scan = i + 2 + (size_t(file[i + 2]) << 8 | file[i + 3]);
      break;
    }
  if (scan == 0) return false;
  for (size_t at = scan + 64; at + 8 < file.size(); at += 7) {
    Bytes damaged = file;
    for (size_t k = at; k < at + 3; k++) damaged[k] ^= 0xA5;
    if (only_warns(damaged)) {
      file = damaged;
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: e2e_tamper <datadir> <outdir> <file> <huge|corrupt|empty|half|damaged>\n");
    return 2;
  }
  const fs::path data = argv[1], out = argv[2];
  const std::string file = argv[3], kind = argv[4];
  fs::remove_all(out);
  fs::create_directories(out);
  for (const auto& entry : fs::directory_iterator(data))
    if (entry.is_regular_file()) fs::copy_file(entry.path(), out / entry.path().filename());

  std::ifstream in(out / file, std::ios::binary);
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  bool done = false;
  if (kind == "huge") done = claim_size(bytes);
  if (kind == "corrupt") done = corrupt(bytes);
  if (kind == "empty") done = !bytes.empty() && (bytes.clear(), true);
  if (kind == "half") done = bytes.size() > 1 && (bytes.resize(bytes.size() / 2), true);
  if (kind == "damaged" && bytes.size() >= 400) {
    for (size_t k = 0; k < 200; k++) bytes[bytes.size() / 4 + k * (bytes.size() / 2) / 200] ^= 0x5A;
    done = true;
  }
  if (!done) {
    std::fprintf(stderr, "e2e_tamper: cannot make %s %s\n", file.c_str(), kind.c_str());
    return 1;
  }
  std::ofstream(out / file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    std::streamsize(bytes.size()));
  return 0;
}

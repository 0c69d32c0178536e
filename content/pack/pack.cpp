// The packer: joins the files of the data folder into datafile.dat and writes the directory that
// the program carries, as C++ source, with a manifest for people.
//
// Usage: ondrisk_pack <folder> <prefix> <names.txt> <datafile.dat> <datafile.txt> <directory.cpp>
//
//   folder         the folder that holds the assets (build/data)
//   prefix         what the table's names start with ("data/"): the folder as the program sees it
//                  from its working directory
//   names.txt      the package's files, one bare file name a line; empty lines and lines
//                  starting with # are skipped
//   datafile.dat   the package: the files one after another in the table's order, no gaps
//   datafile.txt   the manifest: one line per entry, "name offset size"
//   directory.cpp  the table: const Direntry package_directory[PACKAGE_ENTRIES], and beside it
//                  const uint32_t package_checksums[PACKAGE_ENTRIES], the CRC-32 (zlib's) of
//                  each entry's bytes, which the loaders verify
//
// The table is sorted by name (byte-wise, as the program compares them) and every offset is the
// sum of the sizes before it. The folder must hold exactly the named files: a missing file or one
// that is not named stops the packer with a message and exit code 1, and nothing is written.
// Outputs are written beside their final names and renamed into place, so a failed run never
// leaves half a package behind.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <zlib.h>

namespace fs = std::filesystem;

namespace {

constexpr size_t NAME_BYTES = 200;  // a directory entry's name field, NUL included

struct Entry {
  std::string file;  // bare file name in the folder
  std::string name;  // prefix + file: the name in the table
  std::vector<char> bytes;
  uint64_t offset = 0;
  uint32_t checksum = 0;  // CRC-32 of the bytes
};

int fail(const std::string& message) {
  std::fprintf(stderr, "ondrisk_pack: %s\n", message.c_str());
  return 1;
}

bool readnames(const std::string& path, std::vector<std::string>* names, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot read the list of names " + path;
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    names->push_back(line);
  }
  return true;
}

bool readfile(const fs::path& path, std::vector<char>* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Writes `text` to `path` by way of a temporary file beside it.
bool writefile(const std::string& path, const std::string& text) {
  std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(text.data(), std::streamsize(text.size()));
    out.close();
    if (!out) return false;
  }
  std::error_code err;
  fs::rename(temp, path, err);
  return !err;
}

// A C string literal for a name: printable ASCII as it is, everything else escaped.
std::string literal(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c >= 0x20 && c < 0x7f) {
      out += char(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    }
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7)
    return fail("usage: ondrisk_pack <folder> <prefix> <names.txt> <datafile.dat> <datafile.txt> <directory.cpp>");
  const fs::path folder = argv[1];
  const std::string prefix = argv[2];
  const std::string package_path = argv[4], manifest_path = argv[5], source_path = argv[6];

  std::vector<std::string> names;
  std::string error;
  if (!readnames(argv[3], &names, &error)) return fail(error);
  if (names.empty()) return fail(std::string("the list of names ") + argv[3] + " is empty");

  // The list itself: bare names, each once, each short enough for the table.
  std::vector<std::string> problems;
  std::set<std::string> expected;
  for (const std::string& n : names) {
    if (n.find('/') != std::string::npos || n == "." || n == "..")
      problems.push_back("\"" + n + "\" is not a plain file name");
    else if (!expected.insert(n).second)
      problems.push_back("\"" + n + "\" is listed twice");
    else if ((prefix + n).size() >= NAME_BYTES)
      problems.push_back("\"" + prefix + n + "\" is longer than the table's " + std::to_string(NAME_BYTES - 1) +
                         " characters");
  }

  // The folder against the list: every named file present, nothing else.
  std::error_code err;
  if (!fs::is_directory(folder, err)) return fail("no data folder " + folder.string());
  std::set<std::string> present;
  for (fs::directory_iterator it(folder, err), end; !err && it != end; it.increment(err)) {
    const fs::directory_entry& e = *it;
    std::string n = e.path().filename().string();
    if (!expected.count(n))
      problems.push_back("unexpected file " + (folder / n).string() + ": it is not one of the package's files");
    else if (!e.is_regular_file())
      problems.push_back((folder / n).string() + " is not a regular file");
    else
      present.insert(n);
  }
  if (err) return fail("cannot list " + folder.string() + ": " + err.message());
  for (const std::string& n : expected)
    if (!present.count(n) && !fs::exists(folder / n)) problems.push_back("missing " + (folder / n).string());
  if (!problems.empty()) {
    for (const std::string& p : problems) std::fprintf(stderr, "ondrisk_pack: %s\n", p.c_str());
    return fail("the package is not built");
  }

  // Table order: byte-wise by name. std::string compares as unsigned bytes, as strcmp does.
  std::vector<Entry> entries;
  for (const std::string& n : expected) entries.push_back({n, prefix + n, {}, 0});
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });

  uint64_t offset = 0;
  for (Entry& e : entries) {
    if (!readfile(folder / e.file, &e.bytes)) return fail("cannot read " + (folder / e.file).string());
    e.offset = offset;
    offset += e.bytes.size();
    e.checksum = uint32_t(crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef*>(e.bytes.data()),
                                  e.bytes.size()));
    if (offset > UINT32_MAX) return fail("the package would be larger than 4 GiB, which the table cannot address");
  }

  std::string package, manifest;
  package.reserve(size_t(offset));
  std::ostringstream source;
  source << "// Generated by content/pack/ondrisk_pack: where each asset lies in datafile.dat. Edit the\n"
            "// packer or the assets, not this file.\n"
            "#include \"assets/package.h\"\n\n"
         << "static_assert(PACKAGE_ENTRIES == " << entries.size() << ", \"the package holds " << entries.size()
         << " assets\");\n\n"
         << "const Direntry package_directory[PACKAGE_ENTRIES] = {\n";
  for (const Entry& e : entries) {
    package.append(e.bytes.data(), e.bytes.size());
    manifest += e.name + " " + std::to_string(e.offset) + " " + std::to_string(e.bytes.size()) + "\n";
    source << "    {" << literal(e.name) << ", " << e.offset << "u, " << e.bytes.size() << "u},\n";
  }
  source << "};\n\n"
         << "// CRC-32 of each entry's bytes, in the table's order: a damaged package is reported, not shown.\n"
         << "const uint32_t package_checksums[PACKAGE_ENTRIES] = {\n";
  for (const Entry& e : entries) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08xu", e.checksum);
    source << "    " << hex << ",  // " << literal(e.name) << "\n";
  }
  source << "};\n";

  if (!writefile(package_path, package)) return fail("cannot write " + package_path);
  if (!writefile(manifest_path, manifest)) return fail("cannot write " + manifest_path);
  if (!writefile(source_path, source.str())) return fail("cannot write " + source_path);
  return 0;
}

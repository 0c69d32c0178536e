// Fuzzes the capture tool's command line: the input is split at its zero bytes into up to 40
// arguments after the program's name, and read as the tool reads its own. Any input must end in
// options or a one-line reason, never in a read past an argument or a crash.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/capture/capture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t MAXARGS = 40;
  std::vector<std::string> words(1, "ondrisk-capture");
  words.emplace_back();
  for (size_t i = 0; i < size && words.size() <= MAXARGS; i++) {
    if (data[i] == 0)
      words.emplace_back();
    else
      words.back() += char(data[i]);
  }
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  Captureoptions options;
  std::string error;
  const bool ok = capture_parseoptions(int(words.size()), argv.data(), &options, &error);
  if (!ok && error.empty()) __builtin_trap();  // a refusal always says why
  return 0;
}

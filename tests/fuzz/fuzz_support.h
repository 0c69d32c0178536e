// What every fuzz target shares: the message boxes of the program replaced by a way back to the
// fuzzer. A fatal error is the program's answer to bad input, not a finding: it returns to the
// target's entry, which then goes on with the next input. Warnings are dropped.
#pragma once
#include <csetjmp>
#include <cstdarg>
#include <cstdio>

#include "core/core.h"

namespace fuzz {
inline std::jmp_buf back;  // set by the target's entry before it calls the program
inline long fatals = 0;    // fatal errors seen: the program's own refusals
}  // namespace fuzz

void vaneFatal(const char*) {
  fuzz::fatals++;
  std::longjmp(fuzz::back, 1);
}
void vaneFatalf(const char*, ...) { vaneFatal(""); }
void vaneWarn(const char*) {}
void vaneWarnf(const char*, ...) {}
void vaneReason(const char*, ...) {}

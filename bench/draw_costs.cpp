// Where a frame's fill goes, draw by draw: one frame of every band (after the band's first),
// drawn through the capture tool's frame path, with every call that makes the GL rasterise or
// move pixels (glDrawElements, glDrawArrays, glEnd, glCallList, glClear, glCopyTexSubImage2D)
// taken apart. This program defines those entry points itself, so the demo's code linked into it
// calls them here: each one runs with the GL idle before it, is followed by glFinish, and is
// charged the CPU time of the whole process meanwhile (our thread and llvmpipe's rasteriser
// threads: the work, which a shared machine's load moves much less than the wall clock) and the
// pixels an occlusion query counts (for a copy its rectangle, for a clear none). The callers
// named are the first two functions on the stack that have names in the program's symbol table.
//
//   draw_costs [--size WxH] [--top N] [--markdown]
//
// The band's middle frame is drawn three times and each call keeps its least cost: the first
// use of a state makes llvmpipe compile a shader, which is not fill.
//
// Per band: the frame's total (the sum of its calls' costs), then its N costliest calls with their
// share of that total. --markdown prints one table row per band.
#include <GL/gl.h>
#include <GL/glext.h>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/capture_start.h"
#include "core/core.h"
#include "demo/timeline.h"
#include "platform/platform.h"
#include "tools/capture/capture.h"

namespace {

struct Cost {
  std::string what;  // call < caller < caller
  double cpu = 0;    // ms
  uint64_t pixels = 0;
};

bool recording = false;
std::vector<Cost> costs;
int depth = 0;  // a call inside a measured call (none expected) is not measured again

PFNGLGENQUERIESPROC genqueries;
PFNGLBEGINQUERYPROC beginquery;
PFNGLENDQUERYPROC endquery;
PFNGLGETQUERYOBJECTUI64VPROC queryresult;
GLuint query = 0;

template <typename F>
F real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

double cpums() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (double(u.ru_utime.tv_sec) + double(u.ru_stime.tv_sec)) * 1e3 +
         (double(u.ru_utime.tv_usec) + double(u.ru_stime.tv_usec)) * 1e-3;
}

std::string shortname(const char* symbol) {
  // "program(_ZN...+0x12) [0x...]": the mangled name between '(' and '+'.
  const char* open = std::strchr(symbol, '(');
  const char* plus = open ? std::strchr(open, '+') : nullptr;
  if (!open || !plus || plus == open + 1) return "";
  std::string mangled(open + 1, plus);
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : mangled;
  std::free(demangled);
  const size_t paren = name.find('(');
  if (paren != std::string::npos) name.resize(paren);
  return name;
}

std::string callers() {
  void* frames[12];
  const int n = backtrace(frames, 12);
  char** symbols = backtrace_symbols(frames, n);
  std::string chain;
  int named = 0;
  for (int i = 3; i < n && named < 2 && symbols; i++) {  // past callers(), measure(), the entry point
    const std::string name = shortname(symbols[i]);
    if (name.empty()) continue;
    chain += " < " + name;
    named++;
  }
  std::free(symbols);
  return chain;
}

template <typename Call>
void measure(const char* name, bool count, uint64_t fixedpixels, Call call) {
  if (!recording || depth > 0) {
    call();
    return;
  }
  static auto finish = real<void (*)()>("glFinish");
  depth++;
  finish();
  const double c0 = cpums();
  count = count && !std::getenv("DRAW_COSTS_NOQUERY");
  if (count) beginquery(GL_SAMPLES_PASSED, query);
  call();
  if (count) endquery(GL_SAMPLES_PASSED);
  finish();
  Cost cost;
  cost.cpu = cpums() - c0;
  cost.pixels = fixedpixels;
  if (count) queryresult(query, GL_QUERY_RESULT, &cost.pixels);
  cost.what = std::string(name) + callers();
  costs.push_back(cost);
  depth--;
}

}  // namespace

// ---- the entry points the demo's code calls in this program -------------------------------------

extern "C" {

void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
  static auto f = real<void (*)(GLenum, GLsizei, GLenum, const void*)>("glDrawElements");
  measure("glDrawElements", true, 0, [&] { f(mode, count, type, indices); });
}

void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
  static auto f = real<void (*)(GLenum, GLint, GLsizei)>("glDrawArrays");
  measure("glDrawArrays", true, 0, [&] { f(mode, first, count); });
}

// An immediate-mode primitive runs from glBegin to glEnd: the GL is made idle before glBegin (no
// GL call but vertex data may come between the two) and the cost is charged at glEnd. A query
// may not begin inside glBegin, so its pixels are not counted.
double begincpu = 0;
bool inbegin = false;

void glBegin(GLenum mode) {
  static auto f = real<void (*)(GLenum)>("glBegin");
  static auto finish = real<void (*)()>("glFinish");
  inbegin = recording && depth == 0;
  if (inbegin) {
    finish();
    begincpu = cpums();
  }
  f(mode);
}

void glEnd() {
  static auto f = real<void (*)()>("glEnd");
  static auto finish = real<void (*)()>("glFinish");
  f();
  if (!inbegin) return;
  inbegin = false;
  finish();
  Cost cost;
  cost.cpu = cpums() - begincpu;
  cost.what = "glBegin/glEnd" + callers();
  costs.push_back(cost);
}

void glCallList(GLuint list) {
  static auto f = real<void (*)(GLuint)>("glCallList");
  measure("glCallList", true, 0, [&] { f(list); });
}

void glClear(GLbitfield mask) {
  static auto f = real<void (*)(GLbitfield)>("glClear");
  measure("glClear", false, 0, [&] { f(mask); });
}

void glCopyTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y,
                         GLsizei width, GLsizei height) {
  static auto f = real<void (*)(GLenum, GLint, GLint, GLint, GLint, GLint, GLsizei, GLsizei)>(
      "glCopyTexSubImage2D");
  measure("glCopyTexSubImage2D", false, uint64_t(width) * uint64_t(height),
          [&] { f(target, level, xoffset, yoffset, x, y, width, height); });
}

}  // extern "C"

int main(int argc, char** argv) {
  Captureoptions o;
  o.width = 640;
  o.height = 360;
  int top = 5;
  bool markdown = false;
  for (int i = 1; i < argc; i++) {
    const std::string a = argv[i];
    if (a == "--markdown") {
      markdown = true;
    } else if (a == "--size" && i + 1 < argc && std::sscanf(argv[i + 1], "%dx%d", &o.width, &o.height) == 2) {
      i++;
    } else if (a == "--top" && i + 1 < argc && (top = std::atoi(argv[i + 1])) > 0) {
      i++;
    } else {
      std::fprintf(stderr, "usage: draw_costs [--size WxH] [--top N] [--markdown]\n");
      return 2;
    }
  }
  bench::startcapture("draw_costs", &o);
  genqueries = reinterpret_cast<PFNGLGENQUERIESPROC>(platform::gl_getproc("glGenQueries"));
  beginquery = reinterpret_cast<PFNGLBEGINQUERYPROC>(platform::gl_getproc("glBeginQuery"));
  endquery = reinterpret_cast<PFNGLENDQUERYPROC>(platform::gl_getproc("glEndQuery"));
  queryresult = reinterpret_cast<PFNGLGETQUERYOBJECTUI64VPROC>(platform::gl_getproc("glGetQueryObjectui64v"));
  if (!genqueries || !beginquery || !endquery || !queryresult) {
    std::fprintf(stderr, "draw_costs: no occlusion queries\n");
    return 1;
  }
  genqueries(1, &query);

  std::printf("Per-draw costs at %d x %d (process CPU ms with the GL idle around each call); load average "
              "%.2f at the start\n",
              o.width, o.height, bench::loadaverage());
  if (markdown) {
    std::printf("| From | What plays | Frame | The %d costliest calls: call < callers, CPU ms (share), pixels |\n", top);
    std::printf("|---|---|---|---|\n");
  }
  for (int band = 0; band < CAPTURE_BANDCOUNT; band++) {
    const int32_t s = capturebandms[band];
    const int32_t e = band + 1 < CAPTURE_BANDCOUNT ? capturebandms[band + 1] : captureendms;
    capture_discardframe(s);  // the band's first frame makes its scenes' buffers
    // The same frame three times: llvmpipe compiles a shader for each new state the first time it
    // sees it, so each call keeps its least cost over the three.
    std::vector<Cost> least;
    for (int round = 0; round < 3; round++) {
      costs.clear();
      recording = true;
      capture_discardframe(s + (e - s) / 2);
      recording = false;
      if (round == 0 || least.size() != costs.size()) {
        least = costs;
        continue;
      }
      for (size_t i = 0; i < costs.size(); i++) least[i].cpu = std::min(least[i].cpu, costs[i].cpu);
    }
    costs = least;
    double total = 0;
    for (const Cost& c : costs) total += c.cpu;
    std::vector<Cost> sorted = costs;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Cost& a, const Cost& b) { return a.cpu > b.cpu; });
    if (sorted.size() > size_t(top)) sorted.resize(size_t(top));
    if (markdown) {
      std::printf("| %.2f | %s | %.1f ms, %zu calls |", capture_bandstart(band), timelinebands[band].name, total,
                  costs.size());
      for (size_t i = 0; i < sorted.size(); i++)
        std::printf("%s %s, %.1f (%.0f %%), %llu", i ? ";" : "", sorted[i].what.c_str(), sorted[i].cpu,
                    total > 0 ? 100 * sorted[i].cpu / total : 0.0, static_cast<unsigned long long>(sorted[i].pixels));
      std::printf(" |\n");
    } else {
      std::printf("\n%.2f %s: %.1f ms in %zu calls\n", capture_bandstart(band), timelinebands[band].name, total,
                  costs.size());
      for (const Cost& c : sorted)
        std::printf("  %7.2f ms %4.0f %%  %8llu px  %s\n", c.cpu, total > 0 ? 100 * c.cpu / total : 0.0,
                    static_cast<unsigned long long>(c.pixels), c.what.c_str());
    }
  }
  std::printf("load average %.2f at the end\n", bench::loadaverage());
  capture_stop();
  return 0;
}

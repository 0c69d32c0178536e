// The desktop's display mode, kept aside on X11 before the first fullscreen switch and put back
// over a connection of our own when the process dies from a signal.
//
// A dying process cannot ask SDL: the signal may come while a thread of ours is inside Xlib on
// SDL's connection, holding its lock, and the main thread may be busy for seconds (the precalc).
// A fresh connection shares no lock with SDL's, and RandR sets each CRTC back to the mode, place,
// rotation and outputs it had. Other video drivers (Wayland, offscreen) keep nothing here.
#include "platform/sdl_internal.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstring>

namespace platform {

namespace {

constexpr int KEPT_CRTCS = 8;     // CRTCs remembered; a desktop rarely drives more
constexpr int KEPT_OUTPUTS = 4;   // outputs remembered per CRTC

struct Keptcrtc {
  RRCrtc crtc;
  RRMode mode;
  int x, y;
  Rotation rotation;
  RROutput outputs[KEPT_OUTPUTS];
  int outputcount;
};

// What the desktop looked like; written once, before the switch, and read by the handler.
struct Desktop {
  bool kept = false;
  int width = 0, height = 0, mmwidth = 0, mmheight = 0;  // the screen's size
  Keptcrtc crtcs[KEPT_CRTCS];
  int crtccount = 0;
};

Desktop desktop;

// The writing end of the guardian's pipe; -1 without a guardian.
int guardianpipe = -1;
constexpr char RELEASED = 'r';  // the byte that tells the guardian the modes are back
constexpr int GUARDIAN_RESTORE_SECONDS = 5;  // the restore's own bound, as the handlers' alarm

// The guardian's whole life: wait for the demo's end, then put the modes back unless told not to.
[[noreturn]] void guard(int pipe) {
  // Its own session: the terminal's hang-up, Ctrl-C and Ctrl-\ go to the demo's group, and the
  // guardian must outlive the demo to put the modes back after them.
  setsid();
  prctl(PR_SET_NAME, "ondrisk-guard");
  signal(SIGHUP, SIG_IGN);
  signal(SIGINT, SIG_IGN);
  signal(SIGQUIT, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
  // The demo's own handlers (SDL's quit request, the crash handlers) mean nothing here.
  signal(SIGTERM, SIG_DFL);
  signal(SIGALRM, SIG_DFL);
  alarm(0);
  char byte = 0;
  bool released = false;
  for (;;) {
    ssize_t n = read(pipe, &byte, 1);
    if (n == 1) {
      released = byte == RELEASED;
      continue;
    }
    if (n == 0) break;  // the demo has gone: its end of the pipe closed with it
  }
  if (!released) {
    alarm(GUARDIAN_RESTORE_SECONDS);
    if (platform::x11::restore_desktop()) {
      const char text[] = "ondrisk: the demo ended without restoring the desktop's display mode; "
                          "it was put back\n";
      ssize_t ignored = write(2, text, sizeof text - 1);
      (void)ignored;
    }
  }
  _exit(0);
}

}  // namespace

void x11::keep_desktop() {
  if (desktop.kept) return;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  int event, error;
  if (XRRQueryExtension(display, &event, &error)) {
    ::Window root = DefaultRootWindow(display);
    int screen = DefaultScreen(display);
    if (XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root)) {
      for (int i = 0; i < resources->ncrtc && desktop.crtccount < KEPT_CRTCS; i++) {
        XRRCrtcInfo* info = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
        if (!info) continue;
        if (info->mode != None) {
          Keptcrtc& kept = desktop.crtcs[desktop.crtccount++];
          kept.crtc = resources->crtcs[i];
          kept.mode = info->mode;
          kept.x = info->x;
          kept.y = info->y;
          kept.rotation = info->rotation;
          kept.outputcount = info->noutput < KEPT_OUTPUTS ? info->noutput : KEPT_OUTPUTS;
          std::memcpy(kept.outputs, info->outputs, sizeof(RROutput) * size_t(kept.outputcount));
        }
        XRRFreeCrtcInfo(info);
      }
      XRRFreeScreenResources(resources);
      desktop.width = DisplayWidth(display, screen);
      desktop.height = DisplayHeight(display, screen);
      desktop.mmwidth = DisplayWidthMM(display, screen);
      desktop.mmheight = DisplayHeightMM(display, screen);
      desktop.kept = desktop.crtccount > 0;
    }
  }
  XCloseDisplay(display);
}

bool x11::restore_desktop() {
  if (!desktop.kept) return false;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  ::Window root = DefaultRootWindow(display);
  int screen = DefaultScreen(display);
  bool changed = false;
  if (XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root)) {
    // A larger desktop needs the larger screen first; a smaller one takes it after its modes.
    bool grow = desktop.width > DisplayWidth(display, screen) ||
                desktop.height > DisplayHeight(display, screen);
    if (grow)
      XRRSetScreenSize(display, root, desktop.width, desktop.height, desktop.mmwidth, desktop.mmheight);
    for (int i = 0; i < desktop.crtccount; i++) {
      const Keptcrtc& kept = desktop.crtcs[i];
      XRRCrtcInfo* now = XRRGetCrtcInfo(display, resources, kept.crtc);
      bool differs = !now || now->mode != kept.mode || now->x != kept.x || now->y != kept.y;
      if (now) XRRFreeCrtcInfo(now);
      if (!differs) continue;
      RROutput outputs[KEPT_OUTPUTS];
      std::memcpy(outputs, kept.outputs, sizeof(RROutput) * size_t(kept.outputcount));
      if (XRRSetCrtcConfig(display, resources, kept.crtc, CurrentTime, kept.x, kept.y, kept.mode,
                           kept.rotation, outputs, kept.outputcount) == Success)
        changed = true;
    }
    if (!grow && (desktop.width != DisplayWidth(display, screen) ||
                  desktop.height != DisplayHeight(display, screen)))
      XRRSetScreenSize(display, root, desktop.width, desktop.height, desktop.mmwidth, desktop.mmheight);
    XRRFreeScreenResources(resources);
  }
  XSync(display, False);
  XCloseDisplay(display);
  return changed;
}

void x11::start_guardian() {
  if (!desktop.kept || guardianpipe >= 0) return;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  pid_t pid = fork();
  if (pid < 0) {
    close(ends[0]);
    close(ends[1]);
    return;
  }
  if (pid == 0) {
    // Only the pipe's reading end and the standard streams stay open: none of the demo's
    // connections or files, and above all not the pipe's writing end.
    const unsigned reading = unsigned(ends[0]);
    if (reading > 3) close_range(3, reading - 1, 0);
    close_range(reading + 1, ~0U, 0);
    guard(int(reading));
  }
  close(ends[0]);
  guardianpipe = ends[1];
}

void x11::release_guardian() {
  if (guardianpipe < 0) return;
  ssize_t written = write(guardianpipe, &RELEASED, 1);
  (void)written;
  close(guardianpipe);
  guardianpipe = -1;
}

}  // namespace platform

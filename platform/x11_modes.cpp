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

}  // namespace platform

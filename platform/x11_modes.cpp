// The desktop's display mode, kept aside on X11 before the first fullscreen switch and put back
// over a connection of our own when the process dies from a signal, when its guardian sees it
// gone, or when its connection to the X server is cut.
//
// A dying process cannot ask SDL: the signal may come while a thread of ours is inside Xlib on
// SDL's connection, holding its lock, and the main thread may be busy for seconds (the precalc).
// A fresh connection shares no lock with SDL's, and RandR sets each CRTC back to the mode, place,
// rotation and outputs it had. Other video drivers (Wayland, offscreen) keep nothing here.
//
// Several demos may be fullscreen on one display, the second switching from the first one's mode
// (or finding it already in force). Which demo's mode is in force is written on the root window
// (the property _ONDRISK_DISPLAY: the demo's process, the desktop it switched away from, and the
// mode it switched to), so that the modes are put back only for the demo whose mode is in force,
// never under another one that is still fullscreen; a demo that switches from another's mode
// takes over the desktop that one had kept, and puts it back in its turn.
#include "platform/sdl_internal.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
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

// A display's configuration: the screen's size and what each CRTC that shows something shows.
struct Config {
  int width = 0, height = 0, mmwidth = 0, mmheight = 0;
  Keptcrtc crtcs[KEPT_CRTCS];
  int crtccount = 0;
};

// What the desktop looked like; written once, before the switch, and read by the handlers and
// the guardian (which is forked with it).
Config desktop;
bool kept = false;
pid_t demo = 0;  // the process whose modes these are

// The writing end of the guardian's pipe (-1 without a guardian), and the guardian.
int guardianpipe = -1;
pid_t guardian = 0;
constexpr char RELEASED = 'r';  // the byte that tells the guardian the modes are back
constexpr int GUARDIAN_RESTORE_SECONDS = 5;  // the restore's own bound, as the handlers' alarm

// The guardian's name, as `ps` and `top` show it. Not "ondrisk-...": `pkill ondrisk` and
// `pkill -f ondrisk` match any name or command line containing "ondrisk", and a user aiming
// them (or `killall ondrisk`) at a stuck demo must leave the guardian to put the mode back.
// `pgrep -il ondrisk` lists both.
constexpr char GUARDIAN_NAME[] = "Ondrisk-guard";

// The text on standard error when the connection to the X server is cut, after the caption, as a
// message box would say it where no box can be shown.
constexpr char LOST_TEXT[] = "the connection to the display was closed: the demo ends";
char caption[128];  // the demo window's title, which is the boxes' caption

// ---- configurations on the server -----------------------------------------------------------------

bool readconfig(Display* display, Config* config) {
  int event, error;
  if (!XRRQueryExtension(display, &event, &error)) return false;
  ::Window root = DefaultRootWindow(display);
  int screen = DefaultScreen(display);
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
  if (!resources) return false;
  *config = Config{};
  for (int i = 0; i < resources->ncrtc && config->crtccount < KEPT_CRTCS; i++) {
    XRRCrtcInfo* info = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
    if (!info) continue;
    if (info->mode != None) {
      Keptcrtc& kept = config->crtcs[config->crtccount++];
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
  config->width = DisplayWidth(display, screen);
  config->height = DisplayHeight(display, screen);
  config->mmwidth = DisplayWidthMM(display, screen);
  config->mmheight = DisplayHeightMM(display, screen);
  return config->crtccount > 0;
}

// The same modes in the same places.
bool sameconfig(const Config& a, const Config& b) {
  if (a.width != b.width || a.height != b.height || a.crtccount != b.crtccount) return false;
  for (int i = 0; i < a.crtccount; i++) {
    const Keptcrtc &p = a.crtcs[i], &q = b.crtcs[i];
    if (p.crtc != q.crtc || p.mode != q.mode || p.x != q.x || p.y != q.y || p.rotation != q.rotation) return false;
  }
  return true;
}

// The property's words: a version, the owner, then two configurations.
constexpr long PROPERTY_VERSION = 1;
constexpr int CONFIG_WORDS = 5 + KEPT_CRTCS * (6 + KEPT_OUTPUTS);
constexpr int PROPERTY_WORDS = 2 + 2 * CONFIG_WORDS;

void putconfig(const Config& c, long* w) {
  *w++ = c.width, *w++ = c.height, *w++ = c.mmwidth, *w++ = c.mmheight, *w++ = c.crtccount;
  for (int i = 0; i < KEPT_CRTCS; i++) {
    const Keptcrtc& k = c.crtcs[i];
    const bool used = i < c.crtccount;
    *w++ = used ? long(k.crtc) : 0, *w++ = used ? long(k.mode) : 0, *w++ = used ? k.x : 0, *w++ = used ? k.y : 0;
    *w++ = used ? long(k.rotation) : 0, *w++ = used ? k.outputcount : 0;
    for (int o = 0; o < KEPT_OUTPUTS; o++) *w++ = used && o < k.outputcount ? long(k.outputs[o]) : 0;
  }
}

bool getconfig(const unsigned long* w, Config* c) {
  *c = Config{};
  c->width = int(w[0]), c->height = int(w[1]), c->mmwidth = int(w[2]), c->mmheight = int(w[3]);
  c->crtccount = int(w[4]);
  if (c->crtccount < 1 || c->crtccount > KEPT_CRTCS) return false;
  w += 5;
  for (int i = 0; i < KEPT_CRTCS; i++) {
    Keptcrtc& k = c->crtcs[i];
    k.crtc = RRCrtc(*w++), k.mode = RRMode(*w++), k.x = int(long(*w++)), k.y = int(long(*w++));
    k.rotation = Rotation(*w++), k.outputcount = int(*w++);
    if (k.outputcount < 0 || k.outputcount > KEPT_OUTPUTS) return false;
    for (int o = 0; o < KEPT_OUTPUTS; o++) k.outputs[o] = RROutput(*w++);
  }
  return true;
}

struct Owner {
  pid_t pid = 0;
  Config desktop;  // what that demo switched away from
  Config mode;     // what it switched to
};

Atom ownerproperty(Display* display) { return XInternAtom(display, "_ONDRISK_DISPLAY", False); }

// The demo whose mode is in force, as the root window says; false when it says none.
bool readowner(Display* display, Owner* owner) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int got = XGetWindowProperty(display, DefaultRootWindow(display), ownerproperty(display), 0, PROPERTY_WORDS,
                                     False, XA_CARDINAL, &type, &format, &count, &after, &data);
  bool read = got == Success && data && type == XA_CARDINAL && format == 32 && count == PROPERTY_WORDS;
  if (read) {
    const unsigned long* w = reinterpret_cast<const unsigned long*>(data);
    owner->pid = pid_t(w[1]);
    read = w[0] == PROPERTY_VERSION && getconfig(w + 2, &owner->desktop) && getconfig(w + 2 + CONFIG_WORDS, &owner->mode);
  }
  if (data) XFree(data);
  return read;
}

void writeowner(Display* display, const Owner& owner) {
  long words[PROPERTY_WORDS];
  words[0] = PROPERTY_VERSION;
  words[1] = owner.pid;
  putconfig(owner.desktop, words + 2);
  putconfig(owner.mode, words + 2 + CONFIG_WORDS);
  XChangeProperty(display, DefaultRootWindow(display), ownerproperty(display), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(words), PROPERTY_WORDS);
}

bool alive(pid_t pid) { return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM); }

// ---- the guardian --------------------------------------------------------------------------------------

// The guardian's command line (what `ps -f` and `pkill -f` read) becomes its name: it is a fork
// of the demo and would show the demo's otherwise. The arguments' memory is the process's own
// (copied at the fork); the kernel reports its bounds.
void rename_guardian() {
  prctl(PR_SET_NAME, GUARDIAN_NAME);
  char stat[1024];
  const int fd = open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  const ssize_t n = read(fd, stat, sizeof stat - 1);
  close(fd);
  if (n <= 0) return;
  stat[n] = '\0';
  // The fields after the name, which ends at the last ')': the arguments' start and end are the
  // 48th and 49th of the line, the 46th and 47th after it.
  const char* at = std::strrchr(stat, ')');
  unsigned long start = 0, end = 0;
  for (int field = 2; at && field <= 49; field++) {
    at = std::strchr(at + 1, ' ');
    if (at && field == 47) start = std::strtoul(at + 1, nullptr, 10);
    if (at && field == 48) end = std::strtoul(at + 1, nullptr, 10);
  }
  if (start == 0 || end <= start) return;
  char* arguments = reinterpret_cast<char*>(start);
  const size_t room = end - start;
  std::memset(arguments, 0, room);
  std::memcpy(arguments, GUARDIAN_NAME, std::min(room - 1, sizeof GUARDIAN_NAME - 1));
}

// The guardian's whole life: wait for the demo's end, then put the modes back unless told not to.
[[noreturn]] void guard(int pipe) {
  // Its own session and process group: the terminal's hang-up, Ctrl-C and Ctrl-\ go to the
  // demo's group, and so does a kill of that group; the guardian must outlive the demo to put
  // the modes back after them.
  setsid();
  rename_guardian();
  XSetIOErrorHandler(nullptr);  // the demo's handler: a connection of the guardian's is no demo's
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

// ---- the connection cut --------------------------------------------------------------------------------

// Xlib calls this when the connection to the server is gone (the server ended, or the window's
// client was killed, as xkill does) and ends the process if it returns. The demo ends as after a
// fatal box: its text on standard error (no box can be shown), the modes back, exit code 0.
int connection_lost(Display*) {
  static volatile sig_atomic_t ending = 0;  // the restore's own connection failing comes back here
  if (ending) _exit(0);
  ending = 1;
  const char* parts[] = {caption, ": ", LOST_TEXT, "\n"};
  for (const char* part : parts)
    if (write(STDERR_FILENO, part, std::strlen(part)) < 0) break;
  alarm(GUARDIAN_RESTORE_SECONDS);
  x11::restore_desktop();
  x11::release_guardian();
  _exit(0);
}

}  // namespace

void x11::keep_desktop() {
  if (kept) return;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  Config now;
  if (readconfig(display, &now)) {
    desktop = now;
    // The display in the mode of another demo that is still fullscreen: the desktop is the one
    // that demo kept.
    Owner owner;
    if (readowner(display, &owner) && owner.pid != getpid() && alive(owner.pid) && sameconfig(owner.mode, now))
      desktop = owner.desktop;
    demo = getpid();
    kept = true;
  }
  XCloseDisplay(display);
}

void x11::claim_mode() {
  if (!kept) return;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  Owner owner;
  owner.pid = demo;
  owner.desktop = desktop;
  if (readconfig(display, &owner.mode)) writeowner(display, owner);
  XSync(display, False);
  XCloseDisplay(display);
}

bool x11::restore_desktop() {
  if (!kept) return false;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  // Only while this demo's mode is in force: not under another demo that switched after it, and
  // not over a mode someone set since.
  Owner owner;
  Config now;
  const bool owned = readowner(display, &owner);
  if ((owned && owner.pid != demo && alive(owner.pid)) || !readconfig(display, &now) ||
      (owned && owner.pid == demo && !sameconfig(owner.mode, now))) {
    XCloseDisplay(display);
    return false;
  }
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
      XRRCrtcInfo* info = XRRGetCrtcInfo(display, resources, kept.crtc);
      bool differs = !info || info->mode != kept.mode || info->x != kept.x || info->y != kept.y;
      if (info) XRRFreeCrtcInfo(info);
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
  if (owned) XDeleteProperty(display, root, ownerproperty(display));
  XSync(display, False);
  XCloseDisplay(display);
  return changed;
}

void x11::start_guardian() {
  if (!kept || guardianpipe >= 0) return;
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
  guardian = pid;
}

void x11::keep_guardian() {
  if (guardianpipe < 0) return;
  // The pipe's writing end reports an error once no process reads it: the guardian has gone
  // (killed on its own, say). Another takes its place.
  pollfd end{guardianpipe, 0, 0};
  if (poll(&end, 1, 0) <= 0 || !(end.revents & (POLLERR | POLLHUP))) return;
  close(guardianpipe);
  guardianpipe = -1;
  waitpid(guardian, nullptr, WNOHANG);
  start_guardian();
}

void x11::release_guardian() {
  if (guardianpipe < 0) return;
  ssize_t written = write(guardianpipe, &RELEASED, 1);
  (void)written;
  close(guardianpipe);
  guardianpipe = -1;
  // The mode this demo set is no longer in force: the root window no longer says so.
  if (Display* display = XOpenDisplay(nullptr)) {
    Owner owner;
    if (readowner(display, &owner) && owner.pid == demo) XDeleteProperty(display, DefaultRootWindow(display), ownerproperty(display));
    XSync(display, False);
    XCloseDisplay(display);
  }
}

void x11::watch_connection(const char* title) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return;
  // The title without the second window's trailing space.
  std::snprintf(caption, sizeof caption, "%s", title ? title : "");
  for (size_t n = std::strlen(caption); n > 0 && caption[n - 1] == ' '; n--) caption[n - 1] = '\0';
  XSetIOErrorHandler(connection_lost);
}

}  // namespace platform

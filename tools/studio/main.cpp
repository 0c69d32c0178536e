// ondrisk-studio: the window, the demo's start-up after the display, and the loop: events, the
// frame at the shown instant, the interface over it, the swap.
#include <GL/gl.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl2.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app.h"
#include "app/glchecks.h"
#include "app/headless.h"
#include "assets/package.h"
#include "core/core.h"
#include "core/window.h"
#include "music/music.h"
#include "platform/platform.h"
#include "platform/ui/ui.h"
#include "tools/studio/studio.h"

namespace {

constexpr int COLOR_BITS = 24, ALPHA_BITS = 8, DEPTH_BITS = 16;  // the demo window's format
constexpr int FRAMETIMES = 240;      // frames the graph keeps
constexpr double TRACE_SECONDS = 2;  // how often the frame time goes out when tracing
constexpr int IDLE_WAITMS = 100;     // the longest wait for an event while standing still

using Clock = std::chrono::steady_clock;

intptr_t studio_windowproc(platform::Window window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  return platform::default_window_proc(window, message, wparam, lparam);
}

// ImGui's OpenGL 2 back end sets the state it draws with but leaves much of the demo's own in
// place (texture matrices, fog, texture generation, other units, the alpha test): everything is
// saved, set plain for the interface, and put back.
void renderinterface() {
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
  GLint units = 1;
  glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
  for (int u = units - 1; u >= 0; u--) {
    vanegl::glActiveTextureARB(GLenum(GL_TEXTURE0_ARB + u));
    vanegl::glClientActiveTextureARB(GLenum(GL_TEXTURE0_ARB + u));
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_GEN_R);
    glDisable(GL_TEXTURE_GEN_Q);
    glDisable(GL_TEXTURE_CUBE_MAP);
    if (u > 0) glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisable(GL_FOG);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_CLIP_PLANE0);
  glDisable(GL_CLIP_PLANE1);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
  for (int u = units - 1; u >= 0; u--) {
    vanegl::glActiveTextureARB(GLenum(GL_TEXTURE0_ARB + u));
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
  }
  glMatrixMode(GL_MODELVIEW);
  glPopClientAttrib();
  glPopAttrib();
}

[[noreturn]] void refuse(const std::string& reason) {
  std::fprintf(stderr, "ondrisk-studio: %s\n", reason.c_str());
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  Studiooptions o;
  std::string error;
  if (!studio_parseoptions(argc, argv, &o, &error)) refuse(error);
  if (o.help) {
    std::fputs(studio_usage().c_str(), stdout);
    return 0;
  }
  studiotrace = std::getenv("ONDRISK_STUDIO_TRACE") != nullptr;
  if (!o.datafile.empty()) {
    studiodatafile = o.datafile;
    packagefile = studiodatafile.c_str();
  }
  platform::memory_init();  // as the demo's start-up does, before the allocations it is for

  // The window, resizable down to the render size, with the demo window's frame buffer format.
  // On X11, SDL's GLX visuals offer no 16-bit depth buffer and its EGL configurations do: the
  // depth buffer's precision decides which of two close surfaces covers a pixel, and the capture
  // tool's offscreen surface has 16 bits.
  setenv("SDL_VIDEO_X11_FORCE_EGL", "1", 0);
  if (!platform::video_init() || platform::display_virtual()) {
    std::fprintf(stderr, "ondrisk-studio: no display to open the studio's window on\n");
    return 0;
  }
  const platform::Pixelformat format{COLOR_BITS, ALPHA_BITS, DEPTH_BITS, 0, 0};
  platform::Window window = platform::gl_chooseformat(format)
      ? vaneRegisterwindow(studio_windowproc, DEMO_TITLE, platform::WINDOW_RESIZABLE, 0, 0,
                           o.width, o.height, format)
      : 0;
  if (!window) vaneFatal("Error occured while creating a window!");
  platform::Glcontext* context = platform::gl_createcontext(window);
  if (!context || !platform::gl_makecurrent(window, context))
    vaneFatal("Error occured while creating a window!");

  int renderwidth = 0, renderheight = 0;
  studio_rendersize(o.width, o.height, &renderwidth, &renderheight);
  fullscreen = 0;
  antialias = 0;
  screenwidth = renderwidth;
  screenheight = renderheight;
  aspect = 16.0f / 9.0f;
  letterbox = float(double(aspect) / (16.0 / 9.0));
  set_targetsizes();
  vaneCheckextensions();
  vaneCheckcaps();
  platform::window_minimumsize(window, renderwidth, renderheight);
  picture_open(renderwidth, renderheight);

  // Without an audio device the studio runs silent on the wall clock, and says so once.
  const bool silent = !platform::sound_init(platform::SOUND_RATE);
  if (silent) {
    platform::sound_close();
    platform::sound_setmanual(true);
    std::fprintf(stderr, "ondrisk-studio: no audio device: the studio runs silent\n");
  }
  // The demo's start-up after the display, its progress bar in the window's lower left.
  demo_startafterdisplay(silent ? MUSIC_MANUAL : MUSIC_PLAYING);
  clock_start(silent, music_length());
  studioview.savewidth = renderwidth;
  studioview.saveheight = renderheight;
  if (silent) studioview.status = "no audio device: the studio runs silent";

  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;  // no settings file
  ImGui::StyleColorsDark();
  platform::ui_init(window);
  ImGui_ImplOpenGL2_Init();
  studio_trace("ready %dx%d render %dx%d silent %d end %d", o.width, o.height, renderwidth,
               renderheight, silent ? 1 : 0, clock_endms());

  bool quit = false;
  Clock::time_point last = Clock::now(), traced = last;
  double tracesum = 0, traceui = 0;  // ms of whole frames, and of the interface within them
  int tracecount = 0;
  int32_t shown = -1;  // the standing instant last traced
  int32_t drawn = -1;  // the instant in the picture
  int64_t frames = 0;
  while (!quit) {
    // Standing still, the loop waits for the user (or a capture run's end) between frames.
    if (!clock_playing() && drawn == clock_ms() && frames > 2) platform::ui_waitevent(IDLE_WAITMS);
    platform::Uievent event;
    while (platform::ui_pollevent(&event)) {
      if (event.kind == platform::UIEVENT_QUIT) quit = true;
      if (event.kind != platform::UIEVENT_KEY) continue;
      // Tab hides and shows the panels, even from inside a field: a hidden field lets go of the
      // keyboard.
      if (event.key == platform::UIKEY_TAB) {
        studioview.panels = !studioview.panels;
        studio_trace("panels %d", studioview.panels ? 1 : 0);
        continue;
      }
      // Keys typed into a field are the field's.
      if (ImGui::GetIO().WantTextInput) continue;
      switch (event.key) {
        case platform::UIKEY_ESCAPE: quit = true; break;
        case platform::UIKEY_SPACE: clock_play(!clock_playing()); break;
        case platform::UIKEY_LEFT: clock_step(-1, event.shift); break;
        case platform::UIKEY_RIGHT: clock_step(1, event.shift); break;
        case platform::UIKEY_HOME: clock_seek(0); break;
        case platform::UIKEY_END: clock_seek(clock_endms()); break;
        case platform::UIKEY_PREVBAND: clock_band(-1); break;
        case platform::UIKEY_NEXTBAND: clock_band(1); break;
        case platform::UIKEY_SAVE: studio_savestill(); break;
        case platform::UIKEY_MARKIN: studioview.markin = clock_ms(); break;
        case platform::UIKEY_MARKOUT: studioview.markout = clock_ms(); break;
        case platform::UIKEY_COPY: studio_copycommand(); break;
        default: break;
      }
    }
    if (quit) break;
    const std::string done = studio_capturedone();
    if (!done.empty()) studio_say(done);

    const int32_t ms = clock_ms();
    if (!clock_playing() && ms != shown) {
      studio_trace("time %d %.4f %.4f", ms, double(studio_patterns(ms)), studio_beats(ms));
      shown = ms;
    }
    // A frame is a function of its instant: standing still, the picture stays as it is drawn.
    if (clock_playing() || ms != drawn) {
      picture_draw(ms);
      drawn = ms;
    }
    if (clock_playing()) shown = -1;

    int width = 0, height = 0;
    platform::window_size(window, &width, &height);
    const Clock::time_point uistart = Clock::now();
    platform::ui_newframe();
    ImGui_ImplOpenGL2_NewFrame();
    ImGui::NewFrame();
    float px = 0, py = 0, pw = 0, ph = 0;
    panels_build(width, height, &px, &py, &pw, &ph);
    // The picture, upright (GL's rows are bottom first), behind every panel.
    ImGui::GetBackgroundDrawList()->AddImage(
        reinterpret_cast<ImTextureID>(static_cast<intptr_t>(picture_texture())), ImVec2(px, py),
        ImVec2(px + pw, py + ph), ImVec2(0, 1), ImVec2(1, 0));
    ImGui::Render();

    glViewport(0, 0, width, height);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    renderinterface();
    glFinish();  // the interface's own drawing, apart from the swap
    const double uims = std::chrono::duration<double, std::milli>(Clock::now() - uistart).count();
    vaneSwap();
    vaneCheckglerror();
    if (frames++ == 0) studio_trace("shown");

    const Clock::time_point now = Clock::now();
    const double frame = std::chrono::duration<double, std::milli>(now - last).count();
    last = now;
    studioview.frametimes.push_back(float(frame));
    if (studioview.frametimes.size() > FRAMETIMES) studioview.frametimes.erase(studioview.frametimes.begin());
    tracesum += frame;
    traceui += uims;
    tracecount++;
    if (std::chrono::duration<double>(now - traced).count() >= TRACE_SECONDS) {
      studio_trace("frametime panels %d frames %d mean %.2f ms interface %.2f ms",
                   studioview.panels ? 1 : 0, tracecount, tracesum / tracecount, traceui / tracecount);
      traced = now;
      tracesum = 0;
      traceui = 0;
      tracecount = 0;
    }
  }

  ImGui_ImplOpenGL2_Shutdown();
  platform::ui_shutdown();
  ImGui::DestroyContext();
  vaneMusicclose();
  platform::gl_makecurrent(0, nullptr);
  platform::gl_deletecontext(context);
  platform::window_destroy(window);
  return 0;
}

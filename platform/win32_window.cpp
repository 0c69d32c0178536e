// Windows, the cursor and WGL contexts over Win32, and hidden windows as headless GL surfaces.
//
// Window classes: the first window's class is "VANE"; a later window whose title names no class
// yet registers one named like its title (the multisampled window's title differs from the first
// one's by a trailing space, so it gets a class of its own while "VANE" stays registered). Every
// class keeps its own device context (CS_OWNDC), which the GL context draws into.
//
// Pixel formats: a window's format is set once, on its device context, right after it is made.
// The plain format comes from ChoosePixelFormat; a multisampled one from
// wglChoosePixelFormatARB, which needs a current context to be fetched: a hidden window with a
// plain format and a context of its own serves for that and is thrown away.
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/win32_internal.h"

#include <GL/wglext.h>  // after windows.h, whose types it uses

namespace platform {

namespace {

constexpr const char FIRST_CLASS[] = "VANE";
constexpr const char SURFACE_CLASS[] = "VANE offscreen";

std::vector<win32::Windowentry> windows;  // the open windows, oldest first
Window lastid = 0;
bool cursorshown = true;

LRESULT CALLBACK wndproc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  win32::Windowentry* entry = win32::findhwnd(hwnd);
  switch (message) {
    case WM_CLOSE:
      // The user's close box (or Alt+F4): the window's procedure decides, and the platform's
      // default procedure destroys the window.
      if (entry && entry->proc) {
        entry->proc(entry->id, WM_CLOSE, 0, 0);
        return 0;
      }
      break;
    case WM_DESTROY:
      if (entry && entry->proc) entry->proc(entry->id, WM_DESTROY, 0, 0);
      return 0;
    case WM_SETCURSOR:
      if (!cursorshown && LOWORD(lparam) == HTCLIENT) {
        SetCursor(nullptr);
        return TRUE;
      }
      break;
    case WM_SYSCOMMAND:
      // No screen saver and no monitor power-down while the demo plays.
      if ((wparam & 0xFFF0) == SC_SCREENSAVE || (wparam & 0xFFF0) == SC_MONITORPOWER) return 0;
      break;
    default:
      break;
  }
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

// Registers the class `name` once; false when it cannot be.
bool registerclass(const char* name, UINT style) {
  WNDCLASSA existing;
  if (GetClassInfoA(win32::instance(), name, &existing)) return true;
  WNDCLASSA c{};
  c.style = style | CS_OWNDC;
  c.lpfnWndProc = wndproc;
  c.hInstance = win32::instance();
  c.hIcon = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_WINLOGO));
  c.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  c.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  c.lpszClassName = name;
  if (RegisterClassA(&c)) return true;
  win32::keepreason("RegisterClass");
  return false;
}

// The descriptor of the plain format: RGBA, double-buffered, for a window.
PIXELFORMATDESCRIPTOR descriptor(const Pixelformat& format) {
  PIXELFORMATDESCRIPTOR pfd{};
  pfd.nSize = sizeof pfd;
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = BYTE(format.colorbits + format.alphabits);
  pfd.cAlphaBits = BYTE(format.alphabits);
  pfd.cDepthBits = BYTE(format.depthbits);
  pfd.cStencilBits = BYTE(format.stencilbits);
  pfd.iLayerType = PFD_MAIN_PLANE;
  return pfd;
}

PFNWGLCHOOSEPIXELFORMATARBPROC choosearb = nullptr;
bool choosefetched = false;

HWND hiddenwindow(int width, int height) {
  if (!registerclass(SURFACE_CLASS, 0)) return nullptr;
  HWND hwnd = CreateWindowExA(0, SURFACE_CLASS, "ondrisk offscreen", WS_POPUP, 0, 0, width, height,
                              nullptr, nullptr, win32::instance(), nullptr);
  if (!hwnd) win32::keepreason("CreateWindowEx");
  return hwnd;
}

// wglChoosePixelFormatARB, fetched once on a throw-away context; null where WGL has none.
PFNWGLCHOOSEPIXELFORMATARBPROC fetchchooser() {
  if (choosefetched) return choosearb;
  choosefetched = true;
  HWND hwnd = hiddenwindow(16, 16);
  if (!hwnd) return nullptr;
  HDC dc = GetDC(hwnd);
  PIXELFORMATDESCRIPTOR pfd = descriptor({24, 8, 16, 0, 0});
  int chosen = ChoosePixelFormat(dc, &pfd);
  HGLRC context = nullptr;
  if (chosen && SetPixelFormat(dc, chosen, &pfd)) context = wglCreateContext(dc);
  HDC olddc = wglGetCurrentDC();
  HGLRC oldcontext = wglGetCurrentContext();
  if (context && wglMakeCurrent(dc, context)) {
    choosearb = reinterpret_cast<PFNWGLCHOOSEPIXELFORMATARBPROC>(
        reinterpret_cast<void*>(wglGetProcAddress("wglChoosePixelFormatARB")));
    wglMakeCurrent(olddc, oldcontext);
  }
  if (context) wglDeleteContext(context);
  ReleaseDC(hwnd, dc);
  DestroyWindow(hwnd);
  return choosearb;
}

// The pixel format of `format` on `dc`: 0 when there is none.
int chooseformat(HDC dc, const Pixelformat& format, PIXELFORMATDESCRIPTOR* pfd) {
  *pfd = descriptor(format);
  if (format.samples == 0) return ChoosePixelFormat(dc, pfd);
  PFNWGLCHOOSEPIXELFORMATARBPROC choose = fetchchooser();
  if (!choose) return 0;
  const int attributes[] = {
      WGL_DRAW_TO_WINDOW_ARB, 1,
      WGL_SUPPORT_OPENGL_ARB, 1,
      WGL_ACCELERATION_ARB, WGL_FULL_ACCELERATION_ARB,
      WGL_COLOR_BITS_ARB, format.colorbits,
      WGL_ALPHA_BITS_ARB, format.alphabits,
      WGL_DEPTH_BITS_ARB, format.depthbits,
      WGL_STENCIL_BITS_ARB, format.stencilbits,
      WGL_DOUBLE_BUFFER_ARB, 1,
      WGL_SAMPLE_BUFFERS_ARB, 1,
      WGL_SAMPLES_ARB, format.samples,
      0, 0,
  };
  const float floats[] = {0, 0};
  int found = 0;
  UINT count = 0;
  if (!choose(dc, attributes, floats, 1, &found, &count) || count == 0) return 0;
  return found;
}

bool setformat(HDC dc, const Pixelformat& format) {
  PIXELFORMATDESCRIPTOR pfd;
  int chosen = chooseformat(dc, format, &pfd);
  if (chosen == 0) {
    win32::keepreason("ChoosePixelFormat");
    return false;
  }
  if (!SetPixelFormat(dc, chosen, &pfd)) {
    win32::keepreason("SetPixelFormat");
    return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The window table

HINSTANCE win32::instance() { return GetModuleHandleA(nullptr); }

win32::Windowentry* win32::findwindow(Window id) {
  if (id == 0) return nullptr;
  for (Windowentry& entry : windows)
    if (entry.id == id) return &entry;
  return nullptr;
}

win32::Windowentry* win32::findhwnd(HWND hwnd) {
  for (Windowentry& entry : windows)
    if (entry.hwnd == hwnd) return &entry;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Windows

bool gl_chooseformat(const Pixelformat& format) {
  video_init();
  HWND hwnd = hiddenwindow(16, 16);
  if (!hwnd) return false;
  HDC dc = GetDC(hwnd);
  PIXELFORMATDESCRIPTOR pfd;
  bool found = chooseformat(dc, format, &pfd) != 0;
  if (!found) win32::keepreason("ChoosePixelFormat");
  ReleaseDC(hwnd, dc);
  DestroyWindow(hwnd);
  return found;
}

Window window_create(const char* title, Windowstyle style, int x, int y, int width, int height,
                     const Pixelformat& format, Windowproc proc) {
  video_init();
  WNDCLASSA existing;
  const bool first = !GetClassInfoA(win32::instance(), FIRST_CLASS, &existing);
  const char* classname = first ? FIRST_CLASS : title;
  if (!registerclass(classname, style == WINDOW_POPUP ? 0 : CS_HREDRAW | CS_VREDRAW)) return 0;

  DWORD windowstyle = WS_POPUP | WS_VISIBLE;
  if (style == WINDOW_CAPTIONED) windowstyle = WS_VISIBLE | WS_CAPTION | WS_SYSMENU;
  if (style == WINDOW_RESIZABLE) windowstyle = WS_VISIBLE | WS_OVERLAPPEDWINDOW;
  RECT outer = {0, 0, width, height};
  AdjustWindowRectEx(&outer, windowstyle, FALSE, 0);
  if (style == WINDOW_POPUP) outer = {0, 0, width, height};

  // The entry exists before the window, so that the messages of its creation find it.
  windows.push_back({++lastid, nullptr, nullptr, proc, false, false});
  const Window id = lastid;
  HWND hwnd = CreateWindowExA(0, classname, title, windowstyle, style == WINDOW_POPUP ? 0 : x,
                              style == WINDOW_POPUP ? 0 : y, outer.right - outer.left,
                              outer.bottom - outer.top, nullptr, nullptr, win32::instance(), nullptr);
  win32::Windowentry* entry = win32::findwindow(id);
  if (!hwnd) {
    win32::keepreason("CreateWindowEx");
    windows.erase(windows.begin() + (entry - windows.data()));
    return 0;
  }
  entry->hwnd = hwnd;
  ShowWindow(hwnd, SW_SHOWNORMAL);
  UpdateWindow(hwnd);
  SetForegroundWindow(hwnd);
  SetFocus(hwnd);
  entry = win32::findwindow(id);
  if (!entry) return 0;
  entry->dc = GetDC(hwnd);
  if (!entry->dc || !setformat(entry->dc, format)) {
    if (!entry->dc) win32::keepreason("GetDC");
    window_destroy(id);
    return 0;
  }
  return id;
}

bool window_destroy(Window id) {
  win32::Windowentry* entry = win32::findwindow(id);
  if (!entry || entry->destroying) return false;
  entry->destroying = true;
  HWND hwnd = entry->hwnd;
  HDC dc = entry->dc;
  if (dc) ReleaseDC(hwnd, dc);
  DestroyWindow(hwnd);  // WM_DESTROY reaches the window's procedure from here
  entry = win32::findwindow(id);
  if (entry) windows.erase(windows.begin() + (entry - windows.data()));
  return true;
}

bool window_size(Window id, int* width, int* height) {
  win32::Windowentry* entry = win32::findwindow(id);
  if (!entry) return false;
  RECT client;
  GetClientRect(entry->hwnd, &client);
  *width = client.right - client.left;
  *height = client.bottom - client.top;
  return true;
}

void window_minimumsize(Window, int, int) {
  // Only resizable windows would need it, and none is made on this system.
}

void cursor_show(bool show) {
  if (show == cursorshown) return;
  cursorshown = show;
  ShowCursor(show ? TRUE : FALSE);
}

// ---------------------------------------------------------------------------------------------
// GL contexts

struct Glcontext {
  HGLRC context;
};

Glcontext* gl_createcontext(Window id) {
  win32::Windowentry* entry = win32::findwindow(id);
  if (!entry || !entry->dc) return nullptr;
  HGLRC context = wglCreateContext(entry->dc);
  if (!context) {
    win32::keepreason("wglCreateContext");
    return nullptr;
  }
  return new Glcontext{context};
}

bool gl_makecurrent(Window id, Glcontext* context) {
  if (!context) return wglMakeCurrent(nullptr, nullptr) || !wglGetCurrentContext();
  win32::Windowentry* entry = win32::findwindow(id);
  if (!entry || !wglMakeCurrent(entry->dc, context->context)) {
    win32::keepreason("wglMakeCurrent");
    return false;
  }
  // A new context starts with no GL error pending.
  for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; i++) {
  }
  return true;
}

void gl_deletecontext(Glcontext* context) {
  if (!context) return;
  if (wglGetCurrentContext() == context->context) wglMakeCurrent(nullptr, nullptr);
  wglDeleteContext(context->context);
  delete context;
}

void* gl_getproc(const char* name) {
  // wglGetProcAddress answers for extensions and versions above 1.1; opengl32.dll itself
  // exports the 1.1 functions.
  PROC proc = wglGetProcAddress(name);
  const intptr_t value = reinterpret_cast<intptr_t>(proc);
  if (value == 0 || value == 1 || value == 2 || value == 3 || value == -1) {
    static HMODULE opengl = LoadLibraryA("opengl32.dll");
    proc = opengl ? GetProcAddress(opengl, name) : nullptr;
  }
  return reinterpret_cast<void*>(proc);
}

void gl_swapcurrent() {
  if (HDC dc = wglGetCurrentDC()) SwapBuffers(dc);
}

// ---------------------------------------------------------------------------------------------
// Headless GL: a hidden window of the size asked for

struct Glsurface {
  HWND hwnd;
  HDC dc;
  HGLRC context;
};

Glsurface* glsurface_open(int width, int height, int samples) {
  video_init();
  HWND hwnd = hiddenwindow(width, height);
  if (!hwnd) return nullptr;
  HDC dc = GetDC(hwnd);
  HGLRC context = nullptr;
  if (dc && setformat(dc, {24, 8, 16, 0, samples})) context = wglCreateContext(dc);
  if (!context || !wglMakeCurrent(dc, context)) {
    std::fprintf(stderr, "glsurface_open: no WGL context of %d x %d (%d samples)\n", width, height,
                 samples);
    if (context) wglDeleteContext(context);
    if (dc) ReleaseDC(hwnd, dc);
    DestroyWindow(hwnd);
    return nullptr;
  }
  for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; i++) {
  }
  return new Glsurface{hwnd, dc, context};
}

void glsurface_swap(Glsurface* surface) { SwapBuffers(surface->dc); }

void glsurface_close(Glsurface* surface) {
  if (!surface) return;
  wglMakeCurrent(nullptr, nullptr);
  wglDeleteContext(surface->context);
  ReleaseDC(surface->hwnd, surface->dc);
  DestroyWindow(surface->hwnd);
  delete surface;
}

}  // namespace platform

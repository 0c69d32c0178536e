// The setup dialog over Win32: dialog 101 and bitmap 2001 from the program's own resources
// (resources/ondrisk.rc). The dialog shows the lines and switches it is given and reports the
// answer; it makes no choice of its own. Return presses Run (the default button), Esc Exit, and
// a double click on a line is Run as well.
#include "platform/win32_internal.h"

namespace platform {

namespace {

// Resource and control numbers of the dialog template.
constexpr int DIALOG = 101;
constexpr int LOGO = 2001;
constexpr int RUN = 1001;
constexpr int EXIT = 1002;
constexpr int FULLSCREEN = 1003;
constexpr int LOOP = 1004;
constexpr int MODES = 1005;
constexpr int ASPECTS = 1006;
constexpr int ANTIALIAS = 102;

constexpr int LOGO_X = 2, LOGO_Y = 2;  // client position of the logo

// Dialog results besides Run (1) and Exit (0).
constexpr INT_PTR RESULT_RUN = 1;
constexpr INT_PTR RESULT_EXIT = 0;
constexpr INT_PTR RESULT_FAILED = 2;

struct Dialog {
  const Setupview* view;
  Setupanswer* answer;
  Setupresult failure;
  bool failed;
};

void fail(HWND dialog, Dialog* d, Setupresult failure) {
  if (d->failed) return;
  d->failed = true;
  d->failure = failure;
  EndDialog(dialog, RESULT_FAILED);
}

// Fills a list box with `lines` (item data: the line's data) and selects line `selected`
// (-1: none). False if the list cannot be filled or the selection does not take.
bool filllist(HWND list, const Setupline* lines, int count, int selected) {
  for (int i = 0; i < count; i++) {
    LRESULT item = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lines[i].text));
    if (item == LB_ERR || item == LB_ERRSPACE) return false;
    if (SendMessageA(list, LB_SETITEMDATA, WPARAM(item), LPARAM(lines[i].data)) == LB_ERR)
      return false;
    if (i == selected && SendMessageA(list, LB_SETCURSEL, WPARAM(item), 0) == LB_ERR) return false;
  }
  return true;
}

// The selected line's data, if a line is selected.
bool selectedline(HWND list, int32_t* data) {
  LRESULT item = SendMessageA(list, LB_GETCURSEL, 0, 0);
  if (item == LB_ERR) return false;
  LRESULT value = SendMessageA(list, LB_GETITEMDATA, WPARAM(item), 0);
  if (value == LB_ERR) return false;
  *data = int32_t(value);
  return true;
}

bool ticked(HWND dialog, int control) { return IsDlgButtonChecked(dialog, control) == BST_CHECKED; }

void paintlogo(HWND dialog, Dialog* d) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(dialog, &paint);
  HBITMAP logo = static_cast<HBITMAP>(
      LoadImageA(win32::instance(), MAKEINTRESOURCEA(LOGO), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
  if (!logo) {
    EndPaint(dialog, &paint);
    return fail(dialog, d, SETUP_NOLOGO);
  }
  BITMAP size{};
  if (!GetObjectA(logo, sizeof size, &size) || size.bmWidth <= 0 || size.bmHeight <= 0) {
    DeleteObject(logo);
    EndPaint(dialog, &paint);
    return fail(dialog, d, SETUP_LOGOSIZE);
  }
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, logo);
  bool drawn = BitBlt(dc, LOGO_X, LOGO_Y, size.bmWidth, size.bmHeight, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(logo);
  EndPaint(dialog, &paint);
  if (!drawn) fail(dialog, d, SETUP_LOGODRAW);
}

void run(HWND dialog, Dialog* d) {
  Setupanswer* a = d->answer;
  a->fullscreen = ticked(dialog, FULLSCREEN);
  a->loop = ticked(dialog, LOOP);
  a->antialias = ticked(dialog, ANTIALIAS);
  a->modechosen = selectedline(GetDlgItem(dialog, MODES), &a->modedata);
  a->aspectchosen = selectedline(GetDlgItem(dialog, ASPECTS), &a->aspectdata);
  EndDialog(dialog, RESULT_RUN);
}

INT_PTR CALLBACK dialogproc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  Dialog* d = reinterpret_cast<Dialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      d = reinterpret_cast<Dialog*>(lparam);
      SetWindowLongPtrA(dialog, DWLP_USER, lparam);
      const Setupview& v = *d->view;
      CheckDlgButton(dialog, FULLSCREEN, v.fullscreen ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(dialog, LOOP, v.loop ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(dialog, ANTIALIAS, v.antialias ? BST_CHECKED : BST_UNCHECKED);
      HWND modes = GetDlgItem(dialog, MODES);
      if (!modes) {
        fail(dialog, d, SETUP_NOMODELIST);
        return TRUE;
      }
      if (!filllist(modes, v.modes, v.modecount, v.modeselected)) {
        fail(dialog, d, SETUP_MODESELECT);
        return TRUE;
      }
      HWND aspects = GetDlgItem(dialog, ASPECTS);
      if (!aspects) {
        fail(dialog, d, SETUP_NOASPECTLIST);
        return TRUE;
      }
      if (!filllist(aspects, v.aspects, v.aspectcount, v.aspectselected)) {
        fail(dialog, d, SETUP_ASPECTSELECT);
        return TRUE;
      }
      SetForegroundWindow(dialog);
      SetFocus(modes);
      return FALSE;  // the focus is set
    }
    case WM_PAINT:
      // Painted and validated here; the dialog's own handling has nothing left to draw.
      if (d) paintlogo(dialog, d);
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case RUN:
        case IDOK:
          run(dialog, d);
          return TRUE;
        case EXIT:
        case IDCANCEL:
          EndDialog(dialog, RESULT_EXIT);
          return TRUE;
        case MODES:
        case ASPECTS:
          if (HIWORD(wparam) == LBN_DBLCLK) run(dialog, d);
          return TRUE;
        default:
          return TRUE;
      }
    case WM_DESTROY:
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

bool dialog_available() { return video_init(); }

Setupresult dialog_show(const Setupview& view, Setupanswer* answer) {
  Dialog d{&view, answer, SETUP_EXIT, false};
  INT_PTR result = DialogBoxParamA(win32::instance(), MAKEINTRESOURCEA(DIALOG), nullptr, dialogproc,
                                   reinterpret_cast<LPARAM>(&d));
  if (d.failed) return d.failure;
  if (result == -1 || (result == 0 && GetLastError() == ERROR_RESOURCE_NAME_NOT_FOUND)) {
    win32::keepreason("DialogBoxParam");
    return SETUP_NODIALOG;
  }
  return result == RESULT_RUN ? SETUP_RUN : SETUP_EXIT;
}

}  // namespace platform

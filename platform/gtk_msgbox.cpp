// Message boxes over GTK 3: modal, no owner, the caption, the error or warning icon, the text and
// one OK button (Return and Esc press it). The text always goes to standard error too, so a run
// without a display still says what happened.
//
// A box without an owner may open beneath a fullscreen window, and a fullscreen window holds the
// display in its own mode. So while a box shows, the demo's fullscreen windows step out of
// fullscreen (the desktop mode comes back and the box, kept above other windows, opens on top),
// and step back in when the box returns (a warning; after an error the process ends anyway).
#include "platform/platform.h"

#include <gtk/gtk.h>
#include <cstdio>

#include "platform/gtk_internal.h"
#include "platform/sdl_internal.h"

namespace platform {

namespace {

constexpr int TEXT_WIDTH = 60;  // characters per line before the text wraps

void showbox(const char* caption, const char* text, Boxicon icon) {
  GtkWidget* dialog = gtk_dialog_new_with_buttons(caption, nullptr, GTK_DIALOG_MODAL, "OK",
                                                  GTK_RESPONSE_OK, nullptr);
  gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);

  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(row), 12);
  const char* iconname = icon == BOX_ERROR ? "dialog-error" : "dialog-warning";
  GtkWidget* image = gtk_image_new_from_icon_name(iconname, GTK_ICON_SIZE_DIALOG);
  gtk_widget_set_valign(image, GTK_ALIGN_START);
  GtkWidget* label = gtk_label_new(text);
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(label), TEXT_WIDTH);
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  gtk_box_pack_start(GTK_BOX(row), image, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), label, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), row, TRUE, TRUE, 0);
  gtk_widget_show_all(dialog);
  gtk_widget_grab_focus(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK));

  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  gtk::drain();
}

}  // namespace

namespace {

char reason[512];  // the pending reason for the next box, empty when there is none

}  // namespace

void message_reason(const char* text) { std::snprintf(reason, sizeof reason, "%s", text ? text : ""); }

void message_box(const char* caption, const char* text, Boxicon icon) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
  if (reason[0]) std::fprintf(stderr, "%s\n", reason);
  reason[0] = '\0';
  std::fflush(stderr);
  if (!gtk::start()) return;
  std::vector<Window> left = sdl::leavefullscreen();
  showbox(caption, text, icon);
  sdl::reenterfullscreen(left);
}

}  // namespace platform

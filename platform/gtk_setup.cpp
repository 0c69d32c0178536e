// The setup dialog over GTK 3: the GtkBuilder template and the logo come from the GResource
// compiled into the program. The dialog shows the lines and switches it is given and reports the
// answer; it makes no choice of its own.
#include "platform/platform.h"

#include <gtk/gtk.h>

#include "platform/gtk_internal.h"

extern "C" void ondrisk_resources_register_resource(void);

namespace platform {

namespace {

constexpr const char* TEMPLATE = "/ondrisk/setup.ui";
constexpr const char* LOGO = "/ondrisk/logo.png";

// Dialog responses of the two buttons (and of Return on a list line).
constexpr int RESPONSE_RUN = 1;
constexpr int RESPONSE_EXIT = 0;
// A failure found while the dialog runs (drawing the logo) ends it with this response.
constexpr int RESPONSE_FAILED = 2;

enum Column { COLUMN_TEXT, COLUMN_DATA };

struct Dialog {
  GtkBuilder* builder = nullptr;
  GtkDialog* dialog = nullptr;
  GdkPixbuf* logo = nullptr;
  Setupresult failure = SETUP_EXIT;
  bool failed = false;
};

void fail(Dialog* d, Setupresult failure) {
  if (d->failed) return;
  d->failed = true;
  d->failure = failure;
  if (gtk_widget_get_visible(GTK_WIDGET(d->dialog))) gtk_dialog_response(d->dialog, RESPONSE_FAILED);
}

gboolean drawlogo(GtkWidget*, cairo_t* cr, gpointer data) {
  Dialog* d = static_cast<Dialog*>(data);
  gdk_cairo_set_source_pixbuf(cr, d->logo, 0, 0);
  cairo_paint(cr);
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) fail(d, SETUP_LOGODRAW);
  return FALSE;
}

void runbutton(GtkButton*, gpointer data) { gtk_dialog_response(static_cast<Dialog*>(data)->dialog, RESPONSE_RUN); }
void exitbutton(GtkButton*, gpointer data) { gtk_dialog_response(static_cast<Dialog*>(data)->dialog, RESPONSE_EXIT); }

// Return (or a double click) on a list line is Run, as Return is everywhere else in the dialog.
void lineactivated(GtkTreeView*, GtkTreePath*, GtkTreeViewColumn*, gpointer data) {
  gtk_dialog_response(static_cast<Dialog*>(data)->dialog, RESPONSE_RUN);
}

// Fills a list with `lines` and selects line `selected` (-1: none). False if the selection
// did not take.
bool filllist(GtkTreeView* view, const Setupline* lines, int count, int selected) {
  GtkListStore* store = gtk_list_store_new(2, G_TYPE_STRING, G_TYPE_INT);
  GtkTreeIter chosen{};
  for (int i = 0; i < count; i++) {
    GtkTreeIter iter;
    gtk_list_store_insert_with_values(store, &iter, -1, COLUMN_TEXT, lines[i].text, COLUMN_DATA,
                                      gint(lines[i].data), -1);
    if (i == selected) chosen = iter;
  }
  gtk_tree_view_set_model(view, GTK_TREE_MODEL(store));
  g_object_unref(store);
  GtkTreeSelection* selection = gtk_tree_view_get_selection(view);
  gtk_tree_selection_set_mode(selection, GTK_SELECTION_SINGLE);
  if (selected < 0 || selected >= count) {
    gtk_tree_selection_unselect_all(selection);
    return true;
  }
  gtk_tree_selection_select_iter(selection, &chosen);
  if (!gtk_tree_selection_iter_is_selected(selection, &chosen)) return false;
  GtkTreePath* path = gtk_tree_model_get_path(GTK_TREE_MODEL(gtk_tree_view_get_model(view)), &chosen);
  gtk_tree_view_set_cursor(view, path, nullptr, FALSE);
  gtk_tree_view_scroll_to_cell(view, path, nullptr, FALSE, 0, 0);
  gtk_tree_path_free(path);
  return gtk_tree_selection_iter_is_selected(selection, &chosen);
}

// The selected line's data, if a line is selected.
bool selectedline(GtkTreeView* view, int32_t* data) {
  GtkTreeModel* model;
  GtkTreeIter iter;
  if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(view), &model, &iter)) return false;
  gint value = 0;
  gtk_tree_model_get(model, &iter, COLUMN_DATA, &value, -1);
  *data = int32_t(value);
  return true;
}

GtkToggleButton* toggle(GtkBuilder* builder, const char* name) {
  return GTK_TOGGLE_BUTTON(gtk_builder_get_object(builder, name));
}

Setupresult finish(Dialog* d, Setupresult result) {
  if (d->dialog) gtk_widget_destroy(GTK_WIDGET(d->dialog));
  if (d->logo) g_object_unref(d->logo);
  if (d->builder) g_object_unref(d->builder);
  gtk::drain();
  return result;
}

}  // namespace

bool gtk::start() {
  static int state = 0;  // 0 not tried, 1 up, -1 no display
  if (state == 0) {
    gtk_disable_setlocale();  // numbers keep the C locale's formats
    state = gtk_init_check(nullptr, nullptr) ? 1 : -1;
    if (state == 1) ondrisk_resources_register_resource();
  }
  return state == 1;
}

void gtk::drain() {
  while (gtk_events_pending()) gtk_main_iteration();
}

bool dialog_available() { return gtk::start(); }

Setupresult dialog_show(const Setupview& view, Setupanswer* answer) {
  if (!dialog_available()) return SETUP_NODIALOG;
  Dialog d;
  d.builder = gtk_builder_new();
  if (!gtk_builder_add_from_resource(d.builder, TEMPLATE, nullptr)) return finish(&d, SETUP_NODIALOG);
  GObject* dialog = gtk_builder_get_object(d.builder, "setup");
  if (!dialog || !GTK_IS_DIALOG(dialog)) return finish(&d, SETUP_NODIALOG);
  d.dialog = GTK_DIALOG(dialog);
  gtk_window_set_keep_above(GTK_WINDOW(d.dialog), TRUE);

  d.logo = gdk_pixbuf_new_from_resource(LOGO, nullptr);
  if (!d.logo) return finish(&d, SETUP_NOLOGO);
  if (gdk_pixbuf_get_width(d.logo) <= 0 || gdk_pixbuf_get_height(d.logo) <= 0)
    return finish(&d, SETUP_LOGOSIZE);
  GObject* logo = gtk_builder_get_object(d.builder, "logo");
  if (!logo) return finish(&d, SETUP_NOLOGO);
  g_signal_connect(logo, "draw", G_CALLBACK(drawlogo), &d);

  GObject* modes = gtk_builder_get_object(d.builder, "modes");
  if (!modes || !GTK_IS_TREE_VIEW(modes)) return finish(&d, SETUP_NOMODELIST);
  if (!filllist(GTK_TREE_VIEW(modes), view.modes, view.modecount, view.modeselected))
    return finish(&d, SETUP_MODESELECT);
  GObject* aspects = gtk_builder_get_object(d.builder, "aspects");
  if (!aspects || !GTK_IS_TREE_VIEW(aspects)) return finish(&d, SETUP_NOASPECTLIST);
  if (!filllist(GTK_TREE_VIEW(aspects), view.aspects, view.aspectcount, view.aspectselected))
    return finish(&d, SETUP_ASPECTSELECT);

  gtk_toggle_button_set_active(toggle(d.builder, "fullscreen"), view.fullscreen);
  gtk_toggle_button_set_active(toggle(d.builder, "loop"), view.loop);
  gtk_toggle_button_set_active(toggle(d.builder, "antialias"), view.antialias);
  g_signal_connect(gtk_builder_get_object(d.builder, "run"), "clicked", G_CALLBACK(runbutton), &d);
  g_signal_connect(gtk_builder_get_object(d.builder, "exit"), "clicked", G_CALLBACK(exitbutton), &d);
  g_signal_connect(modes, "row-activated", G_CALLBACK(lineactivated), &d);
  g_signal_connect(aspects, "row-activated", G_CALLBACK(lineactivated), &d);
  gtk_widget_grab_focus(GTK_WIDGET(modes));

  int response = gtk_dialog_run(d.dialog);
  if (d.failed) return finish(&d, d.failure);
  if (response != RESPONSE_RUN) return finish(&d, SETUP_EXIT);

  answer->fullscreen = gtk_toggle_button_get_active(toggle(d.builder, "fullscreen"));
  answer->loop = gtk_toggle_button_get_active(toggle(d.builder, "loop"));
  answer->antialias = gtk_toggle_button_get_active(toggle(d.builder, "antialias"));
  answer->modechosen = selectedline(GTK_TREE_VIEW(modes), &answer->modedata);
  answer->aspectchosen = selectedline(GTK_TREE_VIEW(aspects), &answer->aspectdata);
  return finish(&d, SETUP_RUN);
}

}  // namespace platform

// A download's row: a name line with the button that ends the row (Cancel while it runs, Dismiss
// after), and a line with the progress bar, or how it ended and what can be done with the file.
#include "plugin/webkit/browser_ui/download_row.h"

#include <glibmm/ustring.h>

#include <memory>

#include "platform/glib/handles.h"
#include "platform/text/translation.h"
#include "plugin/webkit/browser_ui/file_handlers.h"

namespace quill::plugin::webkit::browser_ui {
namespace {

GtkWidget* button(const char* label, GCallback clicked, gpointer row) {
  GtkWidget* widget = gtk_button_new_with_label(label);
  gtk_widget_set_valign(widget, GTK_ALIGN_CENTER);
  g_signal_connect(widget, "clicked", clicked, row);
  return widget;
}

std::string sizeText(std::uint64_t bytes) { return glib::takeString(g_format_size(bytes)); }

}  // namespace

// The buttons' handlers keep `this` as their data, so a row must stay at one address for as long
// as its widgets can emit signals.
DownloadRow::DownloadRow(GtkWindow* parent, const std::string& name, std::function<void()> cancel,
                         std::function<void()> changed)
    : parent_(parent),
      cancel_(std::move(cancel)),
      changed_(std::move(changed)),
      box_(gtk_box_new(GTK_ORIENTATION_VERTICAL, 2)),
      name_(gtk_label_new(nullptr)),
      progress_(gtk_progress_bar_new()),
      status_(gtk_label_new(nullptr)),
      cancelButton_(button(_("Cancel"), G_CALLBACK(onCancel), this)),
      dismissButton_(button(_("Dismiss"), G_CALLBACK(onDismiss), this)),
      openButton_(button(_("Open"), G_CALLBACK(onOpen), this)),
      showButton_(button(_("Show in folder"), G_CALLBACK(onShowInFolder), this)) {
  gtk_widget_set_name(box_, "download-row");
  g_object_set(box_, "margin", 6, nullptr);
  gtk_label_set_xalign(GTK_LABEL(name_), 0);
  gtk_label_set_ellipsize(GTK_LABEL(name_), PANGO_ELLIPSIZE_MIDDLE);
  gtk_widget_set_hexpand(name_, TRUE);
  setName(name);
  gtk_label_set_xalign(GTK_LABEL(status_), 0);
  gtk_label_set_line_wrap(GTK_LABEL(status_), TRUE);
  // A long unbroken word, such as a path in an error, may be split between characters, so that it
  // does not force the row wider.
  gtk_label_set_line_wrap_mode(GTK_LABEL(status_), PANGO_WRAP_WORD_CHAR);
  gtk_widget_set_hexpand(status_, TRUE);
  gtk_progress_bar_set_show_text(GTK_PROGRESS_BAR(progress_), TRUE);
  gtk_progress_bar_set_text(GTK_PROGRESS_BAR(progress_), _("Starting…"));
  gtk_widget_set_hexpand(progress_, TRUE);
  gtk_widget_set_valign(progress_, GTK_ALIGN_CENTER);

  GtkWidget* top = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  // Only the name takes spare width, which keeps the buttons at the right end.
  for (GtkWidget* widget : {name_, cancelButton_, dismissButton_})
    gtk_box_pack_start(GTK_BOX(top), widget, widget == name_, TRUE, 0);
  GtkWidget* bottom = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  for (GtkWidget* widget : {progress_, status_, openButton_, showButton_})
    gtk_box_pack_start(GTK_BOX(bottom), widget, widget == progress_ || widget == status_, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(box_), top, FALSE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(box_), bottom, FALSE, TRUE, 0);
  // The status, Dismiss, Open and Show in folder widgets stay hidden here until the download ends;
  // a gtk_widget_show_all on the row would reveal them too early.
  for (GtkWidget* widget : {box_, top, bottom, name_, progress_, cancelButton_})
    gtk_widget_show(widget);
}

DownloadRow* DownloadRow::create(GtkWindow* parent, const std::string& name,
                                 std::function<void()> cancel, std::function<void()> changed) {
  auto row = std::make_unique<DownloadRow>(parent, name, std::move(cancel), std::move(changed));
  // Read before the call below: the order in which arguments are evaluated is not fixed, and `row`
  // may be empty once it has been moved.
  GtkWidget* widget = row->widget();
  return glib::keepWith(widget, std::move(row));
}

DownloadRow* DownloadRow::of(GtkWidget* widget) { return glib::keptWith<DownloadRow>(widget); }

void DownloadRow::setName(const std::string& name) {
  gtk_label_set_text(GTK_LABEL(name_), name.c_str());
  // The label shortens a long name in the middle, so the tooltip carries it whole.
  gtk_widget_set_tooltip_text(name_, name.c_str());
}

void DownloadRow::showProgress(std::uint64_t received, std::uint64_t total) {
  auto* bar = GTK_PROGRESS_BAR(progress_);
  // With no total there is no fraction to work out, and dividing by it is avoided: the bar only
  // moves, with the amount received as its text.
  if (total == 0) {
    gtk_progress_bar_pulse(bar);
    gtk_progress_bar_set_text(bar, sizeText(received).c_str());
    return;
  }
  // More bytes than announced count as full. 512 of 2048 gives 0.25, shown as 25 %; the percentage
  // is cut, not rounded, so 999 of 1000 reads 99 %.
  const double fraction = received < total ? double(received) / double(total) : 1.0;
  gtk_progress_bar_set_fraction(bar, fraction);
  // TRANSLATORS: how much of a download has arrived: a percentage, then the file's whole size.
  // "%%" is the percent sign itself.
  // xgettext:no-c-format
  const std::string text =
      Glib::ustring::compose(_("%1 %% of %2"), int(fraction * 100), sizeText(total)).raw();
  gtk_progress_bar_set_text(bar, text.c_str());
}

void DownloadRow::showDone(const std::string& path, std::uint64_t size) {
  // Set before the Open and Show in folder buttons appear, since their handlers read it.
  path_ = path;
  // TRANSLATORS: a download that ended, with the size of its file.
  showEnded(Glib::ustring::compose(_("Done, %1"), sizeText(size)).raw());
  gtk_widget_show(openButton_);
  gtk_widget_show(showButton_);
}

void DownloadRow::showFailed(const std::string& why) {
  // TRANSLATORS: a download that failed, with why.
  showEnded(Glib::ustring::compose(_("Failed: %1"), why).raw());
}

void DownloadRow::showCancelled() { showEnded(_("Cancelled")); }

// Shared by all three endings: the status takes the place of the progress bar and Dismiss that of
// Cancel. The owner is told last, when these widgets have already been swapped.
void DownloadRow::showEnded(const std::string& status) {
  gtk_label_set_text(GTK_LABEL(status_), status.c_str());
  gtk_widget_hide(progress_);
  gtk_widget_hide(cancelButton_);
  gtk_widget_show(status_);
  gtk_widget_show(dismissButton_);
  changed_();
}

void DownloadRow::showNote(const std::string& note) {
  // The note replaces the ending text in the same label, and may wrap to more lines, so the owner
  // has to lay the row out again.
  gtk_label_set_text(GTK_LABEL(status_), note.c_str());
  changed_();
}

std::function<void(const std::string&)> DownloadRow::noteReporter() const {
  // Holds the widget weakly, so a report still pending does not keep a dismissed row alive; copies
  // of the callback share the one reference.
  auto row = std::make_shared<glib::WeakRef<GtkWidget>>(box_);
  return [row](const std::string& note) {
    // Both are checked, as the widget can still be referenced elsewhere after its row is gone; a
    // late note is then dropped.
    if (auto widget = row->get(); widget && of(widget.get()) != nullptr)
      of(widget.get())->showNote(note);
  };
}

void DownloadRow::onCancel(GtkButton*, gpointer self) {
  auto* row = static_cast<DownloadRow*>(self);
  // The engine answers with a failure, which shows the row as cancelled.
  gtk_widget_set_sensitive(row->cancelButton_, FALSE);
  row->cancel_();
}

void DownloadRow::onDismiss(GtkButton*, gpointer self) {
  // The row's state goes with its widget.
  std::function<void()> changed = static_cast<DownloadRow*>(self)->changed_;
  gtk_widget_destroy(static_cast<DownloadRow*>(self)->box_);
  // Called after the removal, so that the owner lays out the rows that are left.
  changed();
}

void DownloadRow::onOpen(GtkButton*, gpointer self) {
  auto* row = static_cast<DownloadRow*>(self);
  // The callback borrows the local `row`, so it may run only before this handler returns.
  openFile(row->parent_, row->path_, [&](const std::string& why) {
    row->showNote(Glib::ustring::compose(_("Could not open it: %1"), why).raw());
  });
}

void DownloadRow::onShowInFolder(GtkButton*, gpointer self) {
  auto* row = static_cast<DownloadRow*>(self);
  // The answer may come after the row has been dismissed, so the callback holds a reporter by
  // value and not the row itself.
  auto note = row->noteReporter();
  showInFolder(row->parent_, row->path_, [note](const std::string& why) {
    note(Glib::ustring::compose(_("Could not show it in its folder: %1"), why).raw());
  });
}

}  // namespace quill::plugin::webkit::browser_ui

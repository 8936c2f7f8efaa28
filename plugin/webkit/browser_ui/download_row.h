// One download's row in the download strip: its file name, its progress or how it ended, and what
// the user can do with it (cancel it while it runs; open it, show it in its folder, dismiss the
// row once it has ended).
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <string>

namespace quill::plugin::webkit::browser_ui {

class DownloadRow {
 public:
  // `cancel` stops the download; `changed` is told after the row may have changed its height, or
  // left the strip.
  DownloadRow(GtkWindow* parent, const std::string& name, std::function<void()> cancel,
              std::function<void()> changed);

  // A new row, owned by its widget.
  static DownloadRow* create(GtkWindow* parent, const std::string& name,
                             std::function<void()> cancel, std::function<void()> changed);
  // The row `widget` shows, or nullptr once it is gone.
  static DownloadRow* of(GtkWidget* widget);

  GtkWidget* widget() const { return box_; }
  void setName(const std::string& name);
  // `total` is 0 when the server did not say how much is coming.
  void showProgress(std::uint64_t received, std::uint64_t total);
  void showDone(const std::string& path, std::uint64_t size);
  void showFailed(const std::string& why);
  void showCancelled();

 private:
  void showEnded(const std::string& status);
  void showNote(const std::string& note);
  // Reports into this row while it is there.
  std::function<void(const std::string&)> noteReporter() const;

  static void onCancel(GtkButton*, gpointer self);
  static void onDismiss(GtkButton*, gpointer self);
  static void onOpen(GtkButton*, gpointer self);
  static void onShowInFolder(GtkButton*, gpointer self);

  GtkWindow* parent_;
  std::function<void()> cancel_, changed_;
  std::string path_;
  GtkWidget* box_;
  GtkWidget* name_;
  GtkWidget* progress_;
  GtkWidget* status_;
  GtkWidget* cancelButton_;
  GtkWidget* dismissButton_;
  GtkWidget* openButton_;
  GtkWidget* showButton_;
};

}  // namespace quill::plugin::webkit::browser_ui

#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "platform/async/future.h"
#include "platform/glib/handles.h"
#include "plugin/webkit/dropped_files.h"

namespace quill::plugin::webkit {

// A drag of files from another program, given to the page by scripts of ours: the engine hands a
// page no dropped file (its uri-list comes empty, its files list too), so the page's drag events
// for such a drag are dispatched from a script world of ours, in the main frame only, to the
// element under the point, each with a DataTransfer of our making. Until the drop, that holds one
// nameless, empty file of each dragged file's type, so the page sees "Files" and the kinds it is
// offered, as a browser shows them, and nothing of the files themselves; the drop's holds the
// files read. The events are not trusted ones (isTrusted is false).
class PageFileDrag {
 public:
  explicit PageFileDrag(WebKitWebView* view);
  PageFileDrag(const PageFileDrag&) = delete;
  PageFileDrag& operator=(const PageFileDrag&) = delete;
  ~PageFileDrag();

  // The drag at (x, y) of the page, with files of these MIME types: dragleave and dragenter where
  // the element under the point changed, then dragover. True when the page takes a drop there (it
  // cancelled the dragover).
  async::Future<bool> over(int x, int y, const std::vector<std::string>& types);
  // The drag left the page: dragleave on the element it was over.
  void leave();
  // The files dropped at (x, y): the page's drop event, with them in its dataTransfer. True when
  // the page handled it (it cancelled the drop).
  async::Future<bool> drop(int x, int y, const std::vector<DroppedFile>& files);

 private:
  async::Future<bool> run(const char* script, GVariant* arguments);

  WebKitWebView* view_;
  glib::GObjectPtr<GCancellable> cancellable_;
};

}  // namespace quill::plugin::webkit

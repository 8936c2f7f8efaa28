/*
 * Turns a drop's uri-list into local paths, guesses MIME types from names, and reads the files one
 * after another in a coroutine. Each GIO call becomes a future through objectStep or readChunk,
 * awaited inside a try block per file. A plain runtime_error there costs only that file, while
 * DropRefused, thrown past the size bound or on cancellation, fails the whole read.
 */
#include "plugin/webkit/dropped_files.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "platform/glib/handles.h"
#include "platform/log/log.h"
#include "platform/text/escape.h"
#include "plugin/webkit/async_callback.h"

namespace quill::plugin::webkit {
namespace {

// Read at most this much at once, so that a file growing while it is read is stopped at the bound.
constexpr std::size_t kChunk = std::size_t(1) << 20;

template <typename T>
using Shared = std::shared_ptr<T>;

// Takes over the caller's reference. A shared_ptr runs its custom deleter even for a null pointer,
// hence the check in it.
Shared<GObject> shareObject(gpointer object) {
  return Shared<GObject>(static_cast<GObject*>(object), [](GObject* o) {
    if (o) g_object_unref(o);
  });
}

// Takes ownership of `error`, whose text is copied into the exception before `owned` frees it.
std::runtime_error failure(const std::string& what, GError* error) {
  glib::GErrorPtr owned(error);
  return std::runtime_error(what + ": " + (error ? error->message : "unknown error"));
}

// One GIO step whose result is an object: `finish` takes the result and gives the object or
// an error.
using Finish = gpointer (*)(GObject*, GAsyncResult*, GError**);

// `start` runs before this returns and must pass its slot to one GIO call as the user data of
// asyncDone, or the future is never completed.
async::Future<Shared<GObject>> objectStep(const std::string& what, Finish finish,
                                          const std::function<void(gpointer)>& start) {
  async::Completer<Shared<GObject>> done;
  start(asyncSlot([done, what, finish](GObject* source, GAsyncResult* result) mutable {
    GError* error = nullptr;
    Shared<GObject> object = shareObject(finish(source, result, &error));
    if (object)
      done.complete(object);
    else
      done.completeError(std::make_exception_ptr(failure(what, error)));
  }));
  return done.future();
}

// Gives at most `count` bytes; an empty result is the end of the file, and null is the error case.
async::Future<Shared<GBytes>> readChunk(GInputStream* stream, std::size_t count,
                                        GCancellable* cancellable) {
  async::Completer<Shared<GBytes>> done;
  g_input_stream_read_bytes_async(
      stream, count, G_PRIORITY_DEFAULT, cancellable, asyncDone,
      asyncSlot([done](GObject* source, GAsyncResult* result) mutable {
        GError* error = nullptr;
        GBytes* bytes = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error);
        if (bytes)
          done.complete(Shared<GBytes>(bytes, g_bytes_unref));
        else
          done.completeError(std::make_exception_ptr(failure("it could not be read", error)));
      }));
  return done.future();
}

// What ends the whole drop, where a file that cannot be read ends only its own part.
struct DropRefused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

DropRefused tooMuch(std::size_t bound) {
  return DropRefused("The dropped files were refused: they hold more than " +
                     std::to_string(bound >> 20) + " MiB in all");
}

std::string shown(const std::string& path) {
  return text::escapeControlCharacters(glib::takeString(g_filename_display_name(path.c_str())));
}

}  // namespace

std::vector<std::string> localFilesOf(const std::string& uriList) {
  std::vector<std::string> paths;
  char** uris = g_uri_list_extract_uris(uriList.c_str());
  for (char** uri = uris; uri && *uri; ++uri) {
    char* host = nullptr;
    // Null for an address that is not a file one; `host` stays null when the address names none.
    glib::GCharPtr path(g_filename_from_uri(*uri, &host, nullptr));
    glib::GCharPtr ownedHost(host);
    if (path && (!host || g_ascii_strcasecmp(host, "localhost") == 0))
      paths.emplace_back(path.get());
  }
  g_strfreev(uris);
  return paths;
}

std::string typeFromName(const std::string& path) {
  gboolean uncertain = FALSE;
  // No contents are passed, so the name alone decides, and a type GLib is unsure of counts as
  // none.
  glib::GCharPtr contentType(g_content_type_guess(path.c_str(), nullptr, 0, &uncertain));
  if (uncertain || !contentType) return "";
  return glib::takeString(g_content_type_get_mime_type(contentType.get()));
}

async::Future<std::vector<DroppedFile>> readDroppedFiles(std::vector<std::string> paths,
                                                         GCancellable* cancellable,
                                                         std::size_t bound) {
  // DragAndDrop can be destroyed while a read is pending, so the coroutine keeps a reference of
  // its own.
  const auto held = glib::retain(cancellable);
  auto stopIfCancelled = [&] {
    GError* error = nullptr;
    if (g_cancellable_set_error_if_cancelled(held.get(), &error))
      throw DropRefused(failure("The dropped files were not read", error).what());
  };
  std::vector<DroppedFile> files;
  std::size_t total = 0;
  for (const auto& path : paths) {
    glib::GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
    std::string contents;
    try {
      const auto info = co_await objectStep(
          "it could not be read", reinterpret_cast<Finish>(g_file_query_info_finish),
          [&](gpointer slot) {
            g_file_query_info_async(
                file.get(), G_FILE_ATTRIBUTE_STANDARD_TYPE "," G_FILE_ATTRIBUTE_STANDARD_SIZE,
                G_FILE_QUERY_INFO_NONE, G_PRIORITY_DEFAULT, held.get(), asyncDone, slot);
          });
      stopIfCancelled();
      const GFileType type = g_file_info_get_file_type(G_FILE_INFO(info.get()));
      if (type != G_FILE_TYPE_REGULAR) {
        log::message("A dropped " + std::string(type == G_FILE_TYPE_DIRECTORY ? "folder" : "file") +
                     " is not " + "given to the page, only regular files are: " + shown(path));
        continue;
      }
      // The reported size refuses an oversized drop before this file is opened; the loop below
      // counts again, as the file may have grown.
      if (total + std::size_t(g_file_info_get_size(G_FILE_INFO(info.get()))) > bound)
        throw tooMuch(bound);
      const auto stream = co_await objectStep(
          "it could not be opened", reinterpret_cast<Finish>(g_file_read_finish),
          [&](gpointer slot) {
            g_file_read_async(file.get(), G_PRIORITY_DEFAULT, held.get(), asyncDone, slot);
          });
      for (;;) {
        stopIfCancelled();
        // Asks for up to one byte more than is left, to tell a full drop from an excessive one:
        // with a bound of 10, a total of 6 and 4 bytes read, it asks for 1. No byte means exactly
        // 10 fit; one makes 11 and refuses the drop. The subtraction cannot wrap, as the sum is
        // within the bound here.
        const auto chunk =
            co_await readChunk(G_INPUT_STREAM(stream.get()),
                               std::min(kChunk, bound - total - contents.size() + 1), held.get());
        gsize size = 0;
        const auto* data = static_cast<const char*>(g_bytes_get_data(chunk.get(), &size));
        if (size == 0) break;
        contents.append(data, size);
        if (total + contents.size() > bound) throw tooMuch(bound);
      }
    } catch (const DropRefused&) {
      // DropRefused is a runtime_error too, so the handler below would otherwise log it as one bad
      // file.
      throw;
    } catch (const std::runtime_error& e) {
      // A cancelled GIO step also arrives here as a runtime_error; without this check the loop
      // would log it and go on to the next file.
      stopIfCancelled();
      log::message("A dropped file is not given to the page, " + std::string(e.what()) + ": " +
                   shown(path));
      continue;
    }
    // Only files that are given count; what was read of a failed one is discarded.
    total += contents.size();
    files.push_back({glib::takeString(g_filename_display_basename(path.c_str())),
                     typeFromName(path), std::move(contents)});
  }
  co_return files;
}

}  // namespace quill::plugin::webkit

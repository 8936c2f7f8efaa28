/*
 * Plays a file drag to the page by running one of three scripts in a separate script world. Each
 * public call packs its values into a dictionary whose keys become the script's variables, and
 * run() turns the script's boolean into a future. The element last entered lives in the document,
 * not in the C++ object: over() sets it, leave() and drop() clear it, and a new document starts
 * with none.
 */
#include "plugin/webkit/page_file_drag.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/log/log.h"
#include "plugin/webkit/async_callback.h"

namespace quill::plugin::webkit {
namespace {

// A world of ours: the page's scripts cannot stand in for what these scripts call, and their
// state is not the page's to see.
constexpr const char* kWorld = "quill-file-drag";

// What every script begins with: the drag's state, kept in the world's global until the
// document goes, and the one way an event is fired.
#define QUILL_FILE_DRAG_PRELUDE                                                       \
  "const drag = (globalThis.quillFileDrag ||= {target: null});"                       \
  "const fire = (element, type, data) => element.dispatchEvent(new DragEvent(type, {" \
  "  bubbles: true, cancelable: type !== 'dragleave', composed: true, view: window,"  \
  "  clientX: x, clientY: y, dataTransfer: data}));"                                  \
  "const placeholders = () => {"                                                      \
  "  const data = new DataTransfer();"                                                \
  "  for (const type of JSON.parse(types)) data.items.add(new File([], '', {type}));" \
  "  return data;"                                                                    \
  "};"

// The old element gets its dragleave before the new one gets dragenter, and dragover is fired on
// each call, moved or not. dispatchEvent returns false when a handler cancelled the event, so the
// negation makes true mean that the page takes the drop. A point with no element falls back to the
// root element.
constexpr const char* kOver = QUILL_FILE_DRAG_PRELUDE
    "const element = document.elementFromPoint(x, y) ?? document.documentElement;"
    "const data = placeholders();"
    "if (element !== drag.target) {"
    "  if (drag.target) fire(drag.target, 'dragleave', data);"
    "  drag.target = element;"
    "  fire(element, 'dragenter', data);"
    "}"
    "return !fire(element, 'dragover', data);";

// Fires nothing when no element was entered, or after a drop, which has already cleared the
// target.
constexpr const char* kLeave = QUILL_FILE_DRAG_PRELUDE
    "if (drag.target) fire(drag.target, 'dragleave', placeholders());"
    "drag.target = null;"
    "return false;";

// The contents come as one string, each file's in base64 and a comma after each but the last:
// arguments are strings and numbers only.
constexpr const char* kDrop = QUILL_FILE_DRAG_PRELUDE
    "const data = new DataTransfer();"
    "const encoded = contents.split(',');"
    "JSON.parse(types).forEach((type, i) => {"
    "  const text = atob(encoded[i]);"
    "  const bytes = new Uint8Array(text.length);"
    "  for (let k = 0; k < text.length; ++k) bytes[k] = text.charCodeAt(k);"
    "  data.items.add(new File([bytes], JSON.parse(names)[i], {type}));"
    "});"
    "const element = document.elementFromPoint(x, y) ?? document.documentElement;"
    "drag.target = null;"
    "return !fire(element, 'drop', data);";

#undef QUILL_FILE_DRAG_PRELUDE

void addString(GVariantBuilder* builder, const char* key, const std::string& value) {
  g_variant_builder_add(builder, "{sv}", key, g_variant_new_string(value.c_str()));
}

// The caller gets a builder it must pass to finish(), after adding whatever else its script reads.
GVariantBuilder* pointArguments(int x, int y) {
  GVariantBuilder* builder = g_variant_builder_new(G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(builder, "{sv}", "x", g_variant_new_int32(x));
  g_variant_builder_add(builder, "{sv}", "y", g_variant_new_int32(y));
  return builder;
}

// Ending the builder yields the dictionary but does not free a builder made with
// g_variant_builder_new, hence the unref.
GVariant* finish(GVariantBuilder* builder) {
  GVariant* arguments = g_variant_builder_end(builder);
  g_variant_builder_unref(builder);
  return arguments;
}

}  // namespace

PageFileDrag::PageFileDrag(WebKitWebView* view) : view_(view), cancellable_(g_cancellable_new()) {}

// Scripts still pending then end with an error. Their callback holds the completer and not this
// object, so it may run after the object is gone.
PageFileDrag::~PageFileDrag() { g_cancellable_cancel(cancellable_.get()); }

async::Future<bool> PageFileDrag::over(int x, int y, const std::vector<std::string>& types) {
  GVariantBuilder* arguments = pointArguments(x, y);
  // The list travels as JSON text, such as ["image/png","text/plain"], which the script parses
  // back.
  addString(arguments, "types", nlohmann::json(types).dump());
  return run(kOver, finish(arguments));
}

void PageFileDrag::leave() {
  // The scripts share one prelude, whose events read x and y and whose placeholders parse types,
  // so all three must exist even here, where they say nothing: the point is (0, 0) and the list is
  // empty.
  GVariantBuilder* arguments = pointArguments(0, 0);
  addString(arguments, "types", "[]");
  // Nobody waits for a leave, so its outcome is taken and dropped.
  run(kLeave, finish(arguments)).then([](const async::Future<bool>& left) { left.error(); });
}

async::Future<bool> PageFileDrag::drop(int x, int y, const std::vector<DroppedFile>& files) {
  GVariantBuilder* arguments = pointArguments(x, y);
  nlohmann::json names = nlohmann::json::array(), types = nlohmann::json::array();
  // Built in place and handed over, as it may be large.
  GString* contents = g_string_new(nullptr);
  for (const auto& file : files) {
    names.push_back(file.name);
    types.push_back(file.type);
    // The address tells the first file from the rest, so the loop must go by reference. Files
    // holding "a" and "bc" give YQ==,YmM= and the script splits at the comma, which base64 never
    // contains. An empty file adds an empty piece, which keeps the contents in step with names and
    // types.
    if (&file != &files.front()) g_string_append_c(contents, ',');
    glib::GCharPtr encoded(g_base64_encode(reinterpret_cast<const guchar*>(file.contents.data()),
                                           file.contents.size()));
    g_string_append(contents, encoded.get());
  }
  // g_string_free with FALSE gives up the buffer and the variant takes it over, so it must not be
  // freed here.
  g_variant_builder_add(arguments, "{sv}", "contents",
                        g_variant_new_take_string(g_string_free(contents, FALSE)));
  addString(arguments, "names", names.dump());
  addString(arguments, "types", types.dump());
  return run(kDrop, finish(arguments));
}

async::Future<bool> PageFileDrag::run(const char* script, GVariant* arguments) {
  async::Completer<bool> done;
  webkit_web_view_call_async_javascript_function(
      view_, script, -1, arguments, kWorld, nullptr, cancellable_.get(), asyncDone,
      asyncSlot([done](GObject* view, GAsyncResult* result) mutable {
        GError* error = nullptr;
        glib::GObjectPtr<JSCValue> value(webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(view), result, &error));
        // Owns the error from here on, while the plain pointer is still read for the message
        // below; with no error it holds null.
        glib::GErrorPtr owned(error);
        // A null value means that the script threw, could not run or was cancelled; the future
        // then fails instead of giving false, which would read as the page declining.
        if (value)
          done.complete(jsc_value_to_boolean(value.get()));
        else
          done.completeError(std::make_exception_ptr(
              std::runtime_error(std::string("The page's drag script failed: ") +
                                 (error ? error->message : "unknown error"))));
      }));
  return done.future();
}

}  // namespace quill::plugin::webkit

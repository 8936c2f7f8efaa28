#include "app/gl_driver.h"

#include <EGL/egl.h>
#include <gdk/gdk.h>

#include <optional>
#include <string>

namespace quill::app {
namespace {

// Sets `name` to `value` while `read` runs, then puts back what it was.
template <typename Read>
void withVariable(const char* name, const char* value, Read read) {
  const char* before = g_getenv(name);
  const std::optional<std::string> kept =
      before ? std::optional<std::string>(before) : std::nullopt;
  g_setenv(name, value, TRUE);
  read();
  if (kept)
    g_setenv(name, kept->c_str(), TRUE);
  else
    g_unsetenv(name);
}

}  // namespace

// The page is drawn by the engine's web process, off-screen and without GL; this process paints
// its frames with cairo. Yet GDK, choosing its X visuals, and the engine's context, asking for the
// GPU's device, would each open the GL driver as they start, and Mesa's brings LLVM with it: some
// 14 MB of this process's memory for nothing it draws. Both read their setting once, here: GDK
// its GL switch, the GL dispatch library its list of drivers, found empty. The variables are put
// back at once, so the web process, started later, opens the driver for the page's own GL
// (WebGL), and so do programs opened from here.
void keepGlDriverOut() {
  withVariable("GDK_GL", "disable", [] { gdk_parse_args(nullptr, nullptr); });
  withVariable("__EGL_VENDOR_LIBRARY_FILENAMES", "/dev/null",
               [] { eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS); });
}

}  // namespace quill::app

// The reference: a plain on-screen WebKitGTK view of 400 × 700 at the same place, loading the page
// at once. Like Quill with a site the user let show notifications, it lets the page show them and
// offers it a "Print" message handler (whose messages go to standard output), so that the benches'
// pages do the same work in both. Usage: plain_webkit_view URL
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>

namespace {

// The page's site may show notifications from the start, as a user who allowed it once would have.
void onInitializePermissions(WebKitWebContext* context, gpointer url) {
  WebKitSecurityOrigin* origin = webkit_security_origin_new_for_uri(static_cast<const char*>(url));
  GList allowed = {origin, nullptr, nullptr};
  webkit_web_context_initialize_notification_permissions(context, &allowed, nullptr);
  webkit_security_origin_unref(origin);
}

void onPrint(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  gchar* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  std::printf("%s\n", text);
  g_free(text);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    g_printerr("usage: %s URL\n", argv[0]);
    return 2;
  }
  gtk_init(nullptr, nullptr);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 400, 700);
  gtk_window_move(GTK_WINDOW(window), 440, 162);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  g_signal_connect(webkit_web_context_get_default(), "initialize-notification-permissions",
                   G_CALLBACK(onInitializePermissions), argv[1]);
  GtkWidget* view = webkit_web_view_new();
  WebKitUserContentManager* scripts =
      webkit_web_view_get_user_content_manager(WEBKIT_WEB_VIEW(view));
  g_signal_connect(scripts, "script-message-received::Print", G_CALLBACK(onPrint), nullptr);
  webkit_user_content_manager_register_script_message_handler(scripts, "Print");
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}

/*
 * Defines at run time a GObject type, derived from GTK's widget accessible, that reports one
 * hosted page as its only child. hostPageAccessible swaps the page and announces the change to
 * assistive technologies; releasePage undoes it and is shared by replacement, widget teardown and
 * finalization. The surface's widget class must have been given surfaceAccessibleType() before its
 * accessible is created, because asSurface casts to that type.
 */
#include "webview/src/surface_accessible.h"

#include <gtk/gtk-a11y.h>

#include <utility>

#include "platform/glib/handles.h"

namespace quill::webview {
namespace {

// GObject treats a pointer to the instance as a pointer to its parent type, so `parent` must stay
// the first member.
struct SurfaceAccessible {
  GtkWidgetAccessible parent;
  AtkObject* page;  // owned; null when the surface shows no page yet
};

struct SurfaceAccessibleClass {
  GtkWidgetAccessibleClass parent;
};

// Set by the first surfaceAccessibleType() call; parentClass follows in classInit, and the
// overrides chain up through it.
GType registeredType = 0;
gpointer parentClass = nullptr;

SurfaceAccessible* asSurface(AtkObject* object) {
  return G_TYPE_CHECK_INSTANCE_CAST(object, registeredType, SurfaceAccessible);
}

void initialize(AtkObject* object, gpointer widget) {
  ATK_OBJECT_CLASS(parentClass)->initialize(object, widget);
  // Screen readers pass over a filler on their way to what it holds.
  atk_object_set_role(object, ATK_ROLE_FILLER);
}

gint childCount(AtkObject* object) { return asSurface(object)->page ? 1 : 0; }

AtkObject* referenceChild(AtkObject* object, gint index) {
  AtkObject* page = asSurface(object)->page;
  // ATK's caller owns the reference it gets from ref_child, hence the extra ref.
  return index == 0 && page ? ATK_OBJECT(g_object_ref(page)) : nullptr;
}

void releasePage(AtkObject* object) {
  auto* self = asSurface(object);
  if (!self->page) return;
  // The field is cleared before the signal, so a handler that counts children already sees 0 and a
  // nested releasePage returns at once. The local handle keeps the page alive until the end.
  const glib::GObjectPtr<AtkObject> page(std::exchange(self->page, nullptr));
  g_signal_emit_by_name(object, "children-changed::remove", 0, page.get());
  // Another object may have become the page's parent meanwhile; that link is left alone.
  if (atk_object_get_parent(page.get()) == object) atk_object_set_parent(page.get(), nullptr);
}

// The widget is going: the page is no longer shown here.
void widgetUnset(GtkAccessible* accessible) {
  // ATK's default set_parent makes the page hold a reference to this object, which holds one to
  // the page. Letting go here breaks that cycle; finalize alone would never be reached.
  releasePage(ATK_OBJECT(accessible));
  if (auto unset = GTK_ACCESSIBLE_CLASS(parentClass)->widget_unset) unset(accessible);
}

void finalize(GObject* object) {
  releasePage(ATK_OBJECT(object));
  G_OBJECT_CLASS(parentClass)->finalize(object);
}

void classInit(gpointer klass, gpointer) {
  parentClass = g_type_class_peek_parent(klass);
  G_OBJECT_CLASS(klass)->finalize = finalize;
  auto* atk = ATK_OBJECT_CLASS(klass);
  atk->initialize = initialize;
  atk->get_n_children = childCount;
  atk->ref_child = referenceChild;
  GTK_ACCESSIBLE_CLASS(klass)->widget_unset = widgetUnset;
}

}  // namespace

GType surfaceAccessibleType() {
  if (!registeredType)
    registeredType = g_type_register_static_simple(
        GTK_TYPE_WIDGET_ACCESSIBLE, "QuillSurfaceAccessible", sizeof(SurfaceAccessibleClass),
        classInit, sizeof(SurfaceAccessible), nullptr, GTypeFlags(0));
  return registeredType;
}

void hostPageAccessible(GtkWidget* surface, AtkObject* page) {
  AtkObject* object = gtk_widget_get_accessible(surface);
  auto* self = asSurface(object);
  if (self->page == page) return;
  // The old page goes before the new one is stored, so there is never more than one child and
  // index 0 is right in both signals.
  releasePage(object);
  if (!page) return;
  self->page = ATK_OBJECT(g_object_ref(page));
  atk_object_set_parent(page, object);
  g_signal_emit_by_name(object, "children-changed::add", 0, page);
}

}  // namespace quill::webview

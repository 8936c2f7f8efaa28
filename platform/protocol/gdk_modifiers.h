#pragma once

#include <gdk/gdk.h>

#include "platform/protocol/quill_pane.h"

namespace quill::protocol {

// The protocol's modifier bits are GDK's, so both sides go between them by masking alone.
static_assert(modifier::kShift == GDK_SHIFT_MASK && modifier::kLock == GDK_LOCK_MASK &&
              modifier::kControl == GDK_CONTROL_MASK && modifier::kMod1 == GDK_MOD1_MASK &&
              modifier::kMod2 == GDK_MOD2_MASK && modifier::kMod3 == GDK_MOD3_MASK &&
              modifier::kMod4 == GDK_MOD4_MASK && modifier::kMod5 == GDK_MOD5_MASK &&
              modifier::kSuper == GDK_SUPER_MASK && modifier::kHyper == GDK_HYPER_MASK &&
              modifier::kMeta == GDK_META_MASK);

// The keyboard modifiers of a GDK event's state, which also holds its buttons.
inline Modifiers modifiersOf(guint state) { return state & modifier::kAll; }

}  // namespace quill::protocol

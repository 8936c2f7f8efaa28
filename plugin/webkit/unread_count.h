// The count of unread items that mail and chat pages put at the start of their title, as in
// "(3) Boîte de réception".
#pragma once

#include <optional>
#include <string_view>

namespace quill::plugin::webkit {

// Larger counts are shown as this: a dock has no room for more digits.
inline constexpr int kMaxUnreadCount = 9999;

// The count of a title that starts with "(N)" or "(N+)", N decimal digits, followed by the end or a
// space; nothing for any other title, and for a count of 0. Bounded by kMaxUnreadCount.
std::optional<int> unreadCountOf(std::string_view title);

}  // namespace quill::plugin::webkit

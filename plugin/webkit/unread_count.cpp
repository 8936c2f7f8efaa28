/*
 * Walks one index over "(", the digits, an optional "+" and ")", giving up at the first mismatch.
 */
#include "plugin/webkit/unread_count.h"

#include <algorithm>

namespace quill::plugin::webkit {

std::optional<int> unreadCountOf(std::string_view title) {
  if (!title.starts_with('(')) return std::nullopt;
  std::size_t at = 1;
  int count = 0;
  // Capping at every digit keeps the product from overflowing: "(123456)" goes from 1234 to 9999
  // and stays there.
  for (; at < title.size() && title[at] >= '0' && title[at] <= '9'; ++at)
    count = std::min(kMaxUnreadCount, count * 10 + (title[at] - '0'));
  if (at == 1) return std::nullopt;  // no digit
  if (at < title.size() && title[at] == '+') ++at;
  if (at >= title.size() || title[at] != ')') return std::nullopt;
  ++at;
  if (at < title.size() && title[at] != ' ') return std::nullopt;
  if (count == 0) return std::nullopt;
  return count;
}

}  // namespace quill::plugin::webkit

/*
 * Turns a channel value into text by visiting its variant with Writer, which calls textForm again
 * for what lists and maps hold. Strings are neither quoted nor escaped, so the string "1" and the
 * integer 1 look the same.
 */
#include "app/text_form.h"

#include <charconv>
#include <cmath>

namespace quill::app {
namespace {

std::string doubleText(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, d).ptr;
  std::string text(buffer, end);
  // For 3.0 to_chars writes "3", which becomes "3.0" and stays distinct from an integer; 1e+30
  // already has an "e" and is left alone.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

struct Writer {
  std::string operator()(std::monostate) const { return "null"; }
  std::string operator()(bool b) const { return b ? "true" : "false"; }
  std::string operator()(std::int64_t i) const { return std::to_string(i); }
  std::string operator()(double d) const { return doubleText(d); }
  std::string operator()(const std::string& s) const { return s; }
  std::string operator()(const channel::List& list) const {
    std::string text = "[";
    for (std::size_t i = 0; i < list.size(); ++i) text += (i ? ", " : "") + textForm(list[i]);
    return text + "]";
  }
  std::string operator()(const channel::Map& map) const {
    std::string text = "{";
    for (std::size_t i = 0; i < map.size(); ++i)
      text += (i ? ", " : "") + map[i].key + ": " + textForm(map[i].value);
    return text + "}";
  }
};

}  // namespace

std::string textForm(const channel::Value& value) { return std::visit(Writer{}, value.variant()); }

}  // namespace quill::app

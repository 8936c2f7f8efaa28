/*
 * Converts the protocol's messages between structs and channel values. toValue() builds a list, a
 * map or a bare value, and fromValue() reads the same shape back through an ArgumentReader, which
 * throws at the first thing wrong, so a struct is returned only once its checks have passed. List
 * items are known by position alone, so both functions of a message must agree on the order.
 * Pointer messages leave out trailing items that have their default, and their readers tell the
 * forms apart by the item count.
 */
#include "platform/protocol/messages.h"

#include <algorithm>
#include <utility>

namespace quill::protocol {
namespace {

using channel::List;
using channel::Map;
using channel::Value;

// Both limits are themselves allowed. A coordinate sent as a double fails in integerAt(), even if
// it is whole.
std::int64_t coordinateAt(const ArgumentReader& in, std::size_t index) {
  const auto v = in.integerAt(index);
  if (v < -kMaxCoordinate || v > kMaxCoordinate)
    in.fail("item " + std::to_string(index) + " is out of range: " + std::to_string(v));
  return v;
}

// The optional last item of a pointer message: only the bits of modifier::kAll.
Modifiers modifiersAt(const ArgumentReader& in, std::size_t index) {
  const auto v = in.integerAt(index);
  // Tested on all 64 bits before the cast, since narrowing first could drop a high bit and let a
  // wrong value pass. 0 passes and means no modifier.
  if (v < 0 || (static_cast<std::uint64_t>(v) & ~std::uint64_t{modifier::kAll}) != 0)
    in.fail("item " + std::to_string(index) +
            " is not a set of keyboard modifiers: " + std::to_string(v));
  return static_cast<Modifiers>(v);
}

}  // namespace

// Tests whether there is an id, not its value, so an id of 0 is sent as 0 and not as null.
Value InitReply::toValue() const { return textureId ? Value{*textureId} : Value{}; }

InitReply InitReply::fromValue(const ArgumentReader& in) {
  if (in.value().isNull()) return {};
  if (const auto* id = in.value().getIf<std::int64_t>()) return {*id};
  in.fail("the reply must be an integer texture id or null, not " +
          std::string(channel::kindName(in.value())));
}

Value SetSize::toValue() const { return List{devicePixelRatio, width, height}; }

SetSize SetSize::fromValue(const ArgumentReader& in) {
  // Called only for its check of the length; the items are read by index below.
  in.list(3);
  const SetSize s{in.numberAt(0), in.numberAt(1), in.numberAt(2)};
  // Written as a negated range so that NaN fails too: every comparison with NaN is false. A ratio
  // of 16 passes; 0 and 16.5 do not.
  if (!(s.devicePixelRatio > 0 && s.devicePixelRatio <= 16))
    in.fail("the pixel ratio must be in (0, 16]");
  const auto limit = static_cast<double>(kMaxCoordinate);
  // A size of 0 is allowed. The upper limit also shuts out infinity, and the negated form NaN.
  if (!(s.width >= 0 && s.width <= limit && s.height >= 0 && s.height <= limit))
    in.fail("the size must be finite and not negative");
  return s;
}

// With no modifier held, each pointer message is the plain one.
Value PointerAt::toValue() const {
  if (modifiers) return List{x, y, std::int64_t{modifiers}};
  return List{x, y};
}

PointerAt PointerAt::fromValue(const ArgumentReader& in) {
  const auto count = in.list().size();
  // The count is settled first, so the reads below cannot meet a missing item.
  if (count != 2 && count != 3) in.fail("expected [x, y] or [x, y, modifiers]");
  return {coordinateAt(in, 0), coordinateAt(in, 1), count == 3 ? modifiersAt(in, 2) : 0};
}

Value Click::toValue() const {
  // Modifiers are the fourth item, so the button before them must be written even when it is the
  // primary one. Without modifiers, a primary click at 5, 7 is just [5, 7], and another button is
  // added as a third item.
  if (modifiers) return List{x, y, std::int64_t{button}, std::int64_t{modifiers}};
  if (button == kPrimaryButton) return List{x, y};
  return List{x, y, std::int64_t{button}};
}

Click Click::fromValue(const ArgumentReader& in) {
  const auto count = in.list().size();
  if (count < 2 || count > 4)
    in.fail("expected [x, y], [x, y, button] or [x, y, button, modifiers]");
  // A missing button means the primary one, as toValue() leaves it out. The range is checked while
  // the number still has 64 bits, before the cast to int. With a bad button and a bad x, the
  // button is reported, because it is read first.
  const auto button = count >= 3 ? in.integerAt(2) : kPrimaryButton;
  if (button < 1 || button > kMaxButton)
    in.fail("the button must be from 1 to " + std::to_string(kMaxButton));
  return {coordinateAt(in, 0), coordinateAt(in, 1), static_cast<int>(button),
          count == 4 ? modifiersAt(in, 3) : 0};
}

Value ScrollDelta::toValue() const {
  if (modifiers) return List{x, y, dx, dy, std::int64_t{modifiers}};
  return List{x, y, dx, dy};
}

ScrollDelta ScrollDelta::fromValue(const ArgumentReader& in) {
  const auto count = in.list().size();
  if (count != 4 && count != 5) in.fail("expected [x, y, dx, dy] or [x, y, dx, dy, modifiers]");
  // The deltas obey the same limits as the position and must be integers: [5, 7, 0, 1.5] fails at
  // item 3.
  return {coordinateAt(in, 0), coordinateAt(in, 1), coordinateAt(in, 2), coordinateAt(in, 3),
          count == 5 ? modifiersAt(in, 4) : 0};
}

Value ClientFocus::toValue() const { return List{focused}; }

ClientFocus ClientFocus::fromValue(const ArgumentReader& in) {
  in.list(1);
  return {in.booleanAt(0)};
}

Value Url::toValue() const { return url; }

Url Url::fromValue(const ArgumentReader& in) { return {in.string()}; }

// Script code travels in a list of one item, unlike the bare string of Url and Title.
Value Script::toValue() const { return List{code}; }

Script Script::fromValue(const ArgumentReader& in) {
  in.list(1);
  return {in.stringAt(0)};
}

// Groups the flat list into a map of domains, each holding a map of cookies by name. Domains keep
// the order in which they first appear.
Value CookieJar::toValue() const {
  Map byDomain;
  for (const auto& c : cookies) {
    auto domain = std::find_if(byDomain.begin(), byDomain.end(),
                               [&](const channel::MapEntry& e) { return e.key == c.domain; });
    // Inserting may move the entries, so the iterator is taken anew from insert().
    if (domain == byDomain.end()) domain = byDomain.insert(byDomain.end(), {c.domain, Map{}});
    auto& names = std::get<Map>(domain->value);
    // Cookies that share domain and name, perhaps with different paths, would give a key twice,
    // which fromValue() refuses. The last one wins and moves to the end: sid=1, lang=en, sid=2
    // becomes lang=en, sid=2.
    std::erase_if(names, [&](const channel::MapEntry& e) { return e.key == c.name; });
    names.push_back({c.name, Map{{"name", c.name},
                                 {"value", c.value},
                                 {"domain", c.domain},
                                 {"path", c.path},
                                 {"expires", c.expires ? Value{*c.expires} : Value{}},
                                 {"secure", c.secure},
                                 {"httpOnly", c.httpOnly},
                                 {"sameSite", c.sameSite}}});
  }
  return byDomain;
}

// Each cookie is filed under its own domain and name: one filed elsewhere is a reply of the wrong
// shape, as is a domain or a name given twice.
CookieJar CookieJar::fromValue(const ArgumentReader& in) {
  // An empty map gives an empty jar, and a domain with no cookies leaves no trace in it.
  CookieJar jar;
  const auto& domains = in.map();
  for (auto d = domains.begin(); d != domains.end(); ++d) {
    // Made before the duplicate check, so that its error can name the domain.
    const auto ofDomain = in.part("the domain \"" + d->key + "\"", d->value);
    // Looks only at the entries before this one, so the first use of a key passes and the second
    // fails.
    if (std::any_of(domains.begin(), d,
                    [&](const channel::MapEntry& e) { return e.key == d->key; }))
      ofDomain.fail("it is given twice");
    const auto& names = ofDomain.map();
    for (auto n = names.begin(); n != names.end(); ++n) {
      const auto ofCookie = ofDomain.part("the cookie \"" + n->key + "\"", n->value);
      // Only names within this domain are compared; the same name may appear under another domain.
      if (std::any_of(names.begin(), n,
                      [&](const channel::MapEntry& e) { return e.key == n->key; }))
        ofCookie.fail("it is given twice");
      Cookie c;
      c.name = ofCookie.stringEntry("name");
      c.value = ofCookie.stringEntry("value");
      c.domain = ofCookie.stringEntry("domain");
      c.path = ofCookie.stringEntry("path");
      // Null becomes an empty optional, matching what toValue() writes for a cookie without an
      // expiry.
      c.expires = ofCookie.integerOrNullEntry("expires");
      c.secure = ofCookie.booleanEntry("secure");
      c.httpOnly = ofCookie.booleanEntry("httpOnly");
      c.sameSite = ofCookie.stringEntry("sameSite");
      if (c.name != n->key || c.domain != d->key)
        ofCookie.fail("it is filed under another domain or name than its own");
      // The comparison is exact, so "lax" is refused.
      if (c.sameSite != "None" && c.sameSite != "Lax" && c.sameSite != "Strict")
        ofCookie.fail("the entry \"sameSite\" must be \"None\", \"Lax\" or \"Strict\"");
      jar.cookies.push_back(std::move(c));
    }
  }
  return jar;
}

Value ChannelNames::toValue() const { return List(names.begin(), names.end()); }

// Any number of names is accepted, none included; one that is not a string fails with its index.
ChannelNames ChannelNames::fromValue(const ArgumentReader& in) { return {in.strings()}; }

Value ChannelCallBack::toValue() const { return List{error, result, callbackId, frameId}; }

ChannelCallBack ChannelCallBack::fromValue(const ArgumentReader& in) {
  // The order is error, result, callbackId, frameId. The last three are all strings, so the checks
  // would not notice if two were swapped.
  in.list(4);
  return {in.booleanAt(0), in.stringAt(1), in.stringAt(2), in.stringAt(3)};
}

Value SetCookie::toValue() const { return List{domain, name, value}; }

// All three items are strings, so only the shared order of domain, name, value keeps them apart.
SetCookie SetCookie::fromValue(const ArgumentReader& in) {
  in.list(3);
  return {in.stringAt(0), in.stringAt(1), in.stringAt(2)};
}

Value DeleteCookie::toValue() const { return List{domain, name}; }

DeleteCookie DeleteCookie::fromValue(const ArgumentReader& in) {
  in.list(2);
  return {in.stringAt(0), in.stringAt(1)};
}

Value Title::toValue() const { return title; }

Title Title::fromValue(const ArgumentReader& in) { return {in.string()}; }

Value ChannelMessage::toValue() const {
  // fromValue() looks these keys up by the same spelling and needs all four, even where a string
  // is empty.
  return Map{
      {"channel", channel}, {"message", message}, {"callbackId", callbackId}, {"frameId", frameId}};
}

// Entries are read in order: the first bad one is the one reported.
ChannelMessage ChannelMessage::fromValue(const ArgumentReader& in) {
  ChannelMessage m;
  m.channel = in.stringEntry("channel");
  m.message = in.stringEntry("message");
  m.callbackId = in.stringEntry("callbackId");
  m.frameId = in.stringEntry("frameId");
  return m;
}

Value Tooltip::toValue() const { return Map{{"text", text}}; }

// Only the named entry is looked up, so further entries in the map do no harm.
Tooltip Tooltip::fromValue(const ArgumentReader& in) { return {in.stringEntry("text")}; }

Value CursorChanged::toValue() const { return Map{{"type", type}}; }

CursorChanged CursorChanged::fromValue(const ArgumentReader& in) {
  // The type must arrive as an integer: 2 is read, while 2.0 is refused as a double.
  return {in.integerEntry("type")};
}

Value ConsoleMessage::toValue() const {
  return Map{{"message", message}, {"level", level}, {"source", source}, {"line", line}};
}

ConsoleMessage ConsoleMessage::fromValue(const ArgumentReader& in) {
  // If both level and line are wrong, the error names level, which is read earlier.
  ConsoleMessage m;
  m.message = in.stringEntry("message");
  m.level = in.stringEntry("level");
  m.source = in.stringEntry("source");
  m.line = in.integerEntry("line");
  return m;
}

}  // namespace quill::protocol

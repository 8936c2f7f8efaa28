/*
 * Converts values, method calls and replies to and from a tagged binary format. Writer appends to
 * one buffer, and Reader walks a span with a single position; both recurse through value for
 * nested lists and maps. Padding is counted from the start of the whole message on both sides, so
 * an encoded value cannot simply be moved to another offset. The decode functions read the parts
 * in the order the encode functions wrote them and then insist that nothing is left over.
 */
#include "platform/channel/codec.h"

#include <bit>
#include <cstring>
#include <limits>
#include <string_view>

#include "platform/text/utf8.h"

namespace quill::channel {
namespace {

// raw copies numbers with memcpy in the host's own byte order, so that order has to match the
// wire.
static_assert(std::endian::native == std::endian::little, "the wire is little-endian");

// The byte that precedes each value. Writer has no case for kBytes or the typed number lists;
// Reader accepts them and turns them into an ordinary List. A number not listed here, such as 5,
// fails as an unknown tag.
enum Tag : std::uint8_t {
  kNull = 0,
  kTrue = 1,
  kFalse = 2,
  kInt32 = 3,
  kInt64 = 4,
  kFloat64 = 6,
  kString = 7,
  kBytes = 8,
  kInt32s = 9,
  kInt64s = 10,
  kFloat64s = 11,
  kList = 12,
  kMap = 13,
  kFloat32s = 14,
};

// Deeper nesting than any real message is refused, so hostile bytes cannot exhaust the stack.
constexpr int kMaxDepth = 256;

class Writer {
 public:
  // Room for a whole pointer message or reply, so the common small message takes one allocation.
  Writer() { out_.reserve(64); }
  Bytes take() { return std::move(out_); }

  void byte(std::uint8_t b) { out_.push_back(b); }
  template <class T>
  void raw(T v) {
    std::uint8_t b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    out_.insert(out_.end(), b, b + sizeof(T));
  }
  void align(std::size_t n) {
    while (out_.size() % n) out_.push_back(0);
  }
  // Sizes up to 253 take one byte; 254 and 255 announce a 16-bit or 32-bit size. 300 is written as
  // 254, 44, 1.
  void size(std::size_t n) {
    if (n < 254) {
      byte(static_cast<std::uint8_t>(n));
    } else if (n <= 0xFFFF) {
      byte(254);
      raw(static_cast<std::uint16_t>(n));
    } else {
      byte(255);
      raw(static_cast<std::uint32_t>(n));
    }
  }

  void value(const Value& v) {
    // Overload resolution picks the write for the alternative held; lists and maps call value
    // again for each item.
    std::visit([this](const auto& x) { write(x); }, v.variant());
  }

 private:
  void write(std::monostate) { byte(kNull); }
  void write(bool b) { byte(b ? kTrue : kFalse); }
  // The range picks the tag: 2147483647 goes out as kInt32 and 2147483648 as kInt64. Both decode
  // to std::int64_t, so the width on the wire does not show in the value.
  void write(std::int64_t i) {
    if (i >= std::numeric_limits<std::int32_t>::min() &&
        i <= std::numeric_limits<std::int32_t>::max()) {
      byte(kInt32);
      raw(static_cast<std::int32_t>(i));
    } else {
      byte(kInt64);
      raw(i);
    }
  }
  void write(double d) {
    byte(kFloat64);
    // In a bare value the tag is byte 0, so seven zeros follow and the number starts at byte 8.
    // After a reply's envelope byte the tag is byte 1 and six zeros are enough.
    align(8);
    raw(d);
  }
  void write(const std::string& s) {
    byte(kString);
    size(s.size());
    out_.insert(out_.end(), s.begin(), s.end());
  }
  void write(const List& list) {
    byte(kList);
    size(list.size());
    for (const auto& v : list) value(v);
  }
  void write(const Map& map) {
    byte(kMap);
    size(map.size());
    for (const auto& e : map) {
      // The key goes out with its own kString tag, which Reader::map checks for.
      write(e.key);
      value(e.value);
    }
  }

  Bytes out_;
};

// badAt is written only on failure, as an offset from p.
bool isValidUtf8(const std::uint8_t* p, std::size_t n, std::size_t* badAt) {
  const std::string_view text(reinterpret_cast<const char*>(p), n);
  std::uint32_t codePoint = 0;
  for (std::size_t i = 0; i < n;) {
    const std::size_t length = text::utf8SequenceAt(text, i, codePoint);
    if (length == 0) {
      *badAt = i;
      return false;
    }
    i += length;
  }
  return true;
}

// The one reader of encoded bytes: every read checks the end first and fails with the offset.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> b) : b_(b) {}

  std::size_t offset() const { return pos_; }
  bool atEnd() const { return pos_ == b_.size(); }
  std::size_t remaining() const { return b_.size() - pos_; }

  // noreturn lets value end its default case here without returning anything.
  [[noreturn]] void fail(const std::string& what, std::size_t at) const {
    throw DecodeError(what, at);
  }

  // Compares n with what is left instead of adding it to pos_, a sum that could wrap for a huge n.
  void need(std::size_t n, const char* what) const {
    if (remaining() < n)
      fail("truncated message: " + std::to_string(n) + " bytes of " + what + " expected", pos_);
  }

  std::uint8_t byte(const char* what) {
    need(1, what);
    return b_[pos_++];
  }
  template <class T>
  T raw(const char* what) {
    need(sizeof(T), what);
    T v;
    std::memcpy(&v, b_.data() + pos_, sizeof(T));
    pos_ += sizeof(T);
    return v;
  }
  void align(std::size_t n, const char* what) {
    // At position 1 with n 8 this gives 7. At position 8 the inner part gives 8, and the outer
    // remainder turns that into 0.
    const std::size_t pad = (n - pos_ % n) % n;
    need(pad, what);
    pos_ += pad;
  }
  std::size_t size() {
    const std::size_t at = pos_;
    const std::uint8_t b = byte("size");
    std::size_t n = b;
    if (b == 254)
      n = raw<std::uint16_t>("size");
    else if (b == 255)
      n = raw<std::uint32_t>("size");
    // Kept for claim's error message. The next size read overwrites it, so claim has to run before
    // any nested item is read.
    sizeAt_ = at;
    return n;
  }
  // Fails unless n items of `unit` bytes each can still follow.
  void claim(std::size_t n, std::size_t unit) const {
    // Dividing avoids an overflow in n * unit: with 20 bytes left and a unit of 8, at most 2 items
    // pass. Callers claim before they reserve, so a false size fails before memory is set aside
    // for it.
    if (n > remaining() / unit)
      fail("size " + std::to_string(n) + " past the end of the buffer", sizeAt_);
  }

  std::string string() {
    const std::size_t n = size();
    claim(n, 1);
    std::size_t bad = 0;
    // The check runs on the raw bytes before the string is built; adding pos_ makes the offset
    // relative to the whole message.
    if (!isValidUtf8(b_.data() + pos_, n, &bad)) fail("invalid UTF-8 in string", pos_ + bad);
    std::string s(reinterpret_cast<const char*>(b_.data() + pos_), n);
    pos_ += n;
    return s;
  }

  Value value(int depth = 0) {
    const std::size_t at = pos_;
    const std::uint8_t tag = byte("value tag");
    switch (tag) {
      case kNull:
        return {};
      case kTrue:
        return true;
      case kFalse:
        return false;
      case kInt32:
        return std::int64_t{raw<std::int32_t>("int32")};
      case kInt64:
        return raw<std::int64_t>("int64");
      case kFloat64:
        align(8, "float64 padding");
        return raw<double>("float64");
      case kString:
        return string();
      case kBytes:
        return typedList<std::uint8_t>(1, "bytes");
      case kInt32s:
        return typedList<std::int32_t>(4, "int32 list");
      case kInt64s:
        return typedList<std::int64_t>(8, "int64 list");
      case kFloat64s:
        return typedList<double>(8, "float64 list");
      case kFloat32s:
        return typedList<float>(4, "float32 list");
      case kList:
      case kMap:
        // depth counts the enclosing lists and maps and is 0 for the outermost, so 256 levels are
        // accepted and the next one fails at its tag.
        if (depth >= kMaxDepth) fail("values nested too deep", at);
        return tag == kList ? list(depth) : map(depth);
      default:
        fail("unknown value tag " + std::to_string(tag), at);
    }
  }

 private:
  // Reads a packed run of items that carry no tags of their own, widening integers to std::int64_t
  // and floats to double. Encoding the result again gives a kList, not the packed form.
  template <class T>
  Value typedList(std::size_t align_, const char* what) {
    const std::size_t n = size();
    // The padding lies between the size and the first item and is skipped even for an empty list.
    // Claiming afterwards keeps the padding from counting as room for items.
    if (align_ > 1) align(align_, what);
    claim(n, sizeof(T));
    List list;
    list.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      const T v = raw<T>(what);
      if constexpr (std::is_floating_point_v<T>)
        list.emplace_back(static_cast<double>(v));
      else
        list.emplace_back(static_cast<std::int64_t>(v));
    }
    return list;
  }

  Value list(int depth) {
    const std::size_t n = size();
    claim(n, 1);  // every value takes at least its tag byte
    List list;
    list.reserve(n);
    for (std::size_t i = 0; i < n; ++i) list.push_back(value(depth + 1));
    return list;
  }

  Value map(int depth) {
    const std::size_t n = size();
    // Each entry needs at least a key tag and a value tag. This is only a lower bound; the reads
    // below check the rest.
    claim(n, 2);
    Map map;
    map.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t keyAt = pos_;
      if (byte("map key tag") != kString) fail("map key is not a string", keyAt);
      std::string key = string();
      Value v = value(depth + 1);
      // Entries are appended in wire order, with no check here for a repeated key.
      map.push_back({std::move(key), std::move(v)});
    }
    return map;
  }

  std::span<const std::uint8_t> b_;
  std::size_t pos_ = 0;
  std::size_t sizeAt_ = 0;
};

void expectEnd(const Reader& r) {
  if (!r.atEnd())
    r.fail(std::to_string(r.remaining()) + " trailing bytes after the message", r.offset());
}

}  // namespace

Bytes encodeValue(const Value& value) {
  Writer w;
  w.value(value);
  return w.take();
}

Value decodeValue(std::span<const std::uint8_t> bytes) {
  // Only a bare value may be empty; decodeMethodCall and decodeReply fail on their first read
  // instead.
  if (bytes.empty()) return {};
  Reader r(bytes);
  Value v = r.value();
  expectEnd(r);
  return v;
}

Bytes encodeMethodCall(const MethodCall& call) {
  Writer w;
  w.value(call.method);
  w.value(call.arguments);
  return w.take();
}

MethodCall decodeMethodCall(std::span<const std::uint8_t> bytes) {
  Reader r(bytes);
  // Checking the tag by hand rejects a wrong type at once, before any value is decoded.
  if (r.byte("method name tag") != kString) r.fail("method name is not a string", 0);
  MethodCall call;
  call.method = r.string();
  call.arguments = r.value();
  expectEnd(r);
  return call;
}

Bytes encodeSuccessReply(const Value& result) {
  Writer w;
  w.byte(0);
  w.value(result);
  return w.take();
}

Bytes encodeErrorReply(const PlatformException& error) {
  Writer w;
  w.byte(1);
  w.value(error.code());
  // An absent message travels as null and comes back as nullopt, so it stays distinct from an
  // empty string.
  w.value(error.message() ? Value(*error.message()) : Value());
  w.value(error.details());
  return w.take();
}

Value decodeReply(std::span<const std::uint8_t> bytes) {
  Reader r(bytes);
  const std::uint8_t envelope = r.byte("reply envelope");
  if (envelope == 0) {
    Value v = r.value();
    expectEnd(r);
    return v;
  }
  if (envelope != 1) r.fail("unknown reply envelope " + std::to_string(envelope), 0);
  std::size_t at = r.offset();
  Value code = r.value();
  if (!code.is<std::string>()) r.fail("error code is not a string", at);
  at = r.offset();
  Value message = r.value();
  if (!message.isNull() && !message.is<std::string>())
    r.fail("error message is neither a string nor null", at);
  Value details = r.value();
  // encodeErrorReply writes no stack trace, so one is read only if bytes remain. Its type is
  // checked and the text is then dropped.
  if (!r.atEnd()) {
    at = r.offset();
    Value stack = r.value();
    if (!stack.isNull() && !stack.is<std::string>())
      r.fail("error stack trace is neither a string nor null", at);
  }
  expectEnd(r);
  std::optional<std::string> text;
  if (const auto* s = message.getIf<std::string>()) text = *s;
  // Thrown only after the whole reply has been checked, so a malformed error reply surfaces as
  // DecodeError instead. The type check above guarantees that getIf finds the code.
  throw PlatformException(*code.getIf<std::string>(), std::move(text), std::move(details));
}

}  // namespace quill::channel

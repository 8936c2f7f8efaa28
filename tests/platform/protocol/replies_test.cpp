// The replies' encodings: what the plug-in writes is what it wrote before there were types (the
// golden map below), it reads back as it was written, and a reply of another shape fails with a
// message that says where.
#include <gtest/gtest.h>

#include "platform/channel/codec.h"
#include "platform/channel/errors.h"
#include "platform/protocol/message_table.h"

namespace quill::protocol {
namespace {

using channel::List;
using channel::Map;
using channel::Value;

// The name given to the ArgumentReader is what the error messages start with, so the failure tests
// below expect "reply" in front.
template <class Reply>
Reply read(const Value& v) {
  return Reply::fromValue(ArgumentReader("reply", v));
}

// Leaves expires, secure, httpOnly and sameSite at the defaults of Cookie. The golden map matches
// only if those are written as null, false, false and "None", the defaults of fields().
Cookie cookie(std::string domain, std::string name, std::string value, std::string path = "/") {
  Cookie c;
  c.domain = std::move(domain);
  c.name = std::move(name);
  c.value = std::move(value);
  c.path = std::move(path);
  return c;
}

// Spells out the encoded form of one cookie by hand, without going through Cookie, so a renamed or
// dropped entry in the encoder shows up as a difference.
Map fields(const char* domain, const char* name, const char* value, const char* path,
           Value expires = {}, bool secure = false, bool httpOnly = false,
           const char* sameSite = "None") {
  return Map{{"name", name},         {"value", value},      {"domain", domain},
             {"path", path},         {"expires", expires},  {"secure", secure},
             {"httpOnly", httpOnly}, {"sameSite", sameSite}};
}

// Domains in the order their first cookie comes; a later cookie of the same domain and name (on
// another path) replaces the earlier one, at the end of its domain.
TEST(Replies, TheCookieJarGroupsByDomainAsTheChannelAlwaysCarriedIt) {
  auto secure = cookie(".b.example", "sid", "2");
  secure.expires = 1700000000;
  secure.secure = true;
  secure.httpOnly = true;
  secure.sameSite = "Strict";
  // Traced through: x=1 opens a.example, sid opens .b.example, y=3 joins the first domain, and x=4
  // displaces x=1 and lands after y. Four cookies go in and three are written.
  const CookieJar jar{{cookie("a.example", "x", "1"), secure, cookie("a.example", "y", "3"),
                       cookie("a.example", "x", "4", "/deep")}};
  const Value golden =
      Map{{"a.example", Map{{"y", fields("a.example", "y", "3", "/")},
                            {"x", fields("a.example", "x", "4", "/deep")}}},
          {".b.example",
           Map{{"sid", fields(".b.example", "sid", "2", "/", 1700000000, true, true, "Strict")}}}};
  EXPECT_EQ(jar.toValue(), golden);

  // Goes through the binary codec as well, so the map is read as it would arrive over a channel.
  // The cookies come back domain by domain, which moves the secure one from second place to last.
  const auto back = read<CookieJar>(channel::decodeValue(channel::encodeValue(golden)));
  EXPECT_EQ(back.cookies, (std::vector<Cookie>{cookie("a.example", "y", "3"),
                                               cookie("a.example", "x", "4", "/deep"), secure}));
  EXPECT_EQ(back.toValue(), golden);
  // An empty jar is an empty map, not null.
  EXPECT_EQ(CookieJar{}.toValue(), Value{Map{}});
}

TEST(Replies, AScriptResultIsAnyValueAsItCame) {
  // Null is among the values because it is a legitimate result here, not a missing one.
  for (const Value& v : {Value{}, Value{"abc:test"}, Value{List{1, 2.5, Map{{"k", true}}}}})
    EXPECT_EQ(read<ScriptResult>(v).toValue(), v);
}

TEST(Replies, TheInitReplyIsATextureIdOrNull) {
  // Null reads as no texture and, below, no texture writes as null, so the two forms convert into
  // each other without a special id.
  EXPECT_EQ(read<InitReply>(Value{}).textureId, std::nullopt);
  EXPECT_EQ(read<InitReply>(Value{7}).textureId, 7);
  EXPECT_EQ(InitReply{7}.toValue(), Value{7});
  EXPECT_EQ(InitReply{}.toValue(), Value{});
}

struct BadReply {
  const char* name;
  Value reply;
  // The expected message after the "reply": part, which the test puts in front.
  const char* error;
};

class BadCookieJar : public testing::TestWithParam<BadReply> {};

TEST_P(BadCookieJar, FailsSayingWhere) {
  try {
    read<CookieJar>(GetParam().reply);
    ADD_FAILURE() << "read";
  } catch (const channel::PlatformException& e) {
    EXPECT_EQ(e.code(), "bad-arguments");
    EXPECT_EQ(e.message(), std::string("\"reply\": ") + GetParam().error);
  }
}

// Works on its own copy, so the shared kFields stays whole for the other cases.
Map without(Map m, const char* key) {
  std::erase_if(m, [&](const channel::MapEntry& e) { return e.key == key; });
  return m;
}

// The key must be in the map exactly once: an absent key leaves the copy unchanged, and the value
// is moved into the first match.
Map with(Map m, const char* key, Value v) {
  for (auto& e : m)
    if (e.key == key) e.value = std::move(v);
  return m;
}

// A valid cookie to spoil one entry at a time. Its own domain is a.example and its name x, so it
// has to be filed under those two keys unless misfiling is the point of the case.
const Map kFields = fields("a.example", "x", "1", "/");

// Each error gives the path down to the fault: the domain, then the cookie, then the entry. A
// cookie repeats its domain and name inside its fields, so the keys above it can disagree; kFields
// under y or under b.example is refused for that. A Map can hold the same key twice, so duplicates
// reach the reader and are refused, not merged. DomainTwice uses empty maps to show that the
// domain itself is checked, even with no cookies in it.
INSTANTIATE_TEST_SUITE_P(
    Replies, BadCookieJar,
    testing::Values(
        BadReply{"NotAMap", List{}, "the argument must be a map, not list"},
        BadReply{"DomainNotAMap", Map{{"a.example", "x"}},
                 "the domain \"a.example\": the argument must be a map, not string"},
        BadReply{"CookieNotAMap", Map{{"a.example", Map{{"x", 1}}}},
                 "the domain \"a.example\": the cookie \"x\": the argument must be a map, not int"},
        BadReply{"MissingPath", Map{{"a.example", Map{{"x", without(kFields, "path")}}}},
                 "the domain \"a.example\": the cookie \"x\": the entry \"path\" is missing"},
        BadReply{"ExpiresAString", Map{{"a.example", Map{{"x", with(kFields, "expires", "soon")}}}},
                 "the domain \"a.example\": the cookie \"x\": the entry \"expires\" must be an "
                 "integer or null, not string"},
        BadReply{"SecureNotABool", Map{{"a.example", Map{{"x", with(kFields, "secure", 1)}}}},
                 "the domain \"a.example\": the cookie \"x\": the entry \"secure\" must be a bool, "
                 "not int"},
        BadReply{"UnknownSameSite",
                 Map{{"a.example", Map{{"x", with(kFields, "sameSite", "Sometimes")}}}},
                 "the domain \"a.example\": the cookie \"x\": the entry \"sameSite\" must be "
                 "\"None\", \"Lax\" or \"Strict\""},
        BadReply{"FiledUnderAnotherName", Map{{"a.example", Map{{"y", kFields}}}},
                 "the domain \"a.example\": the cookie \"y\": it is filed under another domain or "
                 "name than its own"},
        BadReply{"FiledUnderAnotherDomain", Map{{"b.example", Map{{"x", kFields}}}},
                 "the domain \"b.example\": the cookie \"x\": it is filed under another domain or "
                 "name than its own"},
        BadReply{"DomainTwice", Map{{"a.example", Map{}}, {"a.example", Map{}}},
                 "the domain \"a.example\": it is given twice"},
        BadReply{"CookieTwice", Map{{"a.example", Map{{"x", kFields}, {"x", kFields}}}},
                 "the domain \"a.example\": the cookie \"x\": it is given twice"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quill::protocol

#include "platform/text/escape.h"

#include <gtest/gtest.h>

#include <string>

namespace quill::text {
namespace {

struct EscapeCase {
  std::string input;
  std::string expected;
};

class Escape : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(Escape, ControlsAndBrokenBytesAreEscapedEverythingElseKept) {
  EXPECT_EQ(escapeControlCharacters(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Escape,
    testing::Values(EscapeCase{"Print", "Print"}, EscapeCase{"", ""},
                    // A terminal colour sequence and a title-setting sequence.
                    EscapeCase{"\x1b[31mred", "\\x1b[31mred"},
                    EscapeCase{"\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
                    EscapeCase{"a\nb\rc\td", "a\\x0ab\\x0dc\\x09d"},
                    EscapeCase{std::string("nul\0end", 7), "nul\\x00end"},
                    EscapeCase{"del\x7f", "del\\x7f"},
                    // Non-ASCII letters and symbols are printable.
                    EscapeCase{"café 日本 😀 \\ \"q\"", "café 日本 😀 \\ \"q\""},
                    // C1 controls: U+009B is a one-character CSI on some terminals.
                    EscapeCase{"\xc2\x9b"
                               "2J",
                               "\\u009b2J"},
                    EscapeCase{"\xc2\x85", "\\u0085"}, EscapeCase{"\xc2\xa0", "\xc2\xa0"},
                    // Not UTF-8: a bare 8-bit CSI byte, a truncated sequence, an overlong
                    // encoding, a surrogate.
                    EscapeCase{"\x9b"
                               "2J",
                               "\\x9b2J"},
                    EscapeCase{"ab\xe6\x97", "ab\\xe6\\x97"}, EscapeCase{"\xc0\x9b", "\\xc0\\x9b"},
                    EscapeCase{"\xed\xa0\x80", "\\xed\\xa0\\x80"}));

}  // namespace
}  // namespace quill::text

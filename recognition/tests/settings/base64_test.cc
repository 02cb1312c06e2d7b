// Base64 texts, the fixed-width field and reading it back, and the log helper.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ClientUtils.h"
#include "dlog_testing.h"

namespace {

// Builds bytes from int values, so NUL and bytes above 0x7F can be written where a string literal
// would stop at NUL.
std::string Raw(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

}  // namespace

// All three encoders must give standard Base64 with = padding. For "f" (0x66), the bits 011001 10
// form the groups 25 and 32, giving "Zg", then "==" for the two missing characters.
TEST(Base64Encode, KnownTexts) {
  struct Case {
    std::string bytes;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {Raw({0xFB, 0xFF}), "+/8="},          // 6-bit groups 62 and 63
      {Raw({0x00, 0x00, 0x00}), "AAAA"},
      {Raw({'a', 0x00, 'b'}), "YQBi"},     // an embedded NUL is encoded
      {Raw({0xD0}), "0A=="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(c.expected, Base64::base64_encode(c.bytes));
    EXPECT_EQ(c.expected, Base64::base64_encode_utterance(c.bytes));
    EXPECT_EQ(c.expected,
              Base64::base64_encode(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                    static_cast<unsigned int>(c.bytes.size())));
  }
}

// The field is width characters: the prefix up to its first NUL, then '0' filler, then the Base64
// text at the very end. A width below the text length gives an empty string. At most 34 filler
// characters are '0' and the rest are NUL, so width n + 40 gives 34 zeros and 6 NULs. With "HDR:"
// and width 16, the field is 4 + 8 zeros + 4. At width 6, the text overwrites the prefix's last
// two characters.
TEST(Base64Padding, FieldRules) {
  const std::string b64 = Base64::base64_encode("abc");  // "YWJj", n = 4
  struct Case {
    const char* name;
    int width;
    std::string prefix;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"width equal to the Base64 length", 4, "HDR:", "YWJj"},
      {"width one less", 3, "HDR:", ""},
      {"negative width gives no field", -1, "HDR:", ""},
      {"empty prefix, width n + 34", 38, "", std::string(34, '0') + b64},
      {"empty prefix, width n + 40", 44, "", std::string(34, '0') + std::string(6, '\0') + b64},
      {"prefix, filler and text", 16, "HDR:", "HDR:00000000YWJj"},
      {"narrow field: the text overwrites the end of the prefix", 6, "HDR:", "HDYWJj"},
      {"prefix is taken up to its first NUL", 10, Raw({'P', 0, 'Q'}), "P00000YWJj"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string field = Base64::base64_encode_padding("abc", c.width, c.prefix);
    EXPECT_EQ(c.expected, field);
    // Every non-empty field has exactly width bytes, NULs included.
    if (!field.empty()) {
      EXPECT_EQ(static_cast<size_t>(c.width), field.size());
    }
  }
}

// Decoding skips the first four characters, then any run of '0', then reads Base64 up to the first
// character outside the alphabet. A trailing group of three characters gives two bytes, and a lone
// character gives none.
TEST(Base64Decode, ReadsAFieldBack) {
  struct Case {
    const char* name;
    std::string field;
    std::string expected;
  };
  const std::string bytes = Raw({0x01, 0x02, 0x03, 0xFF, 'x'});
  const std::vector<Case> cases = {
      {"any four characters", "HDR:", ""},
      {"prefix and only zeros", "HDR:000000", ""},
      {"prefix, zeros and the text", "HDR:000" + Base64::base64_encode(bytes), bytes},
      {"a padded field of encode_padding",
       Base64::base64_encode_padding("hello", 40, "ABCD"), "hello"},
      {"stops at the pad", "HDR:Zm9v=Zm9v", "foo"},
      {"stops at a blank", "HDR:Zm9v Zm9v", "foo"},
      {"stops at a line break", "HDR:Zm9v\nZm9v", "foo"},
      {"stops at a minus", "HDR:Zm9v-Zm9v", "foo"},
      {"three leftover characters give two bytes", "HDR:Zm9vYmE", "fooba"},
      {"one leftover character gives nothing", "HDR:Zm9vY", "foo"},
      {"the first four characters are skipped whatever they are", "Zm9vYmFy", "bar"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, Base64::base64_decode(c.field));
  }
  // A Base64 part that itself begins with "0" (first byte 0xD0 to 0xD3) loses that
  // character to the zero skip, so it does not read back.
  EXPECT_NE(Raw({0xD0, 'a', 'b'}),
            Base64::base64_decode("HDR:" + Base64::base64_encode(Raw({0xD0, 'a', 'b'}))));
}

// Texts with fewer than four characters cannot hold the skipped prefix and raise
// std::out_of_range. Exactly four characters decode to empty.
TEST(Base64Decode, RejectsTextsShorterThanThePrefix) {
  for (const std::string text : {"", "a", "abc"}) {
    EXPECT_THROW(Base64::base64_decode(text), std::out_of_range) << text;
  }
}

TEST(Base64RoundTrip, EveryLengthAndByteValue) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) {
    // Because 37 is odd, (i × 37 + 11) & 0xFF differs for each i below 256. The string thus covers
    // every byte value and every length from 1 to 256.
    bytes += static_cast<char>((i * 37 + 11) & 0xFF);
    const std::string b64 = Base64::base64_encode(bytes);
    // The encoded length is 4 per started group of 3 bytes: 4 bytes give 4 × 2 = 8 characters.
    ASSERT_EQ(4 * ((bytes.size() + 2) / 3), b64.size());
    if (b64[0] == '0') continue;  // the field format cannot carry it (see ReadsAFieldBack)
    ASSERT_EQ(bytes, Base64::base64_decode("PFX:" + b64)) << i;
  }
}

// The tag argument is ignored, even when null: both lines carry the library's own tag, and the
// text is formatted printf-style. 6 and 3 are the priorities recorded for SHL_LOG_ERROR and
// SHL_LOG_DEBUG.
TEST(ShlLog, WritesUnderTheLibraryTagAtTheGivenPriority) {
  dlog_testing::Clear();
  SHL_Log::shl_log_print(SHL_LOG_ERROR, "SomeOtherTag", "value %d of %s", 3, "x");
  SHL_Log::shl_log_print(SHL_LOG_DEBUG, nullptr, "plain");
  const auto lines = dlog_testing::Lines();
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ("QuilloClientAsr_1.6.10", lines[0].tag);
  EXPECT_EQ(6, lines[0].priority);
  EXPECT_EQ("value 3 of x", lines[0].text);
  EXPECT_EQ("QuilloClientAsr_1.6.10", lines[1].tag);
  EXPECT_EQ(3, lines[1].priority);
  EXPECT_EQ("plain", lines[1].text);
}

// UTF-8 sizes, decoding, encoding, copies, string info and UTF-16 surrogate pairs.
#include <gtest/gtest.h>

#include <iconv.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tvxserver/tvx_unicode.h"

namespace {

// The size comes from the lead byte alone. Bytes 0x80–0xBF and 0xFE–0xFF give 0, and 0xF8–0xFD
// give the five- and six-byte forms. For example, 0xC0 gives 2 even though a terminator follows
// it.
TEST(Utf8Size, FromLeadByte) {
  struct Case {
    unsigned char lead;
    int size;
  } cases[] = {
      {0x00, 1}, {0x41, 1}, {0x7F, 1}, {0x80, 0}, {0xBF, 0}, {0xC0, 2}, {0xDF, 2},
      {0xE0, 3}, {0xEF, 3}, {0xF0, 4}, {0xF7, 4}, {0xF8, 5}, {0xFB, 5}, {0xFC, 6},
      {0xFD, 6}, {0xFE, 0}, {0xFF, 0},
  };
  for (const Case& c : cases) {
    // The lead byte is followed by a terminator, as in any C string, so the function sees a valid
    // string.
    const char text[2] = {(char)c.lead, 0};
    EXPECT_EQ(UTF8_GetCharacterSize(text), c.size) << std::hex << (int)c.lead;
  }
  EXPECT_EQ(UTF8_GetCharacterSize(nullptr), 0);
}

TEST(Utf8Decode, ChecksContinuationBytesOnly) {
  struct Case {
    const char* text;
    int size;
    UNICODE value;
  } cases[] = {
      {"\xE3\x84\xB1", 3, 0x3131},
      {"\xE3\x84", 0, 0},                       // terminator instead of a continuation
      {"\xE3\x84\x41", 0, 0},
      {"", 1, 0},                               // the terminator is the character 0
      {"A", 1, 0x41},
      {"\xC0\x80", 2, 0},                       // overlong forms are not rejected
      {"\xED\xA0\x80", 3, 0xD800},              // nor surrogates
      {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
      {"\xF8\x88\x80\x80\x80", 5, 0x200000},
      {"\xFD\xBF\xBF\xBF\xBF\xBF", 6, 0x7FFFFFFF},
      {"\x80", 0, 0},
      {"\xFE", 0, 0},
  };
  for (const Case& c : cases) {
    // 0xDEAD is a sentinel. value is checked only when size > 0, so what a failed decode leaves in
    // it is not tested.
    UNICODE value = 0xDEAD;
    int size = UTF8_to_UNICODE(&value, c.text);
    EXPECT_EQ(size, c.size) << c.text;
    if (size > 0) {
      EXPECT_EQ(value, c.value) << c.text;
    }
    // A null output still yields the size, so callers can measure a character without storing its
    // value.
    EXPECT_EQ(UTF8_to_UNICODE(nullptr, c.text), c.size);
  }
  EXPECT_EQ(UTF8_to_UNICODE(nullptr, nullptr), 0);
}

// Each case sits on a length boundary. For example, 0x7FF is the largest two-byte value and 0x800
// the smallest three-byte one. Values with the top bit set give 0.
TEST(Utf8Encode, SizeThresholds) {
  struct Case {
    UNICODE cp;
    int size;
  } cases[] = {
      {0x0, 1},       {0x7F, 1},       {0x80, 2},        {0x7FF, 2},        {0x800, 3},
      {0xFFFF, 3},    {0x10000, 4},    {0x1FFFFF, 4},    {0x200000, 5},     {0x3FFFFFF, 5},
      {0x4000000, 6}, {0x7FFFFFFF, 6}, {0x80000000u, 0}, {0xFFFFFFFFu, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UNICODE_to_UTF8(nullptr, c.cp), c.size) << std::hex << c.cp;
    char buf[8];
    // The buffer is filled with 'x' so the check below proves the encoder writes a terminator
    // right after its c.size bytes.
    std::memset(buf, 'x', sizeof buf);
    ASSERT_EQ(UNICODE_to_UTF8(buf, c.cp), c.size);
    if (c.size == 0) continue;
    EXPECT_EQ(buf[c.size], '\0');
    UNICODE back = 0;
    EXPECT_EQ(UTF8_to_UNICODE(&back, buf), c.size);
    EXPECT_EQ(back, c.cp);
  }
}

// Every Unicode scalar value encodes exactly as the C library's iconv encodes it, and
// decodes back from iconv's bytes.
TEST(Utf8Encode, RoundTripOfAllScalarValuesAgreesWithIconv) {
  // This collects 1,114,112 code points minus the 2,048 surrogates, which leaves 1,112,064 scalar
  // values.
  std::vector<uint32_t> values;
  for (uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp < 0xD800 || cp > 0xDFFF) values.push_back(cp);
  }
  // The uint32_t array is reinterpreted as UTF-32LE bytes, which matches iconv's input only on a
  // little-endian host.
  std::string utf32(reinterpret_cast<const char*>(values.data()), values.size() * 4);
  // No scalar value needs more than four UTF-8 bytes, so four bytes per value is enough output
  // room.
  std::string expected(values.size() * 4, '\0');
  iconv_t cd = iconv_open("UTF-8", "UTF-32LE");
  ASSERT_NE(cd, (iconv_t)-1);
  char* in = utf32.data();
  size_t inLeft = utf32.size();
  char* out = expected.data();
  size_t outLeft = expected.size();
  ASSERT_NE(iconv(cd, &in, &inLeft, &out, &outLeft), (size_t)-1);
  iconv_close(cd);
  // outLeft is the unused room, so trimming it leaves exactly iconv's bytes.
  expected.resize(expected.size() - outLeft);

  std::string ours;
  ours.reserve(expected.size());
  char buf[8];
  for (uint32_t cp : values) {
    int n = UNICODE_to_UTF8(buf, cp);
    ASSERT_GT(n, 0) << std::hex << cp;
    ours.append(buf, n);
  }
  ASSERT_EQ(ours.size(), expected.size());
  EXPECT_TRUE(ours == expected);

  size_t pos = 0;
  for (uint32_t cp : values) {
    UNICODE back = 0;
    // Decoding walks the concatenated stream, and each size moves pos to the next lead byte. c_str
    // supplies a terminator after the last character.
    int n = UTF8_to_UNICODE(&back, expected.c_str() + pos);
    ASSERT_EQ(back, cp) << std::hex << cp;
    ASSERT_EQ(n, UNICODE_to_UTF8(nullptr, cp));
    pos += n;
  }
  EXPECT_EQ(pos, expected.size());
}

// Beyond U+10FFFF (five and six bytes) iconv has no say: the encoding must round-trip.
TEST(Utf8Encode, RoundTripOfLongForms) {
  char buf[8];
  // A step of 0x1234F samples about 28,800 values between 0x110000 and 0x7FFFFFFF. Matching the
  // decode size against n also checks the encoded length.
  for (uint64_t cp = 0x110000; cp <= 0x7FFFFFFF; cp += 0x1234F) {
    int n = UNICODE_to_UTF8(buf, (UNICODE)cp);
    UNICODE back = 0;
    ASSERT_EQ(UTF8_to_UNICODE(&back, buf), n);
    ASSERT_EQ(back, cp);
  }
}

// Each lead byte counts once, even when its continuation bytes are cut off as in the last case.
// Stray 0x80, 0xFE and 0xFF bytes add nothing.
TEST(Utf8Walk, CountsCharacters) {
  struct Case {
    const char* text;
    int count;
  } cases[] = {
      {"a\xC3\xA9\xED\x95\x9C\xF0\x9F\x98\x80", 4},
      {"\x80" "a", 1},                    // continuation bytes skipped without counting
      {"\xFE" "a\xFF", 1},
      {"", 0},
      {"a\xE3\x84", 2},                   // a cut-off character counts once
  };
  for (const Case& c : cases) EXPECT_EQ(UTF8_GetNumberOfUnicodes(c.text), c.count) << c.text;
  EXPECT_EQ(UTF8_GetNumberOfUnicodes(nullptr), 0);
}

TEST(Utf8Copy, ForwardCopiesOneCharacter) {
  char out[8];
  EXPECT_EQ(UTF8_CopyCharacter_Forward(out, "\xED\x95\x9Cx"), 3);
  EXPECT_STREQ(out, "\xED\x95\x9C");
  // On failure the output is still terminated, so it reads as the empty string. A lead byte whose
  // continuation bytes are missing fails the same way.
  EXPECT_EQ(UTF8_CopyCharacter_Forward(out, "\x80"), 0);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(UTF8_CopyCharacter_Forward(out, "\xE3\x84"), 0);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(UTF8_CopyCharacter_Forward(out, "z"), 1);
  EXPECT_STREQ(out, "z");
}

// end points one past the wanted character, and available limits how far back the search may look.
// In this text, offset 0 is 'a', 1–3 the three-byte character, 4 'b', and 5–10 the six-byte form.
// So {11, 5} fails: the form needs 6 bytes but only 5 may be read.
TEST(Utf8Copy, BackwardFindsTheCharacterBeforeTheEnd) {
  const std::string text = "a\xED\x95\x9C" "b\xFD\xBF\xBF\xBF\xBF\xBF";
  const char* base = text.c_str();
  struct Case {
    int end;        // offset of the end pointer
    int available;
    const char* expected;
  } cases[] = {
      {5, 5, "b"},
      {4, 4, "\xED\x95\x9C"},
      {4, 2, ""},                   // limit reached among continuation bytes
      {11, 10, "\xFD\xBF\xBF\xBF\xBF\xBF"},
      {11, 5, ""},
      {0, 0, ""},
  };
  for (const Case& c : cases) {
    char out[8] = "junk";
    // out starts as "junk" so each case shows it is overwritten, with "" on failure.
    int n = UTF8_CopyCharacter_Backward(out, base + c.end, c.available);
    EXPECT_EQ(n, (int)std::strlen(c.expected)) << c.end << "/" << c.available;
    EXPECT_STREQ(out, c.expected);
  }
  // An ASCII byte further back than one byte, or a lead byte announcing another size,
  // is a failure.
  char out[8];
  // The byte before the continuation byte is ASCII, which cannot lead a multi-byte character, so
  // the copy fails.
  const char asciiThenContinuation[] = "a\x84";
  EXPECT_EQ(UTF8_CopyCharacter_Backward(out, asciiThenContinuation + 2, 2), 0);
  const char shortLead[] = "\xE3\x84";
  EXPECT_EQ(UTF8_CopyCharacter_Backward(out, shortLead + 2, 2), 0);
}

// If a character runs past length, or a byte is invalid, n is 0. That is why the length-3 case
// drops even the leading 'a'. Below length, the terminator ends the walk, as in the "ab" case.
TEST(Utf8Sizes, StopAtTerminatorOrExactLength) {
  const char* text = "a\xED\x95\x9C" "b";
  struct Case {
    const char* text;
    int length;
    std::vector<int> sizes;
  } cases[] = {
      {text, 5, {1, 3, 1}}, {text, 4, {1, 3}}, {text, 3, {}},  // 한 runs past
      {text, 0, {}},        {"\x80", 1, {}},   {"ab", 10, {1, 1}},
  };
  for (const Case& c : cases) {
    // The array is zeroed, and 16 slots cover every case here.
    int sizes[16] = {};
    int n = UTF8_GetSizesOfCharacters(sizes, c.text, c.length);
    EXPECT_EQ(std::vector<int>(sizes, sizes + n), c.sizes) << c.length;
  }
}

TEST(Utf8Info, FillsPositionsAndSizes) {
  // count is preset to 7 so the null-text call can show that it leaves info unchanged.
  Utf8StringInfo info{7, nullptr, nullptr};
  int scratch[16];
  EXPECT_EQ(UTF8_GetStringInfo(&info, scratch, nullptr, 0), 0);
  EXPECT_EQ(info.count, 7);  // untouched

  const char* text = "a\xED\x95\x9C";
  ASSERT_EQ(UTF8_GetStringInfo(&info, scratch, text, 4), 0);
  ASSERT_EQ(info.count, 2);
  EXPECT_EQ(info.positions[0], text);
  EXPECT_EQ(info.positions[1], text + 1);
  EXPECT_EQ(info.sizes[0], 1);
  EXPECT_EQ(info.sizes[1], 3);
  // On success, positions and sizes are heap arrays that the caller releases with std::free.
  std::free(info.positions);
  std::free(info.sizes);

  // Text with no valid character returns UTF8_STRING_INFO_EMPTY, zeroes count and leaves positions
  // null, so there is nothing to free. The empty string behaves the same way.
  EXPECT_EQ(UTF8_GetStringInfo(&info, scratch, "\x80", 1), UTF8_STRING_INFO_EMPTY);
  EXPECT_EQ(info.count, 0);
  EXPECT_EQ(info.positions, nullptr);
  EXPECT_EQ(UTF8_GetStringInfo(&info, scratch, "", 0), UTF8_STRING_INFO_EMPTY);
}

// A pair is accepted only with a high half in 0xD800–0xDBFF followed by a low half in
// 0xDC00–0xDFFF. A rejected pair writes 0 over the 0xDEAD sentinel.
TEST(Surrogates, PairsConvertBothWays) {
  struct Case {
    uint16_t high;
    uint16_t low;
    int ok;
    UNICODE cp;
  } cases[] = {
      {0xD83D, 0xDE00, 1, 0x1F600}, {0xD800, 0xDC00, 1, 0x10000}, {0xDBFF, 0xDFFF, 1, 0x10FFFF},
      {0xDC00, 0xD800, 0, 0},       {0xD800, 0x0041, 0, 0},       {0x0041, 0xDC00, 0, 0},
  };
  for (const Case& c : cases) {
    UNICODE cp = 0xDEAD;
    EXPECT_EQ(SURROGATES_to_UTF32(&cp, c.high, c.low), c.ok);
    EXPECT_EQ(cp, c.cp);
  }
  // All 1,048,576 supplementary code points must round-trip through a pair.
  for (UNICODE cp = 0x10000; cp <= 0x10FFFF; ++cp) {
    uint16_t high = 0, low = 0;
    ASSERT_EQ(UTF32_to_SURROGATES(&high, &low, cp), 1);
    UNICODE back = 0;
    ASSERT_EQ(SURROGATES_to_UTF32(&back, high, low), 1);
    ASSERT_EQ(back, cp);
  }
  // Outside 0x10000–0x10FFFF, the call returns 0 and leaves both halves untouched. This covers
  // both BMP values and values past the range.
  for (UNICODE cp : {0x0u, 0xFFFFu, 0x110000u}) {
    uint16_t high = 1, low = 2;
    EXPECT_EQ(UTF32_to_SURROGATES(&high, &low, cp), 0);
    EXPECT_EQ(high, 1);
    EXPECT_EQ(low, 2);
  }
}

// Only the precomposed syllable block 0xAC00–0xD7A3 counts, so compatibility jamo such as 0x3131
// are excluded.
TEST(HangulRange, SyllableBlockOnly) {
  EXPECT_EQ(bHANGUL_SYLLABLES(0xAC00), 1);
  EXPECT_EQ(bHANGUL_SYLLABLES(0xD7A3), 1);
  EXPECT_EQ(bHANGUL_SYLLABLES(0xABFF), 0);
  EXPECT_EQ(bHANGUL_SYLLABLES(0xD7A4), 0);
  EXPECT_EQ(bHANGUL_SYLLABLES(0x3131), 0);
}

}  // namespace

// The block-at-a-time comparison and the inline UTF-8 walks against the plain
// character-by-character forms they replace, on tables and on generated texts with invalid
// and boundary bytes; and the rule that no walk reads past a terminator.
#include <gtest/gtest.h>
#include <strings.h>
#include <sys/mman.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tvxserver/tvx_locale.h"
#include "tvxserver/tvx_unicode.h"

namespace {

// ---- The plain forms ------------------------------------------------------------------

int PlainLeadSize(unsigned char b) {
  if (b < 0x80) return 1;
  if (b < 0xC0) return 0;
  if (b < 0xE0) return 2;
  if (b < 0xF0) return 3;
  if (b < 0xF8) return 4;
  if (b < 0xFC) return 5;
  if (b < 0xFE) return 6;
  return 0;
}

int PlainDecode(UNICODE* out, const char* text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  int size = PlainLeadSize(p[0]);
  if (size == 0) return 0;
  UNICODE value = size == 1 ? p[0] : static_cast<UNICODE>(p[0] & (0x7F >> size));
  for (int i = 1; i < size; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    value = (value << 6) | (p[i] & 0x3F);
  }
  *out = value;
  return size;
}

// One character at a time, as the comparison was written before the block path. The one
// change: a text at its terminator compares by that byte, so an overlong character 0 in
// the other text no longer counts as equal to the end (that walked past the terminator).
int PlainCompare(const char* a, const char* b, int budgetA, int budgetB, bool limited) {
  if (a == b) return 0;
  if (a == nullptr) return -1;
  if (b == nullptr) return 1;
  while ((*a != '\0' || *b != '\0') && (!limited || budgetA > 0 || budgetB > 0)) {
    UNICODE ca = 0, cb = 0;
    int sizeA = *a == '\0' ? 0 : PlainDecode(&ca, a);
    int sizeB = *b == '\0' ? 0 : PlainDecode(&cb, b);
    if (sizeA > 0 && sizeB > 0) {
      UNICODE la = UNICODE_GetLowerCase(ca);
      UNICODE lb = UNICODE_GetLowerCase(cb);
      if (la != lb) return la < lb ? -1 : 1;
    } else {
      unsigned char ra = static_cast<unsigned char>(*a);
      unsigned char rb = static_cast<unsigned char>(*b);
      if (ra != rb) return ra < rb ? -1 : 1;
      sizeA = sizeB = 1;
    }
    a += sizeA;
    b += sizeB;
    budgetA -= sizeA;
    budgetB -= sizeB;
  }
  return 0;
}

// ---- Generated texts ---------------------------------------------------------------------

// Pieces that exercise every branch: ASCII of both cases and around the letter range,
// Latin-1 and Cyrillic pairs, a three-byte and a four-byte character, a lone continuation
// byte, cut characters, 0xFE/0xFF and the overlong 0 (C0 80).
const char* const kPieces[] = {
    "a", "A", "z", "Z", "@", "[", "`", "{", "0", " ", "m", "M",
    "\xC3\xA9", "\xC3\x89", "\xD0\x96", "\xD0\xB6", "\xE2\x82\xAC", "\xEF\xBC\xA1",
    "\xF0\x9F\x98\x80", "\x80", "\xC3", "\xE2\x82", "\xFE", "\xFF", "\xC0\x80",
};

std::string RandomText(std::mt19937* random, size_t pieces, int asciiShare) {
  std::string text;
  for (size_t i = 0; i < pieces; ++i) {
    const int pick = static_cast<int>((*random)() % 100);
    if (pick < asciiShare) {
      text += static_cast<char>('a' + (*random)() % 26 - ((*random)() % 2 ? 32 : 0));
    } else {
      text += kPieces[(*random)() % (sizeof kPieces / sizeof kPieces[0])];
    }
  }
  return text;
}

// A copy of `text` whose ASCII letters have their case flipped at random.
std::string FlipCases(std::mt19937* random, std::string text) {
  for (char& c : text) {
    if (((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) && (*random)() % 2 == 0) c ^= 0x20;
  }
  return text;
}

// ---- Comparison ----------------------------------------------------------------------------

TEST(FastCompare, TableMatchesThePlainForm) {
  const std::string longRun(300, 'q');
  const std::string longRunUpper(300, 'Q');
  struct Case {
    std::string a, b;
  } cases[] = {
      {"", ""}, {"a", ""}, {"", "a"}, {"English", "ENGLISH"}, {"English", "Englisi"},
      {"@", "`"}, {"[", "{"}, {"Stra\xC3\x9F" "e", "STRASSE"},
      {longRun, longRunUpper}, {longRun + "a", longRunUpper}, {longRun, longRunUpper + "B"},
      {longRun + "\xC3\xA9", longRunUpper + "\xC3\x89"},   // the block stops at the wide byte
      {longRun + "\x80", longRunUpper + "\x81"},
      {longRun + "\xC0\x80", longRunUpper},                 // overlong 0 against the end
      {"Hebrew\xC0\x80", "Hebrew"}, {"Hebrew", "HEBREW\xC0\x80"},
      {"\xC0\x80", "\xC0\x80"}, {"a\xC0\x80" "b", "A\xC0\x80" "B"},
      {std::string(31, 'x') + "\xD0\x96", std::string(31, 'X') + "\xD0\xB6"},
      {std::string(32, 'x') + "y", std::string(32, 'X') + "Y"},
      {std::string(33, 'x'), std::string(33, 'X') + "\xFF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(STRICMP(c.a.c_str(), c.b.c_str()), PlainCompare(c.a.c_str(), c.b.c_str(), 0, 0, false))
        << c.a << " / " << c.b;
    for (int count : {0, 1, 2, 5, 7, 8, 9, 33, 301, 400}) {
      EXPECT_EQ(STRNICMP(c.a.c_str(), c.b.c_str(), count),
                PlainCompare(c.a.c_str(), c.b.c_str(), count, count, true))
          << c.a << " / " << c.b << " count " << count;
    }
  }
  // The ends of a text that holds the overlong 0: the end is smaller, whichever side.
  EXPECT_EQ(STRICMP("Hebrew\xC0\x80", "Hebrew"), 1);
  EXPECT_EQ(STRICMP("Hebrew", "Hebrew\xC0\x80"), -1);
  EXPECT_EQ(STRNICMP("ab", "ab\xC0\x80", 4), -1);
}

TEST(FastCompare, GeneratedTextsMatchThePlainForm) {
  std::mt19937 random(20261212);
  for (int round = 0; round < 20000; ++round) {
    const int asciiShare = round % 2 == 0 ? 95 : 50;
    const std::string a = RandomText(&random, random() % 80, asciiShare);
    // Often the other text is the same up to case (long equal runs), sometimes with a tail
    // cut off or changed, sometimes unrelated.
    std::string b;
    switch (round % 4) {
      case 0: b = FlipCases(&random, a); break;
      case 1: b = FlipCases(&random, a.substr(0, a.empty() ? 0 : random() % a.size())); break;
      case 2: b = FlipCases(&random, a) + RandomText(&random, 1 + random() % 3, asciiShare); break;
      default: b = RandomText(&random, random() % 80, asciiShare); break;
    }
    ASSERT_EQ(STRICMP(a.c_str(), b.c_str()), PlainCompare(a.c_str(), b.c_str(), 0, 0, false))
        << a << " / " << b;
    ASSERT_EQ(STRICMP(b.c_str(), a.c_str()), PlainCompare(b.c_str(), a.c_str(), 0, 0, false))
        << b << " / " << a;
    const int count = static_cast<int>(random() % 90);
    ASSERT_EQ(STRNICMP(a.c_str(), b.c_str(), count), PlainCompare(a.c_str(), b.c_str(), count, count, true))
        << a << " / " << b << " count " << count;
  }
}

// Texts laid out so that their terminator is the last byte of a page, before a page that
// may not be read: a block load that crossed into it would fault.
class GuardedPage {
 public:
  GuardedPage() : size_(static_cast<size_t>(sysconf(_SC_PAGESIZE))) {
    void* pages = mmap(nullptr, 2 * size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) return;
    base_ = static_cast<char*>(pages);
    mprotect(base_ + size_, size_, PROT_NONE);
  }
  ~GuardedPage() {
    if (base_ != nullptr) munmap(base_, 2 * size_);
  }
  bool ok() const { return base_ != nullptr; }
  // A copy of text whose terminator is the last byte before the guard page.
  const char* Place(const std::string& text) {
    char* start = base_ + size_ - text.size() - 1;
    std::memcpy(start, text.c_str(), text.size() + 1);
    return start;
  }

 private:
  size_t size_;
  char* base_ = nullptr;
};

TEST(FastCompare, NeverLoadsPastThePageOfTheTerminator) {
  GuardedPage first, second;
  ASSERT_TRUE(first.ok() && second.ok());
  for (size_t length = 0; length < 80; ++length) {
    const std::string lower(length, 'k');
    const std::string upper(length, 'K');
    const char* a = first.Place(lower);
    for (size_t extra = 0; extra < 40; ++extra) {
      // The other text is longer, so it ends elsewhere in its page.
      const char* b = second.Place(upper + std::string(extra, 'K'));
      EXPECT_EQ(STRICMP(a, b), extra == 0 ? 0 : -1) << length << " " << extra;
      EXPECT_EQ(STRICMP(b, a), extra == 0 ? 0 : 1) << length << " " << extra;
    }
  }
}

// Texts in heap blocks of their exact size: AddressSanitizer reports any read past them.
std::unique_ptr<char[]> ExactCopy(const std::string& text) {
  std::unique_ptr<char[]> copy(new char[text.size() + 1]);
  std::memcpy(copy.get(), text.c_str(), text.size() + 1);
  return copy;
}

TEST(FastCompare, OverlongZeroAgainstTheEndStopsAtTheTerminator) {
  const std::string pairs[][2] = {
      {"Hebrew\xC0\x80xyz", "Hebrew"}, {"a", "A\xC0\x80"}, {"\xC0\x80", ""},
      {"\xE0\x80\x80tail", ""}, {"\xF0\x80\x80\x80", "x"},
  };
  for (const auto& pair : pairs) {
    auto a = ExactCopy(pair[0]);
    auto b = ExactCopy(pair[1]);
    EXPECT_EQ(STRICMP(a.get(), b.get()), PlainCompare(a.get(), b.get(), 0, 0, false)) << pair[0];
    EXPECT_EQ(STRICMP(b.get(), a.get()), PlainCompare(b.get(), a.get(), 0, 0, false)) << pair[0];
    EXPECT_EQ(STRNICMP(a.get(), b.get(), 64), PlainCompare(a.get(), b.get(), 64, 64, true)) << pair[0];
    EXPECT_EQ(STRNICMP(b.get(), a.get(), 64), PlainCompare(b.get(), a.get(), 64, 64, true)) << pair[0];
  }
  // Through the name look-up, a table entry is the shorter text.
  auto name = ExactCopy("Hebrew\xC0\x80" "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
  EXPECT_EQ(LOCALE_GetLanguageName(name.get()), nullptr);
  EXPECT_STREQ(LOCALE_GetLanguageName("HEBREW"), LOCALE_GetLanguageName("hebrew"));
}

// Pairs that agree byte for byte up to ASCII case for a while and then differ, in heap
// blocks of their exact size: every way out of the comparison (the first byte, the C
// library's equality, the near byte-by-byte search, the walk from the last place both texts
// start a character) meets a terminator or a non-ASCII byte at every distance.
TEST(FastCompare, DifferencesAtEveryDistanceInExactBlocks) {
  const std::string tails[] = {"", "a", "B", "\xC3\xA9", "\xC3\x89", "\xC3", "\x80",
                               "\xE4\xBD\xA0", "\xE4\xBD\xA1", "\xC0\x80", "\xFF", "@"};
  const std::string fillers[] = {"k", "\xD0\x96", "\xE2\x82\xAC"};
  for (const std::string& filler : fillers) {
    for (size_t pieces = 0; pieces < 40; ++pieces) {
      std::string lower, upper;
      for (size_t i = 0; i < pieces; ++i) {
        lower += filler;
        upper += filler == "k" ? std::string("K") : filler;
      }
      for (const std::string& tailA : tails) {
        for (const std::string& tailB : tails) {
          auto a = ExactCopy(lower + tailA);
          auto b = ExactCopy(upper + tailB);
          ASSERT_EQ(STRICMP(a.get(), b.get()), PlainCompare(a.get(), b.get(), 0, 0, false))
              << pieces << " " << lower + tailA << " / " << upper + tailB;
        }
      }
    }
  }
}

// Under a process locale whose case mapping folds single Latin-1 bytes, the C library's
// strcasecmp takes "\xC9" and "\xE9" for the same letter; in UTF-8 they are two different
// invalid bytes, and the comparison keeps them apart.
TEST(FastCompare, ProcessLocaleFoldsNoSingleBytes) {
  char folder[] = "/tmp/tvx-locale-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/latin1";
  const std::string command = "localedef -i en_US -f ISO-8859-1 " + path + " >/dev/null 2>&1";
  const bool built = std::system(command.c_str()) == 0;
  setenv("LOCPATH", folder, 1);
  const bool set = built && setlocale(LC_ALL, "latin1") != nullptr;
  if (set && strcasecmp("\xC9", "\xE9") == 0) {
    EXPECT_EQ(STRICMP("x\xC9", "X\xE9"), -1);
    EXPECT_EQ(STRICMP("\xC9t\xC9", "\xE9T\xE9"), -1);
    EXPECT_EQ(STRICMP("caf\xC3\xA9", "CAF\xC3\x89"), 0);
  }
  setlocale(LC_ALL, "C");
  unsetenv("LOCPATH");
  std::system(("rm -rf " + std::string(folder)).c_str());
  if (!set) GTEST_SKIP() << "no Latin-1 locale can be built here (localedef)";
}

// ---- UTF-8 walks -----------------------------------------------------------------------------

int PlainEncode(char* out, UNICODE cp) {
  int size = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : cp < 0x200000 ? 4
             : cp < 0x4000000 ? 5 : cp < 0x80000000u ? 6 : 0;
  if (size == 0 || out == nullptr) return size;
  unsigned char* p = reinterpret_cast<unsigned char*>(out);
  if (size == 1) {
    p[0] = static_cast<unsigned char>(cp);
  } else {
    for (int i = size - 1; i > 0; --i, cp >>= 6) p[i] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    p[0] = static_cast<unsigned char>(((0xFF00u >> size) & 0xFF) | cp);
  }
  p[size] = 0;
  return size;
}

TEST(FastUtf8, EncodeAndDecodeMatchThePlainForms) {
  std::vector<UNICODE> points = {0, 1, 0x7F, 0x80, 0x7FF, 0x800, 0xD800, 0xFFFF, 0x10000,
                                 0x10FFFF, 0x1FFFFF, 0x200000, 0x3FFFFFF, 0x4000000,
                                 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu};
  std::mt19937 random(5);
  for (int i = 0; i < 20000; ++i) points.push_back(random() >> (random() % 32));
  for (UNICODE cp : points) {
    char fast[8] = "xxxxxxx", plain[8] = "xxxxxxx";
    ASSERT_EQ(UNICODE_to_UTF8(fast, cp), PlainEncode(plain, cp)) << cp;
    ASSERT_EQ(std::memcmp(fast, plain, sizeof fast), 0) << cp;
    ASSERT_EQ(UNICODE_to_UTF8(nullptr, cp), PlainEncode(nullptr, cp)) << cp;
  }
  // Every lead byte with every kind of follower, the terminator included.
  const unsigned char followers[] = {0x00, 0x41, 0x80, 0xBF, 0xC0, 0xFF};
  for (int lead = 0; lead < 256; ++lead) {
    for (unsigned char second : followers) {
      for (unsigned char rest : followers) {
        unsigned char text[8] = {static_cast<unsigned char>(lead), second, rest, rest, rest, rest, 0, 0};
        UNICODE fast = 12345, plain = 12345;
        const char* t = reinterpret_cast<const char*>(text);
        ASSERT_EQ(UTF8_to_UNICODE(&fast, t), PlainDecode(&plain, t)) << lead;
        ASSERT_EQ(fast, plain) << lead;
        ASSERT_EQ(UTF8_to_UNICODE(nullptr, t), PlainDecode(&plain, t)) << lead;
      }
    }
  }
}

TEST(FastUtf8, WalksStopAtTheTerminatorAndTheLength) {
  // Cut characters at the very end of exact-size blocks.
  const std::string texts[] = {"\xC3", "a\xE2\x82", "\xF0\x9F\x98", "\xFC\x80\x80\x80\x80",
                               "\xC0\x80", "\xFE\xFF", "\xED\x95\x9C"};
  for (const std::string& text : texts) {
    auto copy = ExactCopy(text);
    UNICODE cp = 0;
    EXPECT_GE(UTF8_to_UNICODE(&cp, copy.get()), 0);
    EXPECT_GE(UTF8_GetNumberOfUnicodes(copy.get()), 0);
    int sizes[16];
    EXPECT_GE(UTF8_GetSizesOfCharacters(sizes, copy.get(), static_cast<int>(text.size())), 0);
    uint16_t jaso[64];
    EXPECT_GE(HANGUL_Utf8ToJaso(jaso, copy.get(), static_cast<int>(text.size())), -1);
    char out[64];
    EXPECT_GE(HANGUL_SyllableToJaso(out, copy.get()), 0);
    EXPECT_GE(HANGUL_JasoToSyllable(out, copy.get()), 0);
  }
  // A length shorter than the text: the walk stops inside it.
  int sizes[4];
  EXPECT_EQ(UTF8_GetSizesOfCharacters(sizes, "\xED\x95\x9C\xEA\xB8\x80", 3), 1);
  EXPECT_EQ(UTF8_GetSizesOfCharacters(sizes, "\xED\x95\x9C\xEA\xB8\x80", 4), 0);
}

}  // namespace

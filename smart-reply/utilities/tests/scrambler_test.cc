/*
 * Tests for Encryptor and Packer. Encryptor scrambles bytes by adding a key byte, or a fixed
 * shift, modulo 255. Packer reads package files of scrambled named records into shared buffers.
 * Arithmetic, round-trip and vector cases pin down the transform, including its block form against
 * a byte-at-a-time reference. File cases cover encrypt and decryptFile on disk. Package cases
 * build input with le and record, then check lookup, repeated names and malformed data.
 */
#include "Encryptor.h"
#include "Packer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

#include "LumivexLog.h"
#include "dlog_testing.h"
#include "test_support.h"

namespace Lumivex {
namespace Utilities {
namespace {

using lumivex_test::readFile;
using lumivex_test::TempDir;
using lumivex_test::writeFile;

// The buffer is as long as the input, so the copy takes exactly that length instead of stopping at
// a zero byte.
std::string scramble(const Encryptor& e, const std::string& bytes) {
  std::unique_ptr<char[]> out(e.encrypt(bytes.data(), unsigned(bytes.size())));
  return std::string(out.get(), bytes.size());
}

std::string unscramble(const Encryptor& e, const std::string& bytes) {
  std::unique_ptr<char[]> out(e.decrypt(bytes.data(), unsigned(bytes.size())));
  return std::string(out.get(), bytes.size());
}

// Bytes 0 to 254; 255 is left out because it cannot survive a round trip.
std::string everyByteBut255() {
  std::string bytes;
  for (int b = 0; b < 255; ++b) bytes.push_back(static_cast<char>(b));
  return bytes;
}

// For every byte and offset from -255 to 255, the result is the sum brought into 0..254. For
// example, c=200, k=100 gives 300 mod 255 = 45. And c=10, k=-20 gives -10, which the +255 step
// turns into 245.
TEST(ScramblerArithmetic, SafeAddIsAdditionModulo255) {
  const Encryptor e;
  for (int c = 0; c < 256; ++c) {
    for (int k = -255; k <= 255; ++k) {
      const int expected = ((c + k) % 255 + 255) % 255;
      ASSERT_EQ(expected, e.safeAdd(static_cast<char>(c), k)) << "c=" << c << " k=" << k;
    }
  }
}

TEST(ScramblerRoundTrip, EveryByteValueWithEveryKeyKind) {
  // Bytes 0 to 254 come back unchanged; 255 comes back as 0.
  const std::string input = everyByteBut255() + everyByteBut255();
  // A final 255 decodes as 0, because 255 and 0 are the same residue modulo 255.
  std::string expectedWith255 = input + "\xFF";
  expectedWith255.back() = '\0';

  struct {
    const char* name;
    Encryptor encryptor;
  } const cases[] = {
      {"default key", Encryptor()},
      {"one-byte key", Encryptor(std::string("\x7F"))},
      {"key with high bytes", Encryptor(std::string("\xFE\x01\x80\xFF", 4))},
      {"shift 0", Encryptor(0)},
      {"shift 1", Encryptor(1)},
      {"shift 128", Encryptor(128)},
      {"shift 254", Encryptor(254)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string scrambled = scramble(c.encryptor, input);
    EXPECT_EQ(std::string::npos, scrambled.find('\xFF'));  // a scrambled byte is never 255
    EXPECT_EQ(input, unscramble(c.encryptor, scrambled));
    EXPECT_EQ(expectedWith255, unscramble(c.encryptor, scramble(c.encryptor, input + "\xFF")));
  }
}

TEST(ScramblerRoundTrip, EveryShiftOverEveryByte) {
  const std::string input = everyByteBut255();
  // Shifts up to 511 are included. The shift acts through its low byte, so 256 to 511 behave like
  // 0 to 255.
  for (int shift = 0; shift < 512; ++shift) {
    const Encryptor e(shift);
    ASSERT_EQ(input, unscramble(e, scramble(e, input))) << "shift " << shift;
  }
}

// The byte-at-a-time form the block transform replaced: key position and modulo per byte.
std::string plainTransform(const std::string& key, int shift, bool keyed, const std::string& in,
                           int direction) {
  std::string out(in.size(), '\0');
  size_t position = 0;
  for (size_t i = 0; i < in.size(); ++i) {
    int k = shift;
    if (keyed) {
      // Key bytes are read unsigned, so 0x80 and above count as 128 to 255.
      k = static_cast<unsigned char>(key[position]);
      if (++position == key.size()) position = 0;
    }
    // Adding 255 keeps the result non-negative when unscrambling. With direction -1, the unsigned
    // wrap of -k plus 255 leaves in - k + 255, so in=1, k=3 gives 253. Scrambling in=254, k=2
    // gives 511 % 255 = 1.
    unsigned sum = static_cast<unsigned char>(in[i]) + static_cast<unsigned>(direction * k) + 255u;
    out[i] = static_cast<char>(sum % 255u);
  }
  return out;
}

// Lengths around the block sizes, keys shorter, equal to and longer than a block, every
// shift, and data holding every byte value at every key position.
TEST(ScramblerVectors, BlockTransformMatchesTheByteAtATimeForm) {
  std::string keys[] = {"k", std::string("\xFF\x00\x01", 3), Encryptor::kDefaultKey,
                        std::string(16, '\xFF'), std::string(300, '\0'), ""};
  // Overwrites the 300 zero bytes with i*7 truncated to a byte, giving a long key whose bytes
  // vary.
  for (int i = 0; i < 300; ++i) keys[4][static_cast<size_t>(i)] = static_cast<char>(i * 7);
  // 93 to 95 straddle the default key's 94 bytes; the others straddle powers of two, plus one long
  // odd length.
  const size_t lengths[] = {0, 1, 15, 16, 17, 93, 94, 95, 255, 256, 4095, 4096, 4097, 70001};
  for (size_t length : lengths) {
    std::string data(length, '\0');
    // 131 is odd, so each run of 256 bytes holds every byte value once. The i/256 term shifts each
    // run by one, moving each value to other key positions.
    for (size_t i = 0; i < length; ++i) data[i] = static_cast<char>((i * 131 + i / 256) & 0xFF);
    for (const std::string& key : keys) {
      // An empty key throws on any data, so it has no reference output to compare.
      if (key.empty()) continue;
      const Encryptor keyed(key);
      ASSERT_EQ(scramble(keyed, data), plainTransform(key, 0, true, data, +1)) << length;
      ASSERT_EQ(unscramble(keyed, data), plainTransform(key, 0, true, data, -1)) << length;
    }
    for (int shift : {0, 1, 2, 127, 128, 254, 255, 256 + 3, -1}) {
      const Encryptor shifted(shift);
      // Only the low byte counts, with 255 acting as 0. So 256 + 3 gives 3, and -1 has low byte
      // 255, giving 0.
      const int effective = (shift & 0xFF) == 255 ? 0 : (shift & 0xFF);
      ASSERT_EQ(scramble(shifted, data), plainTransform("", effective, false, data, +1)) << shift;
      ASSERT_EQ(unscramble(shifted, data), plainTransform("", effective, false, data, -1)) << shift;
    }
  }
}

// Worked sums: 'a' 97 + 'A' 65 = 162 = 0xA2, and 'b' 98 + 'B' 66 = 164. The key then cycles, so
// 'c' 99 + 'A' 65 = 164 again. 0xFE + 2 = 256 wraps to 1, and 0xFE + 1 = 255 becomes 0.
TEST(ScramblerVectors, FixedOutputs) {
  struct {
    const char* name;
    Encryptor encryptor;
    std::string input;
    std::string scrambled;
  } const cases[] = {
      {"key AB", Encryptor(std::string("AB")), "ab", "\xA2\xA4"},
      {"key cycles", Encryptor(std::string("AB")), "abc", "\xA2\xA4\xA4"},
      {"255 and 0 alike", Encryptor(std::string("A")), std::string("\xFF\x00", 2), "AA"},
      {"wraps", Encryptor(std::string("\x02")), "\xFE", "\x01"},
      {"to zero", Encryptor(std::string("\x01")), "\xFE", std::string(1, '\0')},
      {"shift 3", Encryptor(3), "abc", "def"},
      {"shift 259 is 3", Encryptor(259), "abc", "def"},
      {"shift 255 is 0", Encryptor(255), "abc", "abc"},
      {"shift -1 is 0", Encryptor(-1), "abc", "abc"},
      {"shift 254", Encryptor(254), "\x01", std::string(1, '\0')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.scrambled, scramble(c.encryptor, c.input));
  }
}

// Each call starts at key byte 0. So 'b' scrambled alone adds 'A' for 163, while inside "ab" it
// adds 'B' for 164.
TEST(ScramblerVectors, KeyPositionRestartsInEveryCall) {
  const Encryptor e(std::string("AB"));
  const std::string together = scramble(e, "ab");
  const std::string apart = scramble(e, "a") + scramble(e, "b");
  EXPECT_EQ(together[0], apart[0]);
  EXPECT_NE(together[1], apart[1]);
}

// The std::string forms return text only up to the first zero byte of their result.
TEST(ScramblerText, TextFormsStopAtTheFirstZeroByte) {
  const Encryptor e(std::string("\x10"));
  // 0xEF + 0x10 = 0xFF = 255 = 0 mod 255.
  EXPECT_EQ("\x71", e.encrypt(std::string("a\xEF" "b")));
  EXPECT_EQ("hello", e.decrypt(e.encrypt(std::string("hello"))));
  // The unscrambled text also stops at a zero byte.
  EXPECT_EQ("x", e.decrypt(scramble(e, std::string("x\0y", 3))));
}

TEST(ScramblerKey, DefaultKeyIs94DistinctPrintableCharacters) {
  const std::string key = Encryptor::kDefaultKey;
  ASSERT_EQ(94u, key.size());
  std::set<char> distinct(key.begin(), key.end());
  EXPECT_EQ(94u, distinct.size());
  for (char c : key) EXPECT_TRUE(c > 0x20 && c < 0x7F);
  // The default constructor uses it.
  EXPECT_EQ(scramble(Encryptor(key), "payload"), scramble(Encryptor(), "payload"));
  // Packer's encryptor uses the same key, which is why record scrambles package fields with a
  // default Encryptor.
  EXPECT_EQ(scramble(Packer::getEncryptor(), "payload"), scramble(Encryptor(), "payload"));
}

// Any non-empty input throws out_of_range, while zero bytes touch no key position; the returned
// buffer still holds a terminating zero.
TEST(ScramblerKey, EmptyKeyThrowsOnlyForData) {
  const Encryptor e{std::string()};
  EXPECT_THROW(e.encrypt("a", 1), std::out_of_range);
  EXPECT_THROW(e.decrypt(std::string("a")), std::out_of_range);
  std::unique_ptr<char[]> empty(e.encrypt("", 0));
  EXPECT_EQ('\0', empty[0]);
}

class ScramblerFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setLogLevel(LogError);
    dlog_testing::Clear();
  }
  TempDir dir;
};

// File encrypt writes the same bytes as the in-memory transform. decryptFile returns them with the
// exact size and one extra zero byte after the data.
TEST_F(ScramblerFileTest, FileRoundTripKeepsEveryByte) {
  const std::string plain = everyByteBut255() + "tail";
  writeFile(dir.file("plain"), plain);
  const Encryptor e;
  ASSERT_TRUE(e.encrypt(dir.file("plain"), dir.file("scrambled")));
  const std::string scrambled = readFile(dir.file("scrambled"));
  EXPECT_EQ(scramble(e, plain), scrambled);

  FileContent content = e.decryptFile(dir.file("scrambled"));
  ASSERT_TRUE(content.buffer);
  ASSERT_EQ(plain.size(), content.size);
  EXPECT_EQ(plain, std::string(content.buffer.get(), content.size));
  EXPECT_EQ('\0', content.buffer.get()[content.size]);
}

// An empty file still yields a non-null buffer that holds only the terminator.
TEST_F(ScramblerFileTest, EmptyFileGivesABufferOfSizeZero) {
  writeFile(dir.file("empty"), "");
  FileContent content = Encryptor().decryptFile(dir.file("empty"));
  ASSERT_TRUE(content.buffer);
  EXPECT_EQ(0u, content.size);
  EXPECT_EQ('\0', content.buffer.get()[0]);
}

// A missing input gives a null buffer and size 0. File encrypt returns false and logs both for a
// missing input and for an output it cannot create.
TEST_F(ScramblerFileTest, OpenFailuresAreLoggedAndReported) {
  const Encryptor e;
  FileContent missing = e.decryptFile(dir.file("missing"));
  EXPECT_FALSE(missing.buffer);
  EXPECT_EQ(0u, missing.size);
  EXPECT_TRUE(dlog_testing::Contains("Encryptor::encrypt - Failed to open input file" +
                                     dir.file("missing")));

  EXPECT_FALSE(e.encrypt(dir.file("missing"), dir.file("out")));
  writeFile(dir.file("in"), "x");
  EXPECT_FALSE(e.encrypt(dir.file("in"), dir.file("no/such/folder/out")));
  EXPECT_TRUE(dlog_testing::Contains("Encryptor::encrypt - Failed to create output file"));

  // A write that fails after the output was created is a failure too, not a
  // finished data file.
  if (std::ifstream("/dev/full").is_open()) {
    // Opening /dev/full succeeds but every write to it fails, so the output exists and the write
    // step alone must report failure.
    dlog_testing::Clear();
    EXPECT_FALSE(e.encrypt(dir.file("in"), "/dev/full"));
    EXPECT_TRUE(dlog_testing::Contains("Encryptor::encrypt - Failed to write output file"));
  }

  // The key never reaches the log.
  for (const auto& line : dlog_testing::Lines()) {
    // Scans every line logged in this test, error paths included, for the key text.
    EXPECT_EQ(std::string::npos, line.text.find(Encryptor::kDefaultKey));
  }
}

// Copies of FileContent share one buffer by reference count. assign gives one copy a new buffer
// and drops its share, leaving the other's bytes intact.
TEST_F(ScramblerFileTest, FileContentSharesItsArray) {
  FileContent a(new char[3]{'x', 'y', '\0'}, 2);
  FileContent b = a;
  EXPECT_EQ(a.buffer.get(), b.buffer.get());
  EXPECT_EQ(2, a.buffer.use_count());
  b.assign(new char[1]{'\0'}, 0);
  EXPECT_EQ(1, a.buffer.use_count());
  EXPECT_EQ("xy", std::string(a.buffer.get()));
}

// ---------------------------------------------------------------- packages

std::string le(uint64_t value, int width) {
  // Little-endian, low byte first: le(5, 4) gives the bytes 05 00 00 00.
  std::string bytes;
  for (int i = 0; i < width; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  return bytes;
}

// One package record, each field scrambled on its own with the default key.
std::string record(const std::string& name, const std::string& content) {
  // Layout: a 4-byte name length, the scrambled name, an 8-byte content length, then the scrambled
  // content. Scrambling each field alone restarts the key at every field.
  const Encryptor e;
  return le(name.size(), 4) + scramble(e, name) + le(content.size(), 8) + scramble(e, content);
}

std::string contentOf(const FileContent& c) {
  // Tells a lookup that found nothing apart from one that found empty content.
  return c.buffer ? std::string(c.buffer.get(), c.size) : std::string("<none>");
}

class PackerTest : public ScramblerFileTest {};

// The later b.txt record replaces the first, so three names remain. A missing name gives a null
// buffer, and all() is ordered by name.
TEST_F(PackerTest, ReadsRecordsAndKeepsTheLastOfAName) {
  const std::string binary = std::string("\x00\x01\xFE", 3);
  writeFile(dir.file("pkg"), record("b.txt", "first") + record("a.bin", binary) +
                                 record("b.txt", "second") + record("empty", ""));
  Packer packer;
  ASSERT_TRUE(packer.load(dir.file("pkg")));
  EXPECT_EQ("second", contentOf(packer.read("b.txt")));
  EXPECT_EQ(binary, contentOf(packer.read("a.bin")));
  EXPECT_EQ("", contentOf(packer.read("empty")));
  EXPECT_EQ("<none>", contentOf(packer.read("missing")));

  auto all = packer.all();
  ASSERT_EQ(3u, all.size());  // reading a missing name added nothing
  EXPECT_EQ("a.bin", all.begin()->first);
  EXPECT_EQ(packer.read("a.bin").buffer.get(), all["a.bin"].buffer.get());  // shared
}

TEST_F(PackerTest, UsesOnlyTheLow32BitsOfTheContentLength) {
  std::string bytes = record("n", "abc");
  // Offset 9 is the fifth byte of the 8-byte length, which follows the 4-byte name length and the
  // 1-byte name. Setting it adds 2^32, yet only the 3 content bytes are read.
  bytes[4 + 1 + 4] = '\x01';  // a bit above the low 32 bits of the length
  writeFile(dir.file("pkg"), bytes);
  Packer packer;
  ASSERT_TRUE(packer.load(dir.file("pkg")));
  EXPECT_EQ("abc", contentOf(packer.read("n")));
}

// A missing package fails and is logged, while an empty file is a valid package with no entries.
// Both pack forms fail here; the first is given a stream that was never opened.
TEST_F(PackerTest, MissingAndEmptyPackages) {
  Packer packer;
  EXPECT_FALSE(packer.load(dir.file("missing")));
  EXPECT_TRUE(dlog_testing::Contains("Source file package not exist: " + dir.file("missing")));
  writeFile(dir.file("empty"), "");
  EXPECT_TRUE(packer.load(dir.file("empty")));
  EXPECT_TRUE(packer.all().empty());
  std::ofstream out;
  EXPECT_FALSE(packer.pack(out, "a", "b", "c"));
  EXPECT_FALSE(packer.pack("a", "b"));
}

// Six bytes is the name length plus half of "name", and 4 + 4 + 3 stops three bytes into the
// content length. The huge lengths exceed the bytes left in the file.
TEST_F(PackerTest, MalformedPackagesFailCleanly) {
  const std::string good = record("name", "content");
  struct {
    const char* name;
    std::string bytes;
  } const cases[] = {
      {"partial name length", good + "\x01\x00"},
      {"name longer than the file", le(1000, 4) + "abc"},
      {"huge name length", le(0xFFFFFFFFu, 4) + good},
      {"cut inside the name", good.substr(0, 6)},
      {"cut inside the content length", good.substr(0, 4 + 4 + 3)},
      {"content longer than the file", le(1, 4) + "x" + le(0xFFFFFFF0u, 8) + "abc"},
      {"cut inside the content", good.substr(0, good.size() - 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Packer packer;
    writeFile(dir.file("old"), record("kept", "old"));
    ASSERT_TRUE(packer.load(dir.file("old")));
    writeFile(dir.file("bad"), c.bytes);
    dlog_testing::Clear();
    // Each failing load logs, returns false, and leaves the entries of the previous successful
    // load untouched.
    EXPECT_FALSE(packer.load(dir.file("bad")));
    EXPECT_TRUE(dlog_testing::Contains("Package file is malformed"));
    EXPECT_EQ("old", contentOf(packer.read("kept")));  // the earlier entries stay
    EXPECT_EQ(1u, packer.all().size());
  }
}

}  // namespace
}  // namespace Utilities
}  // namespace Lumivex

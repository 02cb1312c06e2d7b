/*
 * Checks BinaryIO's fixed-width record format through real files. An integer is ten right-aligned
 * decimal characters. A string is its length record followed by the text as Encryptor::encrypt
 * scrambles it. A pair is two string records, and a set is a count record followed by one string
 * record per element. The fixture's written helper runs a write callback against a truncated
 * output file and returns the bytes it left, while input stores given bytes and reopens them for
 * reading. Both read and write return the stream position after the record, which lets the tests
 * compare them with whole file sizes.
 */
#include "BinaryIO.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <new>
#include <set>
#include <string>

#include "Encryptor.h"
#include "test_support.h"

namespace Lumivex {
namespace {

using lumivex_test::readFile;
using lumivex_test::TempDir;
using lumivex_test::writeFile;

class BinaryIOTest : public ::testing::Test {
 protected:
  // The bytes written by `write`.
  template <typename Write>
  std::string written(Write write) {
    // Truncating lets a test call written several times and get only the bytes of the latest
    // callback.
    std::ofstream out(dir.file("out"), std::ios::binary | std::ios::trunc);
    write(out);
    // Closing flushes the buffered bytes, so readFile sees everything the callback wrote.
    out.close();
    return readFile(dir.file("out"));
  }
  std::ifstream input(const std::string& bytes) {
    // The given bytes go to a file of their own, and the returned stream starts at their first
    // byte.
    writeFile(dir.file("in"), bytes);
    return std::ifstream(dir.file("in"), std::ios::binary);
  }
  TempDir dir;
};

TEST_F(BinaryIOTest, IntegerRecords) {
  struct {
    int value;
    std::string bytes;
  } const cases[] = {
      {42, "        42"},
      {0, "         0"},
      {-999999999, "-999999999"},
      {2147483647, "2147483647"},
      {-5, "        -5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // Each value becomes exactly ten characters, padded on the left with blanks, and write reports
    // 10, the position after the record.
    EXPECT_EQ(c.bytes, written([&](std::ofstream& out) { EXPECT_EQ(10, BinaryIO::write(out, c.value)); }));
    std::ifstream in = input(c.bytes);
    // Starting from 7 shows that a read of 0 really assigns.
    int value = 7;
    EXPECT_EQ(10, BinaryIO::read(in, value));
    EXPECT_EQ(c.value, value);
  }

  // Reads are lenient. Blanks give 0, digits followed by letters give the digits, and a plus sign
  // is accepted. A record with no number gives 0 instead of keeping 99.
  struct {
    std::string bytes;
    int value;
  } const reads[] = {
      {"          ", 0}, {"  12abc   ", 12}, {"   +7     ", 7}, {"xx        ", 0},
  };
  for (const auto& r : reads) {
    SCOPED_TRACE(r.bytes);
    std::ifstream in = input(r.bytes);
    int value = 99;
    BinaryIO::read(in, value);
    EXPECT_EQ(r.value, value);
  }

  // A value that does not fit in ten characters fails the stream instead of
  // shifting every later record.
  EXPECT_EQ("", written([](std::ofstream& out) {
              // -1000000000 needs eleven characters, so write returns -1 and puts nothing in the
              // file.
              EXPECT_EQ(-1, BinaryIO::write(out, -1000000000));
              EXPECT_TRUE(out.fail());
            }));
}

TEST_F(BinaryIOTest, StringPairAndSetRecords) {
  // An empty string is only its length record, with nothing after it.
  EXPECT_EQ("         0", written([](std::ofstream& out) { BinaryIO::write(out, std::string()); }));

  const std::string text = "h\xC3\xA9llo\tworld\n";
  const std::string bytes = written([&](std::ofstream& out) { BinaryIO::write(out, text); });
  std::unique_ptr<char[]> scrambled(
      Utilities::Encryptor().encrypt(text.data(), static_cast<unsigned>(text.size())));
  // The string record is the byte count, 13 here, then the Encryptor's output for the text, which
  // has the same length as the text.
  EXPECT_EQ("        13" + std::string(scrambled.get(), text.size()), bytes);

  const std::pair<std::string, std::string> pair("key", "");
  const std::set<std::string> set = {"a", "bb", "ccc"};
  const std::string all = written([&](std::ofstream& out) {
    BinaryIO::write(out, text);
    BinaryIO::write(out, pair);
    // The count is the file size so far. It is the text record, the pair's two length records (20)
    // plus "key" (3), the set's count record (10), three length records (30) and 1 + 2 + 3 = 6
    // payload bytes.
    EXPECT_EQ(static_cast<long long>(bytes.size() + 20 + 3 + 10 + 3 * 10 + 6),
              BinaryIO::write(out, set));
  });
  std::ifstream in = input(all);
  std::string readText;
  std::pair<std::string, std::string> readPair("x", "y");
  // Reading a set adds to it, so "already" stays beside the three elements read.
  std::set<std::string> readSet = {"already"};
  BinaryIO::read(in, readText);
  BinaryIO::read(in, readPair);
  // read also returns the stream position, here the end of the file.
  EXPECT_EQ(static_cast<long long>(all.size()), BinaryIO::read(in, readSet));
  EXPECT_EQ(text, readText);
  EXPECT_EQ(pair, readPair);
  EXPECT_EQ((std::set<std::string>{"a", "already", "bb", "ccc"}), readSet);
}

TEST_F(BinaryIOTest, BadRecordsFailWithoutReadingPastTheData) {
  const Utilities::Encryptor encryptor;
  const std::string abc = encryptor.encrypt(std::string("abc"));
  // On failure the string holds whatever payload bytes were available, decrypted. That is "abc"
  // when the length claims more, and the empty string when no payload was reached, never the old
  // "stale".
  struct {
    const char* name;
    std::string bytes;
    std::string text;  // what the string read yields
  } const cases[] = {
      {"length beyond the data", "      1000" + abc, "abc"},
      {"huge length", "2000000000" + abc, "abc"},
      {"no record at all", "", ""},
      {"cut inside the length", "    ", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ifstream in = input(c.bytes);
    std::string text = "stale";
    EXPECT_EQ(-1, BinaryIO::read(in, text));
    EXPECT_EQ(c.text, text);
  }

  for (const char* length : {"        -1", "        -2", "-999999999"}) {
    SCOPED_TRACE(length);
    std::ifstream in = input(std::string(length) + abc);
    std::string text;
    // Negative lengths end in std::bad_alloc rather than a -1 return.
    EXPECT_THROW(BinaryIO::read(in, text), std::bad_alloc);
  }

  for (const char* count : {"        -1", "    100000"}) {
    SCOPED_TRACE(count);
    std::ifstream in = input(std::string(count) + "         0");
    std::set<std::string> set;
    // A negative count, or one far larger than the records present, returns -1 and leaves the set
    // empty.
    EXPECT_EQ(-1, BinaryIO::read(in, set));
    EXPECT_TRUE(set.empty());
  }
}

}  // namespace
}  // namespace Lumivex

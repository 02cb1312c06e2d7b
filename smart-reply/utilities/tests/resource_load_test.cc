/*
 * Tests for StringUtil::load, which reads a plain or scrambled text file and appends its lines to
 * a vector. Also tests StackCleaner, which releases registered files and memory when it leaves
 * scope. Scrambled fixtures come from a default-key Encryptor, so load's scrambled path must
 * unscramble with that same key for the expectations to hold. The StackCleaner cases watch closing
 * through fopencookie streams that push their name into the vector g_closed points at. Each test
 * sets g_closed before use and resets it afterwards.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Encryptor.h"
#include "LumivexLog.h"
#include "StackCleaner.h"
#include "StringUtil.h"
#include "dlog_testing.h"
#include "test_support.h"

namespace Lumivex {
namespace Utilities {
namespace {

using lumivex_test::TempDir;
using lumivex_test::writeFile;
using Strings = std::vector<std::string>;

// The output buffer is exactly as long as the input, so that many bytes are copied, zero bytes
// included.
std::string scrambled(const std::string& plain) {
  std::unique_ptr<char[]> out(Encryptor().encrypt(plain.data(), unsigned(plain.size())));
  return std::string(out.get(), plain.size());
}

class ResourceLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setLogLevel(LogError);
    dlog_testing::Clear();
  }
  void TearDown() override { setLogLevel(LogError); }
  TempDir dir;
};

// Both forms strip the bom bytes from the first line only, and trim trailing spaces and tabs but
// not leading ones. The plain form yields one line per line feed, plus a final unterminated one,
// so "\n\na\n\n" gives four. The scrambled form drops lines that are empty before trimming, but
// keeps lines that held only blanks or a carriage return.
TEST_F(ResourceLoadTest, PlainAndScrambledLines) {
  const std::string bom = "\xEF\xBB\xBF";
  struct {
    const char* name;
    std::string bytes;
    Strings plain;
    Strings scrambled;
  } const cases[] = {
      {"bom and empty line", bom + "a\n\nb", {"a", "", "b"}, {"a", "b"}},
      {"crlf keeps the empty line", "a\r\n\r\nb\r\n", {"a", "", "b"}, {"a", "", "b"}},
      {"bom only on the first line", bom + "x\n" + bom + "y\n", {"x", bom + "y"},
       {"x", bom + "y"}},
      {"trailing blanks go, leading stay", "  a \t\nb\t\t\n", {"  a", "b"}, {"  a", "b"}},
      {"blank-only line", "a\n \t\nb", {"a", "", "b"}, {"a", "", "b"}},
      {"leading and trailing line feeds", "\n\na\n\n", {"", "", "a", ""}, {"a"}},
      {"line feeds only", "\n\n\n", {"", "", ""}, {}},
      {"empty file", "", {}, {}},
      {"invalid utf-8 passes through", "\xFE\xC3\n", {"\xFE\xC3"}, {"\xFE\xC3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(dir.file("plain.txt"), c.bytes);
    writeFile(dir.file("text.enc"), scrambled(c.bytes));
    Strings plain, unscrambled;
    EXPECT_TRUE(StringUtil::load(dir.file("plain.txt"), plain, false));
    EXPECT_TRUE(StringUtil::load(dir.file("text.enc"), unscrambled, true));
    EXPECT_EQ(c.plain, plain);
    EXPECT_EQ(c.scrambled, unscrambled);
  }
}

TEST_F(ResourceLoadTest, ScrambledTextEndsAtAZeroByte) {
  // The explicit length keeps the zero byte inside the string. After unscrambling, load stops at
  // it, so 'o' and 'three' are never read.
  writeFile(dir.file("z.enc"), scrambled(std::string("one\ntw\0o\nthree\n", 16)));
  Strings lines;
  ASSERT_TRUE(StringUtil::load(dir.file("z.enc"), lines, true));
  EXPECT_EQ((Strings{"one", "tw"}), lines);
}

// The instance form appends after lines already in the vector; at debug level it first logs the
// path at priority 3.
TEST_F(ResourceLoadTest, AppendsAndLogs) {
  setLogLevel(LogDebug);
  writeFile(dir.file("f.txt"), "b\n");
  Strings lines = {"a"};
  std::string pathText = dir.file("f.txt");
  StringUtil util(pathText);
  ASSERT_TRUE(util.load(lines, false));
  EXPECT_EQ((Strings{"a", "b"}), lines);
  auto logged = dlog_testing::Lines();
  ASSERT_FALSE(logged.empty());
  EXPECT_EQ(3, logged[0].priority);
  EXPECT_EQ("Loading resource : " + pathText + "\n", logged[0].text);
}

// In both forms a missing file returns false, leaves the vector as it was, and ends with an
// error-priority line naming the path.
TEST_F(ResourceLoadTest, MissingFileFailsInBothForms) {
  for (bool encrypted : {false, true}) {
    SCOPED_TRACE(encrypted ? "scrambled" : "plain");
    dlog_testing::Clear();
    Strings lines = {"kept"};
    EXPECT_FALSE(StringUtil::load(dir.file("missing"), lines, encrypted));
    EXPECT_EQ((Strings{"kept"}), lines);
    auto logged = dlog_testing::Lines();
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ("Load failed : " + dir.file("missing") + "\n", logged.back().text);
    EXPECT_EQ(6, logged.back().priority);
  }
}

// ---------------------------------------------------------------- StackCleaner

// Files whose close the test can observe: fopencookie streams that record
// their name when closed.
std::vector<std::string>* g_closed = nullptr;

// Only close is set, so the stream is never read or written. The cookie is the name pointer and
// must outlive the stream, as string literals do. The captureless lambda converts to the function
// pointer the table expects.
FILE* observedFile(const char* name) {
  cookie_io_functions_t io = {};
  io.close = [](void* cookie) -> int {
    g_closed->push_back(static_cast<const char*>(cookie));
    return 0;
  };
  return fopencookie(const_cast<char*>(name), "w", io);
}

// Files close when the cleaner leaves its scope, in the order they were added, and null entries of
// every kind are skipped. Each add call returns the cleaner, so calls chain.
TEST(StackCleanerTest, ClosesFilesInRegistrationOrderAndIgnoresNull) {
  std::vector<std::string> closed;
  g_closed = &closed;
  {
    StackCleaner cleaner;
    cleaner.addFile(observedFile("A")).addFile(nullptr).addFile(observedFile("B"));
    cleaner.addPointer(nullptr).addArray(nullptr);
    cleaner.addPointer(::operator new(16)).addArray(new char[32]);
    EXPECT_TRUE(closed.empty());
  }
  EXPECT_EQ((std::vector<std::string>{"A", "B"}), closed);
  g_closed = nullptr;
}

TEST(StackCleanerTest, EmptyCleanerReleasesNothing) {
  { StackCleaner cleaner; }
  SUCCEED();
}

// The destructor runs both on a normal return and while the exception unwinds, so both names are
// recorded, in call order.
TEST(StackCleanerTest, ReleasesOnEveryExitPath) {
  std::vector<std::string> closed;
  g_closed = &closed;
  auto work = [](bool fail) {
    StackCleaner cleaner;
    cleaner.addFile(observedFile(fail ? "thrown" : "returned"));
    if (fail) throw std::runtime_error("early exit");
  };
  work(false);
  EXPECT_THROW(work(true), std::runtime_error);
  EXPECT_EQ((std::vector<std::string>{"returned", "thrown"}), closed);
  g_closed = nullptr;
}

}  // namespace
}  // namespace Utilities
}  // namespace Lumivex

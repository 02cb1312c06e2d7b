/*
 * Runs the built scrambler binary through std::system and checks its output with the engine's own
 * readers: StringUtil::load for scrambled text, Encryptor for a key file and Packer for packages.
 * Each fixture test gets a fresh directory from mkdtemp in SetUp, which TearDown removes. run()
 * sends the tool's stderr and stdout to files in that directory so tests can read them afterwards.
 * One separate test drives PackageWriter directly.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "Encryptor.h"
#include "Packer.h"
#include "StringUtil.h"
#include "package_writer.h"

namespace {

using Lumivex::Utilities::Encryptor;
using Lumivex::Utilities::Packer;

class ScramblerToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "scrambler-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, so the string's own buffer is passed and then kept as
    // the path.
    ASSERT_NE(nullptr, mkdtemp(&pattern[0]));
    dir = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::string file(const std::string& name) const { return (dir / name).string(); }

  static void write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Runs the tool with `arguments`; its exit status.
  int run(const std::string& arguments) const {
    const std::string command = std::string(SCRAMBLER_PATH) + " " + arguments + " 2>" +
                                file("stderr") + " >" + file("stdout");
    const int status = std::system(command.c_str());
    // A status that is not a normal exit, such as death by a signal, maps to -1, which matches no
    // expected code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::filesystem::path dir;
};

TEST_F(ScramblerToolTest, ScrambledFilesLoadInTheEngine) {
  // The input has a byte-order mark, an empty line and trailing spaces, yet the test expects load
  // with true to yield only "hello" and "world".
  write(file("corpus.txt"), "\xEF\xBB\xBFhello\n\nworld  \n");
  ASSERT_EQ(0, run("encrypt " + file("corpus.txt") + " " + file("corpus.txt.enc")));
  std::vector<std::string> lines;
  ASSERT_TRUE(Lumivex::Utilities::StringUtil::load(file("corpus.txt.enc"), lines, true));
  EXPECT_EQ((std::vector<std::string>{"hello", "world"}), lines);

  ASSERT_EQ(0, run("decrypt " + file("corpus.txt.enc") + " " + file("back.txt")));
  EXPECT_EQ(read(file("corpus.txt")), read(file("back.txt")));
}

TEST_F(ScramblerToolTest, KeyFileReplacesTheBuiltInKey) {
  write(file("key"), "another key\n");
  write(file("plain"), "secret text");
  ASSERT_EQ(0, run("--key-file " + file("key") + " encrypt " + file("plain") + " " + file("enc")));
  EXPECT_EQ(Encryptor(std::string("another key")).encrypt(std::string("secret text")),
            read(file("enc")));
  EXPECT_EQ(std::string::npos, read(file("stdout")).find("another key"));
  EXPECT_EQ(std::string::npos, read(file("stderr")).find("another key"));
}

TEST_F(ScramblerToolTest, PackagesLoadInThePacker) {
  write(file("a.txt"), "first");
  // Holds 0x00 and 0xFE but no 0xFF, so it passes the tool's byte check.
  write(file("b.bin"), std::string("\x00\x01\xFE", 3));
  ASSERT_EQ(0, run("pack " + file("pkg") + " " + file("a.txt") + " renamed=" + file("b.bin")));
  Packer packer;
  ASSERT_TRUE(packer.load(file("pkg")));
  auto all = packer.all();
  ASSERT_EQ(2u, all.size());
  EXPECT_EQ("first", std::string(all["a.txt"].buffer.get(), all["a.txt"].size));
  EXPECT_EQ(std::string("\x00\x01\xFE", 3),
            std::string(all["renamed"].buffer.get(), all["renamed"].size));

  ASSERT_EQ(0, run("list " + file("pkg")));
  // Sizes are the plain content lengths: "first" is 5 bytes and the binary entry 3.
  EXPECT_EQ("a.txt\t5\nrenamed\t3\n", read(file("stdout")));
}

TEST_F(ScramblerToolTest, RefusesBytesThatCannotComeBack) {
  write(file("binary"), std::string("ok\xFF", 3));
  EXPECT_EQ(1, run("encrypt " + file("binary") + " " + file("binary.enc")));
  // Each run truncates the stderr file, so the 0xFF message checked next comes from this pack run.
  EXPECT_EQ(1, run("pack " + file("pkg") + " " + file("binary")));
  EXPECT_NE(std::string::npos, read(file("stderr")).find("0xFF"));
  write(file("text"), "ok");
  // The byte check applies to the NAME= part too, even when the file itself is acceptable.
  EXPECT_EQ(1, run("pack " + file("pkg") + " \xFF=" + file("text")));
}

// Status 2 is expected for usage errors, including pack with no inputs and an unreadable key file;
// status 1 for a missing input or an output in a nonexistent directory.
TEST_F(ScramblerToolTest, FailuresAndUsage) {
  struct {
    std::string arguments;
    int status;
  } const cases[] = {
      {"", 2},
      {"encrypt only-one", 2},
      {"unknown a b", 2},
      {"pack " + file("pkg"), 2},
      {"encrypt " + file("missing") + " " + file("out"), 1},
      {"decrypt " + file("missing") + " " + file("out"), 1},
      {"pack " + file("pkg") + " " + file("missing"), 1},
      {"pack " + file("no/dir/pkg") + " " + file("missing"), 1},
      {"list " + file("missing"), 1},
      {"--key-file " + file("missing") + " encrypt a b", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(c.status, run(c.arguments));
  }
}

TEST(PackageWriterTest, RejectsNamesThePackerCannotHold) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("writer-" + std::to_string(getpid()))).string();
  scrambler::PackageWriter writer(path, Encryptor());
  EXPECT_FALSE(writer.add("", "x"));
  EXPECT_FALSE(writer.add(std::string("a\0b", 3), "x"));
  EXPECT_TRUE(writer.add("ok", ""));
  EXPECT_TRUE(writer.close());
  Packer packer;
  EXPECT_TRUE(packer.load(path));
  // add() returns false before writing anything for a refused name, so only the "ok" entry is
  // stored.
  EXPECT_EQ(1u, packer.all().size());
  std::filesystem::remove(path);
}

}  // namespace

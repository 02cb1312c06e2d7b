/*
 * Checks that TrainDataLoader::load reads a tab-separated file either into rows of all fields or
 * into (key, text) pairs, appending to what the output already holds. A missing file returns false
 * and leaves the output unchanged, while an empty file returns true and adds nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "TrainDataLoader.h"
#include "test_support.h"

namespace Lumivex {
namespace {

using lumivex_test::TempDir;
using lumivex_test::writeFile;

TEST(TrainDataLoaderTest, RowsKeepEveryFieldAndEmptyLines) {
  TempDir dir;
  writeFile(dir.file("train"),
            "\xEF\xBB\xBF" "A\thello\n"
            "\n"
            "B\t\tx\n"
            "\xEF\xBB\xBF" "C\tbom on a later line\t\n"
            "D\tlast line without line feed\r");
  // Starting with one row shows that load appends rather than replaces.
  std::vector<std::vector<std::string>> rows{{"kept"}};
  ASSERT_TRUE(TrainDataLoader::load(dir.file("train"), rows));
  // The leading mark is dropped on each line, empty lines and empty inner fields stay, a trailing
  // empty field is dropped, and a final \r with no line feed after it stays in the field.
  const std::vector<std::vector<std::string>> expected{
      {"kept"},
      {"A", "hello"},
      {},
      {"B", "", "x"},
      {"C", "bom on a later line"},
      {"D", "last line without line feed\r"},
  };
  EXPECT_EQ(rows, expected);
}

TEST(TrainDataLoaderTest, PairsTrimTheTextAndSkipLinesWithoutOne) {
  TempDir dir;
  writeFile(dir.file("train"),
            "greeting \tgood morning \r\n"
            "no tab here\n"
            "\n"
            "empty\t\n"
            "q\twhat?\textra field\n");
  std::vector<std::pair<std::string, std::string>> pairs;
  ASSERT_TRUE(TrainDataLoader::load(dir.file("train"), pairs));
  // The key keeps its trailing space while the text loses its space and \r. Lines with no tab or
  // an empty text are skipped, and fields after the second are ignored.
  const std::vector<std::pair<std::string, std::string>> expected{
      {"greeting ", "good morning"},
      {"q", "what?"},
  };
  EXPECT_EQ(pairs, expected);
}

TEST(TrainDataLoaderTest, MissingAndEmptyFiles) {
  TempDir dir;
  std::vector<std::vector<std::string>> rows{{"x"}};
  std::vector<std::pair<std::string, std::string>> pairs;
  EXPECT_FALSE(TrainDataLoader::load(dir.file("absent"), rows));
  EXPECT_FALSE(TrainDataLoader::load(dir.file("absent"), pairs));
  EXPECT_EQ(rows.size(), 1u);
  writeFile(dir.file("empty"), "");
  EXPECT_TRUE(TrainDataLoader::load(dir.file("empty"), rows));
  EXPECT_TRUE(TrainDataLoader::load(dir.file("empty"), pairs));
  EXPECT_EQ(rows.size(), 1u);
  EXPECT_TRUE(pairs.empty());
}

}  // namespace
}  // namespace Lumivex

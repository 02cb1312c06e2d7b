/*
 * Exercises `VerbsConjReader`, which loads a text table where each line of seven
 * whitespace-separated words is one verb, with its basic form in column 0. `getForm` maps a word
 * to another form of its verb, chosen by form name or number. `getBasicForm` maps a word to column
 * 0. Lines of any other length are skipped without using up a verb number, and unknown words come
 * back unchanged from `getForm` and empty from `getBasicForm`.
 */
#include "DataReaders/VerbsConjReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

using qzu::vrmal::oxa::VerbForm;
using qzu::vrmal::oxa::VerbsConjReader;

namespace {

class VerbsConjReaderTest : public ::testing::Test {
 protected:
  std::string write_table(const std::string& content) {
    // The file is named after the running test so tests never share a table; `TearDown` deletes
    // it.
    path_ = ::testing::TempDir() + "verbs_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
    // The temporary stream is flushed and closed at the end of the statement, so the table is
    // complete before the reader opens it.
    std::ofstream(path_) << content;
    return path_;
  }
  void TearDown() override {
    if (!path_.empty()) std::remove(path_.c_str());
  }
  std::string path_;
};

TEST_F(VerbsConjReaderTest, FormsAndBasicForms) {
  // Tab separators and a "\r\n" line end must still yield seven words for the "be" line.
  VerbsConjReader reader(write_table(
      "go go go goes go go go\n"
      "one two three four five six\n"          // 6 words: ignored, takes no number
      "a b c d e f g h\n"                       // 8 words: ignored
      "\n"
      "be\tam are is are are are\r\n"
      "say say say says say say say\n"));
  struct Case {
    const char* word;
    const char* form_name;
    const char* expected;
  };
  const Case by_name[] = {
      {"is", "FPSingular", "am"}, {"goes", "TPPlural", "go"}, {"am", "TPSingular", "is"},
      {"says", "FPSingular", "say"}, {"is", "Past", "is"}, {"unknown", "TPSingular", "unknown"},
  };
  for (const auto& c : by_name) {
    EXPECT_EQ(c.expected, reader.getForm(c.word, std::string(c.form_name)))
        << c.word << " " << c.form_name;
  }
  EXPECT_EQ("goes", reader.getForm("go", static_cast<VerbForm>(3)));
  EXPECT_EQ("are", reader.getForm("be", qzu::vrmal::oxa::SPPlural));
  EXPECT_EQ("xyz", reader.getForm("xyz", qzu::vrmal::oxa::FPSingular));

  EXPECT_EQ("be", reader.getBasicForm("is"));
  EXPECT_EQ("go", reader.getBasicForm("goes"));
  EXPECT_EQ("say", reader.getBasicForm("says"));  // numbering not shifted by ignored lines
  // "four" is only on a skipped six-word line, so it belongs to no verb.
  EXPECT_EQ("", reader.getBasicForm("four"));
  EXPECT_EQ("", reader.getBasicForm("nothing"));
}

TEST_F(VerbsConjReaderTest, FirstEntryOwnsAWordInItsColumn) {
  VerbsConjReader reader(write_table(
      "lie lie lie lies lie lie lie\n"
      "lie lay lay lays lay lay lay\n"));
  // Column 0 of both verbs is "lie"; the first verb keeps it, so the second verb's words find no
  // basic form.
  EXPECT_EQ("", reader.getBasicForm("lays"));  // column 0 gave "lie" to the first verb
  EXPECT_EQ("lies", reader.getForm("lie", static_cast<VerbForm>(3)));
  EXPECT_EQ("lay", reader.getForm("lays", qzu::vrmal::oxa::FPSingular));
}

TEST_F(VerbsConjReaderTest, LastColumnDecidesForms) {
  // "walk" is the basic form of the first verb and the third person of the second.
  VerbsConjReader reader(write_table(
      "walk w1 w2 walks w4 w5 w6\n"
      "run r1 r2 walk r4 r5 r6\n"));
  // "walk" is column 0 of the first verb and column 3 of the second. `getForm` resolves it to the
  // second verb, while `getBasicForm` still returns the first verb's basic form.
  EXPECT_EQ("r1", reader.getForm("walk", qzu::vrmal::oxa::FPSingular));
  EXPECT_EQ("walk", reader.getBasicForm("walk"));
}

TEST_F(VerbsConjReaderTest, MissingFileGivesEmptyReaderAndOneLine) {
  const std::string path = ::testing::TempDir() + "no_such_verbs_file.txt";
  ::testing::internal::CaptureStderr();
  VerbsConjReader reader(path);
  // A missing file is reported with exactly one line on stderr, and the reader stays empty instead
  // of throwing.
  EXPECT_EQ("Couldn't open file " + path + "\n", ::testing::internal::GetCapturedStderr());
  EXPECT_EQ("", reader.getBasicForm("go"));
  EXPECT_EQ("go", reader.getForm("go", std::string("TPSingular")));
}

}  // namespace

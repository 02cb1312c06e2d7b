/*
 * Tests the C interface declared in OXA/oxa.h against the text_to_json_testing helpers, which
 * count instances, record init texts and recognize calls, and set the result of init and the
 * answer or failure of recognition. The fixture clears those records before each test and, after
 * it, releases any instance the test left installed. Every string the interface hands out belongs
 * to the caller and is freed through OXA_free_string, which the CString type does on scope exit.
 */
#include "OXA/oxa.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "text_to_json_testing.h"

namespace {

// Each returned string is freed with the interface's own function, never with free or delete.
struct CStringDeleter {
  void operator()(char* s) const { OXA_free_string(s); }
};
typedef std::unique_ptr<char, CStringDeleter> CString;

class OxaTest : public ::testing::Test {
 protected:
  void SetUp() override { text_to_json_testing::Reset(); }
  // Releasing first and only then resetting leaves the helpers clean for the next test even when a
  // test ends with an instance installed.
  void TearDown() override {
    OXA_release();
    text_to_json_testing::Reset();
  }
};

TEST_F(OxaTest, InitReportsSuccessAsNullAndErrorsAsNewText) {
  // Success is a null pointer; an error would come back as a newly allocated text.
  EXPECT_EQ(nullptr, OXA_init("rules.pb"));
  EXPECT_EQ(1, text_to_json_testing::LiveInstances());

  text_to_json_testing::SetInitResult("can't open file: rules.pb");
  // Init_debug returns the error text as a new string the caller must free, here through CString.
  CString error(OXA_init_debug("rules.pb"));
  ASSERT_NE(nullptr, error);
  EXPECT_STREQ("can't open file: rules.pb", error.get());
  // The first instance was deleted before the second was made; the failed one stays installed.
  EXPECT_EQ(1, text_to_json_testing::LiveInstances());
  EXPECT_EQ(1, text_to_json_testing::PeakLiveInstances());
  EXPECT_EQ(2, text_to_json_testing::ConstructedInstances());
  EXPECT_EQ((std::vector<std::string>{"rules.pb", "rules.pb"}), text_to_json_testing::InitTexts());

  OXA_release();
  EXPECT_EQ(0, text_to_json_testing::LiveInstances());
  // Releasing with nothing installed does nothing.
  OXA_release();  // harmless when nothing is installed
  EXPECT_EQ(0, text_to_json_testing::LiveInstances());
}

TEST_F(OxaTest, RecognizePassesBothTextsAndHandsOutACopy) {
  ASSERT_EQ(nullptr, OXA_init("x"));
  text_to_json_testing::SetAnswer("{\"a\":\"1\"}");
  // Both texts reach the recognizer unchanged and in the order given.
  CString answer(OXA_recognize_from_text("first text", "second"));
  EXPECT_STREQ("{\"a\":\"1\"}", answer.get());
  auto calls = text_to_json_testing::RecognizeCalls();
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ("first text", calls[0].first);
  EXPECT_EQ("second", calls[0].second);

  // The copy ends at the first NUL byte of the answer.
  text_to_json_testing::SetAnswer(std::string("ab\0cd", 5));
  // The answer "ab\0cd" is copied as a C string, so the caller gets the three bytes "ab\0".
  CString cut(OXA_recognize_from_text("t", ""));
  EXPECT_STREQ("ab", cut.get());

  text_to_json_testing::SetRecognizeFailure("broken");
  // A failure inside recognition leaves the C function as a std::runtime_error rather than an
  // error text.
  EXPECT_THROW(OXA_recognize_from_text("t", ""), std::runtime_error);
}

TEST_F(OxaTest, FeaturedocIsAFreshFixedTextEachCall) {
  // The answer does not depend on any installed instance: none is installed in this test.
  CString first(OXA_recognize_from_featuredoc());
  CString second(OXA_recognize_from_featuredoc());
  EXPECT_STREQ("{ \"error\": \"not implemented\"}", first.get());
  EXPECT_EQ(29u, std::strlen(first.get()));
  // The pointers differ, so each call allocates a new copy, and each must be freed on its own.
  EXPECT_NE(first.get(), second.get());
  EXPECT_STREQ(first.get(), second.get());
  // Freeing a null pointer is allowed and does nothing.
  OXA_free_string(nullptr);
}

}  // namespace

#include "preference.h"

#include <gtest/gtest.h>

#include "preference_testing.h"

namespace {

TEST(PreferenceTest, KeepsLatestValueAndEveryWrite) {
  preference_testing::Clear();
  EXPECT_EQ(PREFERENCE_ERROR_NONE, preference_set_string("A", "1"));
  EXPECT_EQ(PREFERENCE_ERROR_NONE, preference_set_string("B", "2"));
  EXPECT_EQ(PREFERENCE_ERROR_NONE, preference_set_string("A", "3"));
  EXPECT_EQ(PREFERENCE_ERROR_INVALID_PARAMETER, preference_set_string(nullptr, "x"));
  auto values = preference_testing::Values();
  EXPECT_EQ("3", values["A"]);
  EXPECT_EQ("2", values["B"]);
  // Three entries from four calls: the refused null-key write is not logged, and entry 2 is the
  // second write to A.
  ASSERT_EQ(3u, preference_testing::Writes().size());
  EXPECT_EQ("A", preference_testing::Writes()[2].first);
}

}  // namespace

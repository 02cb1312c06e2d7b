// Phrase dictionaries for feature extraction: text, scrambled, binary and
// in-memory loads, and the four scans.
#include <fstream>

#include <gtest/gtest.h>

#include "Encryptor.h"
#include "Lumivex/DictionaryFeature.h"
#include "classification_test_support.h"
#include "test_support.h"

namespace lumivex_test {
namespace {

using Lumivex::DictionaryFeature;
using Pairs = std::vector<std::pair<std::string, std::string>>;
using Spans = std::vector<std::pair<int, int>>;
using Texts = std::vector<std::string>;

// The outputs start as sentinels, so a call that writes nothing can be told apart from one that
// writes them.
TEST(DictionaryFeatureTest, WordEdgesLongestKeysAndSpans) {
  DictionaryFeature dictionary(Pairs{{"/good/", "POS"}, {"good", "PLAIN"}, {"new", "CITY"},
                                     {"new york", "CITY"}, {"newyork", "JOINED"}});
  std::string key = "k", matched = "m", value = "v";
  // The match starts at the "g" of "so good.", byte 3, and the "." after it still counts as an
  // edge for "/good/".
  EXPECT_EQ(3, dictionary.findFirstMatch("so good.", key, matched, value, false, false));
  EXPECT_EQ("/good/", key);  // both keys hold: the longer as written wins
  // matched holds the text as found in the input, without the slashes of the key.
  EXPECT_EQ("good", matched);
  EXPECT_EQ("POS", value);

  Texts features;
  // features is never cleared between the two calls, so the expected list holds what both calls
  // appended.
  dictionary.getFeature("so good.", features, false, false);
  dictionary.getFeature("so good.", features, true, false);
  EXPECT_EQ((Texts{"/good/", "POS", "POS"}), features);

  // Inside a word only the plain key holds.
  EXPECT_EQ(0, dictionary.findFirstMatch("goodness", key, matched, value, false, false));
  // In "goodness" the right edge fails for "/good/", so the plain key is reported at offset 0.
  EXPECT_EQ("good", key);

  Spans spans;
  Pairs pairs = {{"earlier", "entry"}};
  // "new" and "new york" both start at 0, and only the longer gives a span: {0, 8} covers its
  // eight bytes. pairs is appended to, so the entry put there earlier stays at index 0 and the
  // match lands at index 1.
  EXPECT_EQ(2, dictionary.findAllMatch("new york city", spans, pairs, false, false));
  EXPECT_EQ((Spans{{0, 8}}), spans);
  EXPECT_EQ("new york", pairs[1].first);

  // A blank the key lacks is passed over with space skipping.
  spans.clear();
  pairs.clear();
  DictionaryFeature joined(Pairs{{"newyork", "JOINED"}});
  // The fourth argument turns on space skipping: "newyork" matches across the blank, and the span
  // still ends at byte 8 of the text.
  EXPECT_EQ(1, joined.findAllMatch("new york", spans, pairs, true, false));
  EXPECT_EQ((Spans{{0, 8}}), spans);
}

TEST(DictionaryFeatureTest, FirstAndLastHitsAndMisses) {
  DictionaryFeature dictionary(Pairs{{"/hi/", "GREETING"}});
  std::string key = "k", matched = "m", value = "v";
  EXPECT_EQ(0, dictionary.findFirstMatch("hi there, hi", key, matched, value, false, false));
  // Both "hi" are whole words, and the last one starts at byte 10 of "hi there, hi".
  EXPECT_EQ(10, dictionary.findLastMatch("hi there, hi", key, matched, value, false, false));
  EXPECT_EQ("hi", matched);
  // The sentinels are reset so the misses below can show that nothing is written back.
  key = "k", matched = "m", value = "v";
  // "hi" inside "chip" has a letter on each side, so the marked key misses.
  EXPECT_EQ(-1, dictionary.findFirstMatch("chip", key, matched, value, false, false));
  EXPECT_EQ(-1, dictionary.findLastMatch("", key, matched, value, false, false));
  EXPECT_EQ("k", key);
  EXPECT_EQ("m", matched);
  EXPECT_EQ("v", value);
  // Ignoring the left marker lets "/hi/" match at the end of "chi".
  EXPECT_EQ(1, dictionary.findFirstMatch("chi", key, matched, value, false, true));
}

TEST(DictionaryFeatureTest, TextScrambledAndBinaryLoadsAgree) {
  TempDir dir;
  const std::string text =
      "POS\t/good/\nNEG\t/bad/\nbroken line\nA\tB\tC\nNEG\t/good/\n";  // last value wins
  // Lines are value, tab, key. "broken line" has no tab and "A\tB\tC" has three fields, and the
  // expected features show that neither adds an entry.
  writeFile(dir.file("dict.txt"), text);
  // Loading the copy scrambled by the Encryptor exercises the unscrambling path of the text
  // loader.
  ASSERT_TRUE(Lumivex::Utilities::Encryptor().encrypt(dir.file("dict.txt"), dir.file("dict.txt.enc")));
  DictionaryFeature plain(dir.file("dict.txt"), false);
  DictionaryFeature scrambled(dir.file("dict.txt.enc"), false);
  {
    std::ofstream out(dir.file("dict.bin"), std::ios::binary);
    // save runs in its own scope, so the stream is closed before the binary file is opened for
    // reading.
    plain.save(out);
  }
  // The second constructor argument selects a binary image over a text file.
  DictionaryFeature binary(dir.file("dict.bin"), true);
  // An empty in-memory dictionary is filled by load from a stream, which is the fourth way to
  // reach the same content.
  DictionaryFeature streamed(Pairs{});
  {
    std::ifstream in(dir.file("dict.bin"), std::ios::binary);
    streamed.load(in);
  }
  for (const DictionaryFeature* d : {&plain, &scrambled, &binary, &streamed}) {
    Texts features;
    // Getting "NEG" twice shows that the later "/good/" line replaced POS in every load path.
    d->getFeature("good and bad", features, true, false);
    EXPECT_EQ((Texts{"NEG", "NEG"}), features);
  }
}

TEST(DictionaryFeatureTest, BadInputLeavesAnEmptyDictionary) {
  TempDir dir;
  LogCapture log;
  writeFile(dir.file("bad.bin"), "not a trie image at all");
  // A file that is not a trie image and a path with no file both leave a dictionary that matches
  // nothing.
  DictionaryFeature badImage(dir.file("bad.bin"), true);
  DictionaryFeature missing(dir.file("absent.txt"), false);
  EXPECT_TRUE(dlog_testing::Contains("Load failed : " + dir.file("absent.txt")));
  // Entries the trie could not hold are refused, the rest stays usable.
  DictionaryFeature markers(Pairs{{"/~/", "ONLY_MARKS"}, {"word", ""}, {"/ok/", "OK"}});
  EXPECT_TRUE(dlog_testing::Contains("Dictionary entry refused"));
  for (const DictionaryFeature* d : {&badImage, &missing}) {
    Texts features;
    Spans spans;
    Pairs pairs;
    d->getFeature("ok word", features, false, false);
    EXPECT_TRUE(features.empty());
    EXPECT_EQ(0, d->findAllMatch("ok word", spans, pairs, false, false));
  }
  Texts features;
  markers.getFeature("ok word", features, true, false);
  EXPECT_EQ((Texts{"OK"}), features);
  // The pool returns no dictionary for a path where no file exists.
  EXPECT_EQ(nullptr, Lumivex::DictionaryFeaturePool::load(dir.file("any")));
}

}  // namespace
}  // namespace lumivex_test

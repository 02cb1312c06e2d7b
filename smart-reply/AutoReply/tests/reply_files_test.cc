/*
 * Checks how the reply data files are read. ReplyCorpusRepository maps a key to default, normal
 * and high lists from tab-separated lines, plain or scrambled by Encryptor when the name ends in
 * ".enc". ReplyScenario turns one scenario line into replies through such a corpus, and
 * ReplyScenarioRepository reads a scenario file into one list per kind. The helpers flatten
 * results into strings so each case is one comparison.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Encryptor.h"
#include "Lumivex/ReplyCorpusRepository.h"
#include "Lumivex/ReplyScenario.h"
#include "Lumivex/ReplyScenarioRepository.h"
#include "TempDir.h"
#include "dlog_testing.h"

namespace Lumivex {
namespace {

using krestal_fixtures::TempDir;

// Gives a file body that the loaders must unscramble; it is only checked by reading it back.
std::string scrambled(const std::string& plain) {
  return Utilities::Encryptor().encrypt(plain);
}

// The list of `key` for `kind`, or "<none>" when getCorpus refuses (the output then keeps its
// sentinel content, which is checked too).
std::string lookup(const ReplyCorpusRepository& corpus, const std::string& key, int kind) {
  std::vector<std::string> out{"sentinel"};
  if (!corpus.getCorpus(key, out, kind)) {
    return out == std::vector<std::string>{"sentinel"} ? "<none>" : "<changed>";
  }
  std::string joined = "[";
  // Empty elements show as adjacent bars, as in "[a||b]", and an empty list shows as "[]".
  for (size_t i = 0; i < out.size(); ++i) joined += (i ? "|" : "") + out[i];
  return joined + "]";
}

TEST(ReplyCorpusTest, LinesKindsAndLists) {
  TempDir dir;
  const std::string path = dir.write_file(
      "corpus.txt",
      "\xEF\xBB\xBF"  // a byte-order mark on the first line only
      "TWO\tYes/Sure\n"
      "EMPTY0\t\tOnly normal\n"
      "ALL\tzero\tone\ttwo\textra ignored\n"
      "PERCENT\tfine/at %s\n"
      "SLASHES\ta//b/\n"
      "DUP\tfirst\t\tfirst high\n"
      "DUP\tsecond\tsecond normal\tsecond high\n"
      "lonely\n"
      "TRAIL\tx\t\t   \r\n");
  ReplyCorpusRepository corpus(path);
  struct Case {
    const char* key;
    int kind;
    const char* expected;
  };
  const Case cases[] = {
      {"TWO", 0, "[Yes|Sure]"},         {"TWO", 1, "<none>"},
      {"TWO", 2, "<none>"},             {"EMPTY0", 0, "[]"},
      {"EMPTY0", 1, "[Only normal]"},   {"ALL", 0, "[zero]"},
      {"ALL", 1, "[one]"},              {"ALL", 2, "[two]"},
      {"ALL", 7, "[two]"},  // any other kind reads the HIGH lists
      {"PERCENT", 0, "<none>"},         {"SLASHES", 0, "[a||b]"},
      {"DUP", 0, "[first]"},            {"DUP", 1, "[second normal]"},
      {"DUP", 2, "[first high]"},       {"lonely", 0, "<none>"},
      {"TRAIL", 0, "[x]"},              {"TRAIL", 1, "<none>"},
      {"Two", 0, "<none>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, lookup(corpus, c.key, c.kind)) << c.key << " kind " << c.kind;
  }
}

TEST(ReplyCorpusTest, ScrambledByNameAndMissingFiles) {
  TempDir dir;
  const std::string body = "HELLO\tHi!/Hello!\n\n\nBYE\tBye\n";
  // The ".enc" suffix alone makes the loader unscramble the file; the blank lines add no key.
  ReplyCorpusRepository fromEnc(dir.write_file("c.txt.enc", scrambled(body)));
  EXPECT_EQ("[Hi!|Hello!]", lookup(fromEnc, "HELLO", 0));
  EXPECT_EQ("[Bye]", lookup(fromEnc, "BYE", 0));
  // The same name without the suffix is read as plain text.
  ReplyCorpusRepository plain(dir.write_file("c.txt", body));
  EXPECT_EQ("[Bye]", lookup(plain, "BYE", 0));

  dlog_testing::Clear();
  // An unreadable file leaves the repository empty and logs its path.
  ReplyCorpusRepository missing(dir.file("absent.txt.enc"));
  EXPECT_EQ("<none>", lookup(missing, "HELLO", 0));
  EXPECT_TRUE(dlog_testing::Contains("Load failed : " + dir.file("absent.txt.enc")));

  // Only a lowercase ".enc" at the very end, after at least one other character, counts.
  const std::pair<const char*, bool> names[] = {{"a.enc", true},  {".enc", false},
                                                {"a.ENC", false}, {"a.enc.txt", false},
                                                {"enc", false},   {"x/y.txt.enc", true}};
  for (const auto& n : names) EXPECT_EQ(n.second, isEncrypted(n.first)) << n.first;
}

std::string texts(const std::vector<Reply>& replies) {
  std::string joined;
  for (const auto& r : replies) joined += (joined.empty() ? "" : "|") + r.getText();
  return joined;
}

TEST(ReplyScenarioTest, LinesAndReplies) {
  ReplyCorpusRepository corpus;
  corpus.addLine("K1\tone a/one b\tnormal one");
  corpus.addLine("K2\ttwo");
  corpus.addLine("K3\tthree");
  corpus.addLine("PCT\t50%");
  struct Case {
    const char* name;
    std::string line;
    int kind;
    const char* pattern;
    std::set<ContextType> contexts;
    const char* replies;
  };
  // Six tabs; placed between "name\temotion\t" and "\tkey", they leave seven empty context fields,
  // so such lines have ten fields.
  const std::string empty7 = "\t\t\t\t\t\t";
  // Fields are the name pattern, the emotion pattern, seven contexts and up to three corpus keys.
  // Empty contexts are skipped, repeats are merged and unknown spellings are kept as
  // CONTEXT_UNKNOWN. Each key adds only the first entry of its list for the kind. Missing keys,
  // keys without that kind's list and lists holding '%' add nothing, and fewer than ten fields
  // leave the scenario empty.
  const Case cases[] = {
      {"ten fields", "R_Hello\t\t" + empty7 + "\tK1", 0, "R_Hello", {}, "one a"},
      {"twelve fields", "R_X\tjoy\tmorning\t\tweekend\t\t\t\tmorning\tK1\tK2\tK3", 0, "R_X",
       {MORNING, WEEKEND}, "one a|two|three"},
      {"kind one", "R_X\t\t" + empty7 + "\tK1\tK2", 1, "R_X", {}, "normal one"},
      {"missing and percent keys", "R_X\t\t" + empty7 + "\tNOPE\tPCT\tK3", 0, "R_X", {}, "three"},
      {"misspelt context", "R_X\t\tMorning" + empty7 + "\tK1", 0, "R_X",
       {CONTEXT_UNKNOWN}, "one a"},
      {"nine fields", "R_X\t\t" + empty7, 0, "", {}, ""},
      {"fields after the twelfth", "R_X\t\t" + empty7 + "\tK1\tK2\tK3\tK1", 0, "R_X", {},
       "one a|two|three"},
  };
  for (const auto& c : cases) {
    ReplyScenario scenario(c.line, corpus, c.kind);
    EXPECT_EQ(c.pattern, scenario.namePattern) << c.name;
    EXPECT_EQ(c.contexts, scenario.contexts) << c.name;
    EXPECT_EQ(c.replies, texts(scenario.toReply())) << c.name;
  }
  EXPECT_EQ("joy", ReplyScenario("R\tjoy\t" + empty7 + "\tK1", corpus, 0).emotionPattern);

  // The text constructors make one reply per argument, with zeroed reserved fields and no
  // alternatives.
  ReplyScenario two("first", "second");
  std::vector<Reply> replies = two.toReply();
  ASSERT_EQ(2u, replies.size());
  EXPECT_EQ("first", replies[0].getText());
  EXPECT_EQ(0, replies[0].reserved1);
  EXPECT_EQ(0, replies[0].reserved2);
  EXPECT_TRUE(replies[0].alternatives.empty());
  EXPECT_EQ("a|b|c", texts(ReplyScenario("a", "b", "c").toReply()));
  EXPECT_EQ("", texts(ReplyScenario().toReply()));
}

TEST(ReplyScenarioRepositoryTest, EveryLineGivesOneScenarioPerKind) {
  TempDir dir;
  const std::string empty7 = "\t\t\t\t\t\t";
  const std::string corpus = dir.write_file("corpus.txt.enc",
                                            scrambled("K\tdefault\tnormal\thigh\n"));
  const std::string scenarios = dir.write_file(
      "scenarios.txt",
      "R_A\t\t" + empty7 + "\tK\n"
      "\n"
      "short line\n"
      "R_B\t\t" + empty7 + "\tK\n");
  ReplyScenarioRepository repository(scenarios, corpus);
  for (int kind : {0, 1, 2}) {
    const auto& list = repository.scenarios(kind);
    // Four lines give three scenarios; the one between R_A and R_B has an empty pattern and no
    // replies.
    ASSERT_EQ(3u, list.size()) << kind;
    EXPECT_EQ("R_A", list[0].namePattern);
    EXPECT_EQ("", list[1].namePattern);
    EXPECT_TRUE(list[1].toReply().empty());
    EXPECT_EQ("R_B", list[2].namePattern);
  }
  EXPECT_EQ("default", texts(repository.scenarios(0)[0].toReply()));
  EXPECT_EQ("normal", texts(repository.scenarios(1)[0].toReply()));
  EXPECT_EQ("high", texts(repository.scenarios(2)[0].toReply()));

  ReplyScenarioRepository missing(dir.file("none"), dir.file("none"));
  EXPECT_TRUE(missing.scenarios(0).empty());
}

}  // namespace
}  // namespace Lumivex

/*
 * Checks how ReplyScenarioRepository picks scenarios for an annotation. selectionKeys builds keys
 * from classifications, and matchesScenarioField compares a scenario's name or emotion pattern
 * with them. A scenario's contexts must be present, the honorific category chooses the corpus
 * list, and findCorpus decides where scenarios without a name pattern go. The fixture writes both
 * files into a temporary directory before each selection.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Lumivex/ReplyScenarioRepository.h"
#include "TempDir.h"

namespace Lumivex {
namespace {

using krestal_fixtures::TempDir;

const std::string kEmpty7 = "\t\t\t\t\t\t";

// A scenario line: name, emotion, up to seven contexts, one corpus key whose text is `text`.
std::string line(const std::string& name, const std::string& emotion,
                 const std::vector<std::string>& contexts, const std::string& key) {
  std::string l = name + "\t" + emotion;
  // Contexts past the seventh are dropped and missing ones are left empty, so every line has ten
  // fields.
  for (size_t i = 0; i < 7; ++i) l += "\t" + (i < contexts.size() ? contexts[i] : "");
  return l + "\t" + key + "\n";
}

class SelectionTest : public ::testing::Test {
 protected:
  // Scenarios over a corpus whose key is the reply text itself (kinds 0, 1 and 2 differ).
  void load(const std::string& scenarioLines) {
    std::string corpus;
    for (const char* key : {"hello", "hello10", "hello_long", "any_rule", "joyful", "no_emo",
                            "morning", "unfiltered", "yes", "bare", "ok"}) {
      // A key's three lists hold the key, key-normal and key-high, so the output shows which list
      // was used.
      corpus += std::string(key) + "\t" + key + "\t" + key + "-normal\t" + key + "-high\n";
    }
    repository_.reset(new ReplyScenarioRepository(dir_.write_file("s.txt", scenarioLines),
                                                  dir_.write_file("c.txt", corpus)));
  }

  // Names each selected scenario by the first entry of list1, or "-" when it is empty; a non-empty
  // `out` shows where findCorpus inserts.
  std::string select(const Annotation& a, const std::set<ContextType>& contexts,
                     std::vector<ReplyScenario> out = {}) {
    repository_->findCorpus(a, contexts, out);
    std::string joined;
    for (const auto& s : out) {
      joined += (joined.empty() ? "" : ",") + (s.list1.empty() ? std::string("-") : s.list1[0]);
    }
    return joined;
  }

  static Annotation replyType(const std::string& cls, const std::string& name = "reply_type_R") {
    Annotation a("message");
    a.addCategory(name, Classification(name, std::map<std::string, double>{{cls, 0.8}}));
    return a;
  }

  TempDir dir_;
  std::unique_ptr<ReplyScenarioRepository> repository_;
};

TEST_F(SelectionTest, KeysFromReplyTypeClassifications) {
  struct Case {
    const char* name;
    const char* cls;
    std::vector<std::string> keys;
  };
  // A key is the category name without its first eleven characters, then "_" and the class. "TRUE"
  // leaves off the suffix, "FALSE" gives no key, and a classification with no scores uses "none".
  const Case cases[] = {
      {"reply_type_R", "GreetingHello", {"R_GreetingHello"}},
      {"reply_type_R", "TRUE", {"R"}},
      {"reply_type_R", "FALSE", {}},
      {"reply_type_intention_thanks", "none", {"intention_thanks_none"}},
      {"xreply_type_R", "Hi", {"_R_Hi"}},  // the first eleven characters are cut, whatever they are
      {"reply_type", "Hi", {}},                // too short to cut: no key
      {"emotion", "joy", {}},
  };
  for (const auto& c : cases) {
    Annotation a;
    if (std::string(c.cls) == "none") {
      a.addCategory(c.name, Classification(c.name, std::map<std::string, double>{}));
    } else {
      a.addCategory(c.name, c.cls);
    }
    EXPECT_EQ(c.keys, ReplyScenarioRepository::selectionKeys(a)) << c.name << " " << c.cls;
  }
}

TEST_F(SelectionTest, PatternsEmotionAndContexts) {
  // A field matches when it is empty or a case-sensitive prefix of the value.
  EXPECT_TRUE(ReplyScenarioRepository::matchesScenarioField("R_GreetingHello", ""));
  EXPECT_TRUE(ReplyScenarioRepository::matchesScenarioField("R_GreetingHello", "R_GreetingHello"));
  EXPECT_TRUE(ReplyScenarioRepository::matchesScenarioField("R_GreetingHello", "R_Greeting"));
  EXPECT_FALSE(ReplyScenarioRepository::matchesScenarioField("R_Greeting", "R_GreetingHello"));
  EXPECT_FALSE(ReplyScenarioRepository::matchesScenarioField("r_greetinghello", "R_Greeting"));

  // R_GreetingHelloThere is longer than the key and never matches, and the "Morning" context is
  // unknown and never met. Whether the "joy" and "no" emotion lines are picked depends on whether
  // an emotion is set.
  load(line("R_GreetingHello", "", {}, "hello") +
       line("R_Greeting", "", {}, "hello10") +            // the key's first ten characters
       line("R_GreetingHelloThere", "", {}, "hello_long") +
       line("R_", "", {}, "any_rule") +
       line("", "joy", {}, "joyful") +
       line("", "no", {}, "no_emo") +
       line("R_GreetingHello", "", {"morning"}, "morning") +
       line("R_GreetingHello", "", {"Morning"}, "morning"));
  const Annotation hello = replyType("GreetingHello");
  EXPECT_EQ("hello,hello10,any_rule,no_emo", select(hello, {}));
  // The morning scenario needs MORNING in the set; extra contexts such as WEEKDAY do not exclude
  // it.
  EXPECT_EQ("hello,hello10,any_rule,no_emo,morning", select(hello, {MORNING, WEEKDAY}));

  Annotation joyful = hello;
  joyful.addCategory("emotion", "joy");
  EXPECT_EQ("hello,hello10,any_rule,joyful", select(joyful, {}));

  // Without any key nothing is selected, not even the scenarios with empty patterns.
  EXPECT_EQ("", select(Annotation("no classification"), {MORNING}));
}

TEST_F(SelectionTest, HonorificChoosesTheList) {
  load(line("R_Thanks", "", {}, "hello"));
  Annotation a = replyType("Thanks");
  EXPECT_EQ("hello", select(a, {}));
  // HIGH picks the high list and NORMAL the normal one, and the latest value under the name
  // decides. Any other value, even lowercase "high", falls back to the default list.
  a.addCategory("honorific", "HIGH");
  EXPECT_EQ("hello-high", select(a, {}));
  a.addCategory("honorific", "NORMAL");
  EXPECT_EQ("hello-normal", select(a, {}));
  a.addCategory("honorific", "high");
  EXPECT_EQ("hello", select(a, {}));
}

TEST_F(SelectionTest, ScenariosWithoutPatternsGoInFrontOfEarlierOutput) {
  load(line("", "", {}, "unfiltered") + line("R_Thanks", "", {}, "yes") +
       line("", "", {}, "bare"));
  const Annotation a = replyType("Thanks");
  // Empty on entry: file order.
  EXPECT_EQ("unfiltered,yes,bare", select(a, {}));
  // Not empty on entry: the pattern-less scenarios go in front, in reverse file order.
  EXPECT_EQ("bare,unfiltered,ok,yes", select(a, {}, {ReplyScenario("ok")}));
}

}  // namespace
}  // namespace Lumivex

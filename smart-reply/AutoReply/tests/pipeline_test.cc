/*
 * Tests the reply pipeline from the outside through its observable results: AutoReplyEngine
 * turning scenarios into replies, the order in which it drives its analyzer, generators, ranker
 * and personal corpus applier, how failed inits are logged, the per-language AutoReply registry,
 * and ScheduleObject's defaults. The fake modules share one Journal through a raw pointer and
 * append one line per call, so each test clears it and compares whole call sequences. Log checks
 * read messages captured by dlog_testing, so each check is preceded by Clear(). Engines get their
 * modules with setModules before init, and findReply or notifyReply run afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Lumivex/AutoReply.h"
#include "Lumivex/AutoReplyEngine.h"
#include "Lumivex/PersonalCorpusApplier.h"
#include "Lumivex/ScheduleObject.h"
#include "LumivexLog.h"
#include "dlog_testing.h"

namespace Lumivex {
namespace {

// Reduces replies to their texts so whole lists compare in one EXPECT_EQ and print readably when
// they differ.
std::vector<std::string> texts(const std::vector<Reply>& replies) {
  std::vector<std::string> out;
  for (const auto& r : replies) out.push_back(r.getText());
  return out;
}

// Each case seeds `before` as replies already present and checks the full list after
// convertToReply: only the first text of each of list1, list2 and list3 is taken, in that order;
// exactly "Select" is dropped while "select one" is kept; a repeated text keeps its first
// position; and earlier entries count toward the limit of ten.
TEST(ConvertToReplyTest, FirstTextsFiltersAndLimit) {
  struct Case {
    const char* name;
    std::vector<ReplyScenario> scenarios;
    std::vector<std::string> before;
    std::vector<std::string> expected;
  };
  // Twelve scenarios "text 0" to "text 11"; firstTen holds texts 0 to 9, the expected result of
  // the limit case and the prefilled list of the last case, where nothing more fits.
  std::vector<ReplyScenario> twelve;
  std::vector<std::string> firstTen;
  for (int i = 0; i < 12; ++i) {
    twelve.emplace_back("text " + std::to_string(i));
    if (i < 10) firstTen.push_back("text " + std::to_string(i));
  }
  ReplyScenario lists;
  lists.list1 = {"one", "one b"};
  // Left empty to show that an empty list adds nothing, so "three" follows "one" directly.
  lists.list2 = {};
  lists.list3 = {"three"};
  const Case cases[] = {
      {"lists in order, first text only", {lists, ReplyScenario("x", "y", "z")}, {},
       {"one", "three", "x", "y", "z"}},
      {"Select is dropped, select is kept",
       {ReplyScenario("Select", "Select a time", "select one")}, {}, {"select one"}},
      {"duplicates keep the first position",
       {ReplyScenario("same", "a"), ReplyScenario("same", "b")}, {}, {"same", "a", "b"}},
      {"ten at most", twelve, {}, firstTen},
      {"earlier entries count and suppress", {ReplyScenario("old", "new")}, {"old"},
       {"old", "new"}},
      {"a full list takes nothing", {ReplyScenario("new")}, firstTen, firstTen},
  };
  for (const auto& c : cases) {
    // A fresh engine per case keeps results from carrying over; no modules or init are needed for
    // convertToReply.
    AutoReplyEngine engine;
    // A mutable copy, because the case table is const.
    std::vector<ReplyScenario> scenarios = c.scenarios;
    std::vector<Reply> replies;
    for (const auto& t : c.before) replies.emplace_back(t);
    engine.convertToReply(scenarios, replies);
    EXPECT_EQ(c.expected, texts(replies)) << c.name;
  }
}

// Modules that record what reaches them.
struct Journal {
  // One entry per module call in call order; tests clear it between phases so each comparison
  // covers a single engine call.
  std::vector<std::string> calls;
};

// Analyzer whose init returns the chosen result; analyze records the sender classification it
// finds ("-" when absent) and sets reply_type_R, which the generators read back.
class FakeAnalyzer : public _IMessageAnalyzer {
 public:
  FakeAnalyzer(Journal* j, bool ok) : j_(j), ok_(ok) {}
  bool init() override {
    j_->calls.push_back("init analyzer");
    return ok_;
  }
  void analyze(const std::string& sender, const std::string& message,
               Annotation& a) const override {
    j_->calls.push_back("analyze " + sender + ":" + message + " sender=" +
                        (a.hasClassification("sender")
                             ? a.getClassification("sender").getPredictedClass()
                             : std::string("-")));
    // A generate line ending in "Seen" proves the generator received the annotation after
    // analysis.
    a.addCategory("reply_type_R", "Seen");
  }

 private:
  Journal* j_;
  bool ok_;
};

// Records how many scenarios were already in `out` before it runs, which exposes the order of the
// generators, then appends one scenario per configured text.
class FakeGenerator : public _ICandidateReplyGenerator {
 public:
  FakeGenerator(Journal* j, std::string name, bool ok, std::vector<std::string> replies)
      : j_(j), name_(std::move(name)), ok_(ok), replies_(std::move(replies)) {}
  bool init() override {
    j_->calls.push_back("init " + name_);
    return ok_;
  }
  void generate(const std::string&, const std::string&, const Annotation& a,
                std::vector<ReplyScenario>& out) const override {
    j_->calls.push_back("generate " + name_ + " after " + std::to_string(out.size()) + " " +
                        a.getClassification("reply_type_R").getPredictedClass());
    for (const auto& r : replies_) out.emplace_back(r);
  }
  void update(const std::string& sender, const std::string& message, const Annotation& m,
              const std::string& reply, const Annotation& r) override {
    // Records both annotations' texts and whether the message annotation carries a sender
    // classification, so tests can check what notifyReply passes on.
    j_->calls.push_back("update " + name_ + " " + sender + ":" + message + "->" + reply + " " +
                        m.getText() + "/" + r.getText() +
                        (m.hasClassification("sender") ? " with sender" : ""));
  }

 private:
  Journal* j_;
  std::string name_;
  bool ok_;
  std::vector<std::string> replies_;
};

// Reverses the scenarios, so the final order shows whether ranking ran and what it ran on.
class ReversingRanker : public _IReplyRanker {
 public:
  explicit ReversingRanker(bool ok = true) : ok_(ok) {}
  bool init() override { return ok_; }
  void rank(std::vector<ReplyScenario>& s) const override { std::reverse(s.begin(), s.end()); }

 private:
  bool ok_;
};

TEST(AutoReplyEngineTest, FindReplyRunsEveryModuleInOrder) {
  Journal j;
  AutoReplyEngine engine;
  // g1 is given through setModules and g2 is added later; the expected journal shows g2 runs after
  // g1.
  engine.setModules(std::make_shared<FakeAnalyzer>(&j, true),
                    {std::make_shared<FakeGenerator>(&j, "g1", true, std::vector<std::string>{"a"})},
                    std::make_shared<ReversingRanker>());
  engine.addReplyGenerator(std::make_shared<FakeGenerator>(&j, "g2", true,
                                                           std::vector<std::string>{"b", "a"}));
  EXPECT_TRUE(engine.init());
  EXPECT_TRUE(engine.isInit());
  // The analyzer is initialised first, then the generators in order; the ranker's init leaves no
  // journal entry.
  EXPECT_EQ((std::vector<std::string>{"init analyzer", "init g1", "init g2"}), j.calls);

  j.calls.clear();
  std::vector<Reply> replies{Reply("kept")};
  Annotation out;
  // A category set beforehand; the test expects findReply to discard it, since the annotation is
  // reset before use.
  out.addCategory("stale", "x");
  EXPECT_TRUE(engine.findReply("Ann", "hello", replies, &out));
  // "sender=Ann" shows findReply sets a sender classification before analysis; "after 1" shows g2
  // sees g1's output.
  EXPECT_EQ((std::vector<std::string>{"analyze Ann:hello sender=Ann", "generate g1 after 0 Seen",
                                      "generate g2 after 1 Seen"}),
            j.calls);
  // Ranked (reversed) and deduplicated after the entries already there.
  EXPECT_EQ((std::vector<std::string>{"kept", "a", "b"}), texts(replies));
  EXPECT_EQ("hello", out.getText());
  EXPECT_FALSE(out.hasClassification("stale"));
  EXPECT_TRUE(out.hasClassification("sender"));

  j.calls.clear();
  Annotation replyOut;
  engine.notifyReply("Ann", "hello", "hi back", &replyOut);
  // Message and reply are analysed separately and without a sender classification, then every
  // generator is updated with both annotations; the reply's annotation is returned through
  // replyOut.
  EXPECT_EQ((std::vector<std::string>{"analyze Ann:hello sender=-", "analyze Ann:hi back sender=-",
                                      "update g1 Ann:hello->hi back hello/hi back",
                                      "update g2 Ann:hello->hi back hello/hi back"}),
            j.calls);
  EXPECT_EQ("hi back", replyOut.getText());

  j.calls.clear();
  // The overload taking a Reply, with a null annotation, triggers no module call here.
  engine.notifyReply("Ann", "hello", Reply("hi back"), nullptr);
  EXPECT_TRUE(j.calls.empty());
}

// Each case fails one module's init: init returns false, modules after it are not initialised, and
// a message naming the failed kind is logged.
TEST(AutoReplyEngineTest, InitStopsAtTheFirstFailingModule) {
  struct Case {
    const char* name;
    bool analyzer, g1, ranker;
    std::vector<std::string> calls;
    const char* log;
  };
  const Case cases[] = {
      {"analyzer", false, true, true, {"init analyzer"}, "Failed to init MessageAnalyzer\n"},
      {"generator", true, false, true, {"init analyzer", "init g1"},
       "Failed to init Reply Generator\n"},
      {"ranker", true, true, false, {"init analyzer", "init g1", "init g2"},
       "Failed to init Reply Ranker\n"},
  };
  for (const auto& c : cases) {
    Journal j;
    AutoReplyEngine engine;
    engine.setModules(std::make_shared<FakeAnalyzer>(&j, c.analyzer),
                      {std::make_shared<FakeGenerator>(&j, "g1", c.g1, std::vector<std::string>{}),
                       std::make_shared<FakeGenerator>(&j, "g2", true, std::vector<std::string>{})},
                      std::make_shared<ReversingRanker>(c.ranker));
    // Cleared so Contains sees only the log of this case's init.
    dlog_testing::Clear();
    EXPECT_FALSE(engine.init()) << c.name;
    EXPECT_FALSE(engine.isInit()) << c.name;
    EXPECT_EQ(c.calls, j.calls) << c.name;
    EXPECT_TRUE(dlog_testing::Contains(c.log)) << c.name;
  }
}

// A personal corpus applier that records its calls and marks the texts it rewrites.
class RecordingApplier : public PersonalCorpusApplier {
 public:
  // The base receives paths that do not exist; init is overridden, so its result is the chosen
  // `ok`.
  RecordingApplier(Journal* j, bool ok)
      : PersonalCorpusApplier("/nonexistent", "1.0", "/nonexistent/db"), j_(j), ok_(ok) {}
  bool init() override {
    j_->calls.push_back("init applier");
    return ok_;
  }
  void apply(const std::string& sender, const std::string& message, Annotation& a,
             std::vector<ReplyScenario>& scenarios) const override {
    j_->calls.push_back("apply " + sender + ":" + message + " to " +
                        std::to_string(scenarios.size()));
    // Marks the first text of list1 of each scenario, so the final order shows whether rewriting
    // happened before or after ranking.
    for (auto& s : scenarios) s.list1[0] += " (p)";
    a.addCategory("applied", "yes");
  }
  void update(const std::string& sender, const std::string& message, const Annotation& m,
              const std::string& reply, const Annotation& r) override {
    j_->calls.push_back("update applier " + sender + ":" + message + "->" + reply + " " +
                        m.getText() + "/" + r.getText());
  }

 private:
  Journal* j_;
  bool ok_;
};

// Trace: g1 yields a and b, the applier sees 2 scenarios and marks them "a (p)", "b (p)", and the
// ranker reverses them to "b (p)", "a (p)", so the applier runs between generation and ranking.
TEST(AutoReplyEngineTest, PersonalCorpusApplierRewritesBeforeRankingAndLearnsLast) {
  Journal j;
  AutoReplyEngine engine;
  engine.setModules(std::make_shared<FakeAnalyzer>(&j, true),
                    {std::make_shared<FakeGenerator>(&j, "g1", true,
                                                     std::vector<std::string>{"a", "b"})},
                    std::make_shared<ReversingRanker>());
  engine.setPersonalCorpusApplier(std::make_shared<RecordingApplier>(&j, true));
  EXPECT_TRUE(engine.init());
  EXPECT_EQ((std::vector<std::string>{"init analyzer", "init g1", "init applier"}), j.calls);

  j.calls.clear();
  std::vector<Reply> replies;
  Annotation out;
  EXPECT_TRUE(engine.findReply("Ann", "hello", replies, &out));
  EXPECT_EQ((std::vector<std::string>{"analyze Ann:hello sender=Ann", "generate g1 after 0 Seen",
                                      "apply Ann:hello to 2"}),
            j.calls);
  // Rewritten, then ranked (reversed); what the applier added reaches the caller's annotation.
  EXPECT_EQ((std::vector<std::string>{"b (p)", "a (p)"}), texts(replies));
  EXPECT_TRUE(out.hasClassification("applied"));

  j.calls.clear();
  engine.notifyReply("Ann", "hello", "hi", nullptr);
  // The applier learns after every generator has been updated.
  EXPECT_EQ((std::vector<std::string>{"analyze Ann:hello sender=-", "analyze Ann:hi sender=-",
                                      "update g1 Ann:hello->hi hello/hi",
                                      "update applier Ann:hello->hi hello/hi"}),
            j.calls);

  // An applier whose init fails stops the engine's init after the other modules.
  Journal failed;
  AutoReplyEngine other;
  // With no generators, init goes straight from the analyzer to the applier, whose failure makes
  // init fail.
  other.setModules(std::make_shared<FakeAnalyzer>(&failed, true), {},
                   std::make_shared<ReversingRanker>());
  other.setPersonalCorpusApplier(std::make_shared<RecordingApplier>(&failed, false));
  dlog_testing::Clear();
  EXPECT_FALSE(other.init());
  EXPECT_FALSE(other.isInit());
  EXPECT_EQ((std::vector<std::string>{"init analyzer", "init applier"}), failed.calls);
  EXPECT_TRUE(dlog_testing::Contains("Failed to init Personal Corpus Applier\n"));
}

// A null generator slot makes init fail at that slot, so g2 is never initialised; findReply and
// notifyReply still skip the null and use g2.
TEST(AutoReplyEngineTest, MissingModulesFailInitAndAreSkipped) {
  Journal j;
  AutoReplyEngine engine;
  engine.setModules(std::make_shared<FakeAnalyzer>(&j, true),
                    {nullptr, std::make_shared<FakeGenerator>(&j, "g2", true,
                                                              std::vector<std::string>{"a"})},
                    std::make_shared<ReversingRanker>());
  dlog_testing::Clear();
  EXPECT_FALSE(engine.init());
  EXPECT_TRUE(dlog_testing::Contains("Failed to init Reply Generator\n"));
  EXPECT_EQ(std::vector<std::string>{"init analyzer"}, j.calls);
  // The engine still runs the modules it has.
  std::vector<Reply> replies;
  EXPECT_TRUE(engine.findReply("Ann", "hello", replies, nullptr));
  EXPECT_EQ(std::vector<std::string>{"a"}, texts(replies));
  engine.notifyReply("Ann", "hello", "hi", nullptr);

  // An engine without modules fails init at the missing analyzer, and its findReply returns false.
  AutoReplyEngine bare;
  dlog_testing::Clear();
  EXPECT_FALSE(bare.init());
  EXPECT_TRUE(dlog_testing::Contains("Failed to init MessageAnalyzer\n"));
  replies.clear();
  EXPECT_FALSE(bare.findReply("Ann", "hello", replies, nullptr));
}

TEST(AutoReplyEngineTest, FailedEngineStillRunsAndFindsNothing) {
  Journal j;
  // Shared, because the registry keeps the engine as a shared pointer.
  auto engine = std::make_shared<AutoReplyEngine>();
  engine->setModules(std::make_shared<FakeAnalyzer>(&j, false),
                     {std::make_shared<FakeGenerator>(&j, "g1", true, std::vector<std::string>{})},
                     std::make_shared<ReversingRanker>());
  AutoReply registry;
  // addEngine reports the engine's failed init; the registry's findReply afterwards returns false
  // and leaves replies empty.
  EXPECT_FALSE(registry.addEngine(ENGLISH, engine));
  std::vector<Reply> replies;
  EXPECT_FALSE(registry.findReply(ENGLISH, "Ann", "hello", replies, nullptr));
  EXPECT_TRUE(replies.empty());
}

TEST(AutoReplyTest, RegistryByLanguage) {
  Journal j;
  auto makeEngine = [&j](std::vector<std::string> replies) {
    auto engine = std::make_shared<AutoReplyEngine>();
    engine->setModules(std::make_shared<FakeAnalyzer>(&j, true),
                       {std::make_shared<FakeGenerator>(&j, "g", true, replies)},
                       std::make_shared<ReversingRanker>());
    return engine;
  };
  // Debug level makes the registry's debug messages reach the log; it is set back to LogError at
  // the end.
  Lumivex::setLogLevel(LogDebug);
  dlog_testing::Clear();
  AutoReply registry;
  std::vector<Reply> replies;
  // With no engine registered for the language, findReply fails with "Unloaded Engine" and
  // notifyReply calls no module.
  EXPECT_FALSE(registry.findReply(ENGLISH, "Ann", "hi", replies, nullptr));
  EXPECT_TRUE(dlog_testing::Contains("Unloaded Engine\n"));
  registry.notifyReply(ENGLISH, "Ann", "hi", "hello");
  EXPECT_TRUE(j.calls.empty());

  auto first = makeEngine({"first"});
  EXPECT_TRUE(registry.addEngine(ENGLISH, first));
  EXPECT_TRUE(dlog_testing::Contains("Adding AutoReply engine [ENGLISH]\n"));
  // An engine that is already initialised is not initialised again.
  j.calls.clear();
  // Adding an engine that is already initialised returns true without calling any init, so the
  // journal stays empty.
  EXPECT_TRUE(registry.addEngine(ENGLISH, first));
  EXPECT_TRUE(j.calls.empty());
  auto second = makeEngine({"second", "third"});
  EXPECT_TRUE(registry.addEngine(ENGLISH, second));
  // A use count of 1 shows the registry dropped `first` once `second` took its language.
  EXPECT_EQ(1, first.use_count());  // the registry released the replaced engine

  dlog_testing::Clear();
  EXPECT_TRUE(registry.findReply(ENGLISH, "Ann", "hi", replies, nullptr));
  // The second engine's generator yields second, third; the ranker reverses them.
  EXPECT_EQ((std::vector<std::string>{"third", "second"}), texts(replies));
  EXPECT_TRUE(dlog_testing::Contains("Find Reply for hi from Ann\n"));
  EXPECT_TRUE(dlog_testing::Contains("Suggested Replies [third, second]\n"));
  // KOREAN has no engine, so the lookup fails.
  EXPECT_FALSE(registry.findReply(KOREAN, "Ann", "hi", replies, nullptr));

  j.calls.clear();
  registry.notifyReply(ENGLISH, "Ann", "hi", "yo");
  EXPECT_TRUE(dlog_testing::Contains("Notifu Reply hi for yo from Ann\n"));
  // Analysis of the message, analysis of the reply, then one generator update.
  EXPECT_EQ(3u, j.calls.size());
  j.calls.clear();
  // The registry's Reply overload logs a different message and calls no module.
  registry.notifyReply(ENGLISH, "Ann", "hi", Reply("yo"));
  EXPECT_TRUE(dlog_testing::Contains("Find Reply hi for yo from Ann\n"));
  EXPECT_TRUE(j.calls.empty());

  // Removal succeeds once; a second removal of the same language returns false.
  EXPECT_TRUE(registry.removeEngine(ENGLISH));
  EXPECT_FALSE(registry.removeEngine(ENGLISH));
  EXPECT_TRUE(dlog_testing::Contains("Removing AutoReply engine [ENGLISH]\n"));
  Lumivex::setLogLevel(LogError);
}

TEST(ScheduleObjectTest, DefaultsAndCopies) {
  ScheduleObject s;
  EXPECT_EQ("", s.getName());
  EXPECT_EQ(0.0, s.getLatitude());
  EXPECT_EQ(0.0, s.getLongitude());
  EXPECT_FALSE(s.isIsFavorite());
  EXPECT_FALSE(s.isIsAllday());
  s.setName("Lunch");
  s.setStartTime("noon-ish");
  s.setIsAllday(true);
  // Changing the string returned by getName leaves the stored name unchanged.
  std::string copy = s.getName();
  copy += " changed";
  EXPECT_EQ("Lunch", s.getName());
  EXPECT_EQ("noon-ish", s.getStartTime());
  EXPECT_TRUE(s.isIsAllday());
}

}  // namespace
}  // namespace Lumivex

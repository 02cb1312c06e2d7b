/*
 * Runs the personalisation channels. init() opens the corpus database and turns each rule file
 * into a trie. update() passes a sent reply through each channel's rule trie and stores the
 * matched pairs for the sender. apply() builds tries from the sender's stored rows, rewrites the
 * candidate replies with them and logs each text under numbered annotation categories. Rewriting
 * is a leftmost-longest replacement over a lower-cased copy that is kept in step with the result.
 */
#include "Lumivex/PersonalCorpusApplier.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "Lumivex/Annotation.h"
#include "Lumivex/ReplyCorpusRepository.h"
#include "Lumivex/ReplyScenario.h"
#include "LumivexLog.h"
#include "StringUtil.h"

namespace Lumivex {

namespace {

// This unit's name in the engine logger, as every unit of the engine gives it.
const char kFile[] = "AutoReply/src/Lumivex/PersonalCorpusApplier";

// Table names in the personal corpus database for the normal channel and the general channel.
const char kNormalTable[] = "PRC";
const char kGeneralTable[] = "GPRC";

// The empty sender and "anonymous" name no correspondent to learn about.
bool isAnonymous(const std::string& sender) { return sender.empty() || sender == "anonymous"; }

// A key made only of edge markers strips to nothing and cannot be matched.
bool hasMatchableText(const std::string& key) {
  return key.find_first_not_of("/~") != std::string::npos;
}

}  // namespace

PersonalCorpusApplier::PersonalCorpusApplier(const std::string& dataDir,
                                             const std::string& version,
                                             const std::string& dbPath,
                                             const std::string& passPhrase)
    : normalRulePath_(dataDir + "/" + version + "/personalization/normal.rule" + ".enc"),
      generalRulePath_(dataDir + "/" + version + "/personalization/general.rule" + ".enc"),
      dbPath_(dbPath),
      passPhrase_(passPhrase) {}

PersonalCorpusApplier::~PersonalCorpusApplier() {}

bool PersonalCorpusApplier::init() {
  // Creating the database first matters: a set database_ is what apply() and update() take to mean
  // that init() has run.
  database_ = std::make_shared<PersonalCorpusDbMgr>(dbPath_, passPhrase_);
  std::vector<std::string> normalLines;
  std::vector<std::string> generalLines;
  // A missing file leaves its list empty; load() logs the failure.
  Utilities::StringUtil::load(normalRulePath_, normalLines, isEncrypted(normalRulePath_));
  Utilities::StringUtil::load(generalRulePath_, generalLines, isEncrypted(generalRulePath_));
  // An empty rule list gives a null trie, which applyRules treats as a channel with no rules.
  normalTrie_ = makeTrie(normalLines);
  generalTrie_ = makeTrie(generalLines);
  return true;
}

std::shared_ptr<DoubleArrayTrie> PersonalCorpusApplier::makeTrie(
    const std::vector<std::string>& lines) const {
  // A null result lets applyRules return the text unchanged without searching.
  if (lines.empty()) return nullptr;
  std::shared_ptr<DoubleArrayTrie> trie = std::make_shared<DoubleArrayTrie>();
  for (const std::string& line : lines) {
    std::vector<std::string> fields;
    Utilities::StringUtil::split(line, '\t', fields);
    // Lines are split on tab; "a\tb\tc" has three fields and is skipped, and so is a key such as
    // "/~" that holds only markers.
    if (fields.size() == 2 && hasMatchableText(fields[0])) trie->insert(fields[0], fields[1]);
  }
  try {
    trie->build();
  } catch (const std::exception& e) {
    // The trie then matches nothing, which leaves its channel without rules.
    lumivex_print_log(LogError, kFile, "Failed to build personal rules: %s\n", e.what());
  }
  return trie;
}

std::string PersonalCorpusApplier::applyRules(const std::string& text,
                                              const std::shared_ptr<DoubleArrayTrie>& trie,
                                              Pairs& pairs) const {
  if (text.empty() || !trie) return text;
  pairs.clear();
  std::string result = text;
  std::string lower = text;
  // Lower-casing is applied byte by byte, and the copy keeps the same length, so positions in
  // lower and result match.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

  // Leftmost, longest match first; scanning goes on right after an inserted
  // value, so a value is never rewritten again in the same pass.
  size_t position = 0;
  while (position < result.size()) {
    DoubleArrayTrie::Results found;
    int matchLength = 0;
    // The search runs on the lowered copy at the same position as in result; both strings get
    // identical replacements, so their offsets stay aligned.
    if (trie->search(lower, static_cast<int>(position), found, matchLength, true, false)) {
      const std::pair<std::string, std::string>& rule = found.front();
      pairs.push_back(rule);
      // matchLength is clamped to at least 0 and at most the bytes left, so replace never runs
      // past the text; for example, 7 with 5 bytes left replaces 5.
      const size_t length =
          std::min(static_cast<size_t>(std::max(matchLength, 0)), result.size() - position);
      result.replace(position, length, rule.second);
      lower.replace(position, length, rule.second);
      // Scanning resumes after the inserted value; for example, if "thx" at 0 becomes "thanks",
      // the scan resumes at 6.
      position += rule.second.size();
    } else {
      // With no match, the scan advances by one byte.
      ++position;
    }
  }
  return result;
}

void PersonalCorpusApplier::update(const std::string& sender, const std::string& message,
                                   const Annotation& messageAnnotation, const std::string& reply,
                                   const Annotation& replyAnnotation) {
  if (isAnonymous(sender)) return;
  // Both channels learn from the same reply independently, each with its own rule trie and table.
  updateDbTable(sender, message, messageAnnotation, reply, replyAnnotation, kNormalTable,
                normalTrie_);
  updateDbTable(sender, message, messageAnnotation, reply, replyAnnotation, kGeneralTable,
                generalTrie_);
}

void PersonalCorpusApplier::updateDbTable(const std::string& sender,
                                          const std::string& /*message*/,
                                          const Annotation& messageAnnotation,
                                          const std::string& reply,
                                          const Annotation& /*replyAnnotation*/,
                                          const std::string& table,
                                          const std::shared_ptr<DoubleArrayTrie>& trie) {
  if (!database_) return;  // init() has not run
  Pairs pairs;
  // Only the collected pairs are used, and the rewritten text is discarded; a null trie leaves
  // pairs empty, so nothing is inserted but the purge still runs.
  applyRules(reply, trie, pairs);
  for (const std::pair<std::string, std::string>& pair : pairs) {
    // Each pair is stored before its competitors in the same message context are weakened.
    database_->insertRow(sender, table, messageAnnotation, pair.first, pair.second);
    database_->degradeRows(sender, table, messageAnnotation, pair.first, pair.second);
  }
  // The purge runs once per update, after all pairs of the reply, not once per pair.
  database_->deleteRows(table);
}

void PersonalCorpusApplier::apply(const std::string& sender, const std::string& /*message*/,
                                  Annotation& messageAnnotation,
                                  std::vector<ReplyScenario>& scenarios) const {
  if (isAnonymous(sender) || !database_) return;  // no correspondent, or init() has not run
  std::vector<std::string> normalRows;
  std::vector<std::string> generalRows;
  // makeTrie reads these rows as "key TAB value" lines; rows of any other shape are dropped.
  database_->selectRows(sender, kNormalTable, messageAnnotation, normalRows);
  database_->selectRows(sender, kGeneralTable, messageAnnotation, generalRows);
  // The rows do not change while the texts are rewritten, so one pair of
  // tries serves every text.
  const std::shared_ptr<DoubleArrayTrie> normalTrie = makeTrie(normalRows);
  const std::shared_ptr<DoubleArrayTrie> generalTrie = makeTrie(generalRows);

  // n numbers the texts across all scenarios and both lists, starting at 1, so category names are
  // unique for the whole call.
  int n = 1;
  for (ReplyScenario& scenario : scenarios) {
    rewriteList(sender, messageAnnotation, normalTrie, generalTrie, scenario.list1, n);
    rewriteList(sender, messageAnnotation, normalTrie, generalTrie, scenario.list2, n);
    // n - 1 is the count of texts numbered so far; for example, after a first scenario with 2 + 1
    // texts, "rc" is 3.
    messageAnnotation.addCategory("rc", std::to_string(n - 1));
  }
}

void PersonalCorpusApplier::rewriteList(const std::string& sender, Annotation& messageAnnotation,
                                        const std::shared_ptr<DoubleArrayTrie>& normalTrie,
                                        const std::shared_ptr<DoubleArrayTrie>& generalTrie,
                                        std::vector<std::string>& texts, int& n) const {
  std::vector<std::string> rewritten;
  // Results go into a new list that is swapped in at the end, so texts is not changed while it is
  // being read.
  rewritten.reserve(texts.size());
  for (const std::string& text : texts) {
    const std::string number = std::to_string(n);
    // The category suffix is the running number n, shared with "i<n>" and "PersonalReply<n>".
    messageAnnotation.addCategory("NormalReply" + number, text);
    Pairs pairs;
    // The normal rules run first and the general rules then run on their output, so a general key
    // can match text that a normal rule inserted.
    const std::string once = applyRules(text, normalTrie, pairs);
    rewritten.push_back(applyRules(once, generalTrie, pairs));
    // flag starts at 1 and is passed by reference to both logging calls; "i<n>" records its final
    // value minus one.
    int flag = 1;
    database_->logging(sender, kNormalTable, messageAnnotation, pairs, n, flag);
    database_->logging(sender, kGeneralTable, messageAnnotation, pairs, n, flag);
    messageAnnotation.addCategory("i" + number, std::to_string(flag - 1));
    messageAnnotation.addCategory("PersonalReply" + number, text);
    // The counter is shared by reference, so the next list and the next scenario continue the
    // numbering.
    ++n;
  }
  texts.swap(rewritten);
}

}  // namespace Lumivex

// The reply engine's personalisation module.
//
// It learns: when the user sends a reply to a sender, every phrase of the
// reply that a rule file lists as a personal variant of a normal phrase is
// stored for that sender in the personal corpus database. It rewrites: when
// replies are suggested to that sender, the normal phrases of the candidate
// texts are replaced by the sender's strongest personal variants.
//
// Two rule files give two channels: the normal rules, learnt into table "PRC",
// and the general rules, learnt into "GPRC". The files live below the data
// directory at <version>/personalization/normal.rule.enc and
// <version>/personalization/general.rule.enc, scrambled with the engine's
// Encryptor. One rule per line: key TAB value, where the key is the personal
// phrase in lower case (its first and last characters may be the edge markers
// "/" and "~", see DoubleArrayTrie) and the value the normal phrase. Other
// lines, and keys made of markers only, are ignored.
//
// The empty sender and "anonymous" stand for a correspondent without
// identity: for them nothing is learnt and nothing is rewritten.
//
// Used from the host's one calling thread. init() opens the database; before
// it, apply() and update() do nothing.
#ifndef LUMIVEX_AUTOREPLY_PERSONAL_CORPUS_APPLIER_H
#define LUMIVEX_AUTOREPLY_PERSONAL_CORPUS_APPLIER_H

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DoubleArrayTrie.h"
#include "Lumivex/PersonalCorpusDbMgr.h"

namespace Lumivex {

class Annotation;
class ReplyScenario;

class PersonalCorpusApplier {
 public:
  typedef std::vector<std::pair<std::string, std::string> > Pairs;

  // Builds the two rule-file paths from the data directory and the version;
  // opens nothing. `passPhrase` keys the personal database.
  PersonalCorpusApplier(const std::string& dataDir, const std::string& version,
                        const std::string& dbPath,
                        const std::string& passPhrase = PersonalCorpusDbMgr::kDefaultPassPhrase);
  virtual ~PersonalCorpusApplier();

  // Opens the database and loads both rule files (a missing file leaves its
  // channel without rules). Always true.
  virtual bool init();

  // Rewrites lists 1 and 2 of every scenario with the sender's learnt phrases
  // and records each text under the annotation categories "NormalReply<n>",
  // "i<n>" and "PersonalReply<n>", and the running count under "rc".
  virtual void apply(const std::string& sender, const std::string& message,
                     Annotation& messageAnnotation, std::vector<ReplyScenario>& scenarios) const;

  // Learns the rule phrases of the reply for the sender, in both tables.
  virtual void update(const std::string& sender, const std::string& message,
                      const Annotation& messageAnnotation, const std::string& reply,
                      const Annotation& replyAnnotation);

  // Replaces every rule key found in `text` (leftmost, longest first, on the
  // lower-cased text) by its value and returns the result; `pairs` receives
  // the (key as written, value) of every replacement. An empty text or a null
  // trie gives the text back and leaves `pairs` untouched.
  std::string applyRules(const std::string& text, const std::shared_ptr<DoubleArrayTrie>& trie,
                         Pairs& pairs) const;

  // Stores the pairs of `reply` in `table`, weakens their competitors, then
  // purges the table's exhausted pairs.
  void updateDbTable(const std::string& sender, const std::string& message,
                     const Annotation& messageAnnotation, const std::string& reply,
                     const Annotation& replyAnnotation, const std::string& table,
                     const std::shared_ptr<DoubleArrayTrie>& trie);

  // A trie of the "key TAB value" lines; null for an empty list.
  std::shared_ptr<DoubleArrayTrie> makeTrie(const std::vector<std::string>& lines) const;

  const std::string& normalRulePath() const { return normalRulePath_; }
  const std::string& generalRulePath() const { return generalRulePath_; }

 private:
  void rewriteList(const std::string& sender, Annotation& messageAnnotation,
                   const std::shared_ptr<DoubleArrayTrie>& personalTrie,
                   const std::shared_ptr<DoubleArrayTrie>& generalTrie,
                   std::vector<std::string>& texts, int& n) const;

  std::string normalRulePath_;
  std::string generalRulePath_;
  std::string dbPath_;
  std::string passPhrase_;
  std::shared_ptr<DoubleArrayTrie> normalTrie_;
  std::shared_ptr<DoubleArrayTrie> generalTrie_;
  std::shared_ptr<PersonalCorpusDbMgr> database_;
};

}  // namespace Lumivex

#endif  // LUMIVEX_AUTOREPLY_PERSONAL_CORPUS_APPLIER_H

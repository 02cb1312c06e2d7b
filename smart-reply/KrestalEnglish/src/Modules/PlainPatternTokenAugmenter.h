// Looks up the lower-cased text of every token in the rules' plain patterns and merges the
// symbols of the matching pattern into that token. Adds no tokens.
#ifndef KRESTAL_MODULES_PLAIN_PATTERN_TOKEN_AUGMENTER_H
#define KRESTAL_MODULES_PLAIN_PATTERN_TOKEN_AUGMENTER_H

#include <memory>
#include <string>
#include <unordered_map>

#include "DataReaders/RulesData.h"
#include "NLPPipeline/NLPModule.h"
#include "Token/TokenPrototype.h"

namespace qzu {
namespace vrmal {
namespace oxa {

class PlainPatternTokenAugmenter : public NLPModule {
 public:
  // Pattern texts are kept as the rules give them (a later duplicate wins), so a pattern with
  // upper-case letters never matches.
  static std::shared_ptr<PlainPatternTokenAugmenter> from_plaintext_patterns(
      const PatternMappings_ptr& patterns);

  // Each pattern must carry exactly one prototype ("r->second->size() == 1").
  void run(TokenFactory* factory, TokenDoc_ptr doc) const override;

 private:
  std::unordered_map<std::string, std::shared_ptr<TokenPrototypes>> patterns_;
};

// Adds every symbol of the prototype to the token, position by position; both must have the
// same number of positions.
void merge_features(const TokenPrototype& prototype, TokenPtr t);

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#endif  // KRESTAL_MODULES_PLAIN_PATTERN_TOKEN_AUGMENTER_H

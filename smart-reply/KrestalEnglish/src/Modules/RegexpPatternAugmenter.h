// Runs the rules' regular-expression patterns (PCRE2, compiled and JIT-compiled once) over the
// whole text and adds one token per match and per prototype of the pattern.
#ifndef KRESTAL_MODULES_REGEXP_PATTERN_AUGMENTER_H
#define KRESTAL_MODULES_REGEXP_PATTERN_AUGMENTER_H

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <pcre2.h>

#include "DataReaders/RulesData.h"
#include "NLPPipeline/NLPModule.h"
#include "Token/TokenPrototype.h"

namespace qzu {
namespace vrmal {
namespace oxa {

class RegexpPatternAugmenter : public NLPModule {
 public:
  typedef std::pair<std::shared_ptr<pcre2_code>, std::shared_ptr<TokenPrototypes>> CompiledPattern;

  // Patterns are matched caseless, in UTF-8 with Unicode properties. Empty patterns, patterns
  // that are not valid UTF-8 or do not compile, and patterns the JIT refuses are left out.
  static std::shared_ptr<RegexpPatternAugmenter> from_regexp_patterns(
      const PatternMappings_ptr& patterns);

  ~RegexpPatternAugmenter() override;
  RegexpPatternAugmenter(const RegexpPatternAugmenter&) = delete;
  RegexpPatternAugmenter& operator=(const RegexpPatternAugmenter&) = delete;

  // Appends the tokens of every pattern in order: by pattern, then by match, then by prototype.
  void run(TokenFactory* factory, TokenDoc_ptr doc) const override;

  // Appends the tokens of all matches of one pattern in `text`, left to right. A text that is
  // not valid UTF-8 gives no match. Tokens point into the pattern's prototypes.
  void run_mapper(TokenFactory* factory, const std::string& text, const CompiledPattern& pattern,
                  std::vector<Token*>* out) const;

  // Number of patterns kept.
  size_t size() const { return patterns_.size(); }

 private:
  RegexpPatternAugmenter();

  // Shared by all matches of this augmenter: one document at a time.
  pcre2_jit_stack* jit_stack_;
  std::vector<CompiledPattern> patterns_;
};

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#endif  // KRESTAL_MODULES_REGEXP_PATTERN_AUGMENTER_H

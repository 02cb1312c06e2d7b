#ifndef KRESTAL_DATA_READERS_RULES_DATA_H
#define KRESTAL_DATA_READERS_RULES_DATA_H

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <google/protobuf/repeated_field.h>

#include "AutomatonsCascade/Automaton.h"
#include "Rpn/RpnMachine.h"
#include "Token/TokenPrototype.h"

namespace machines {
class Pattern;
class Rules_set_description;
class Token;
}  // namespace machines

namespace qzu {
namespace vrmal {
namespace oxa {

class StringRepresentationMapper;

// One pattern of the rules file: its text and the templates of the tokens it yields.
typedef std::pair<std::string, std::shared_ptr<TokenPrototypes>> PatternMapping;
typedef std::vector<PatternMapping> PatternMappings;
typedef std::shared_ptr<PatternMappings> PatternMappings_ptr;

// A loaded rules file (one serialized machines::Rules_set_description) and the conversions of
// its parts into the engine's runtime structures. Each accessor builds a fresh result that
// shares nothing with the RulesData. Read-only after construction.
class RulesData {
 public:
  // Loads and parses the file. Throws std::runtime_error "can't open file: " + path or
  // "error while parsing protobuf file: " + path. A file whose signature gives a number of
  // attribute positions outside 1 to kMaxAttributes is refused with the parse error text followed
  // by the reason: every recognition allocates that many symbol lists per token kind.
  explicit RulesData(std::string path);
  static constexpr int kMaxAttributes = 1024;

  // The parsed message; the same one on every call.
  std::shared_ptr<machines::Rules_set_description> get_rules() const { return rules_; }
  const std::string& get_path() const { return path_; }

  // The plaintext and regular-expression patterns in file order (none when absent).
  PatternMappings_ptr get_plain_mappings() const;
  PatternMappings_ptr get_regexp_mappings() const;

  // The automata of the cascade in file order; transitions on the signature's any-symbol
  // become the states' wildcard moves (the last one of a state wins).
  Automatons_ptr get_transducers() const;

  // The value programs keyed by for_token; extractors with the same for_token are joined into one
  // program, the earlier extractor's sections first.
  SemanticExtraction::RpnMachine::Programs_ptr get_rpn_programs() const;

  // A new symbol-name mapper over this rules file.
  std::shared_ptr<StringRepresentationMapper> get_debugging_string_representation_mapper() const;

 private:
  void load();

  std::shared_ptr<machines::Rules_set_description> rules_;
  std::string path_;
};

typedef std::shared_ptr<RulesData> RulesData_ptr;

// One pair per pattern, in order: the pattern text and one prototype per exit_symbols entry.
PatternMappings_ptr extract_patterns(
    const google::protobuf::RepeatedPtrField<machines::Pattern>& patterns);

// Appends the prototype of token (its features as symbol lists, unchecked, and its type).
void make_token_prototype(const machines::Token& token, std::vector<TokenPrototype>* prototypes);

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#endif  // KRESTAL_DATA_READERS_RULES_DATA_H

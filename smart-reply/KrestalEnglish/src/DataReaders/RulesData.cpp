/*
 * Reads one serialized rules description from disk and converts its parts on demand. The
 * constructor parses the whole message once through load and checks its attribute count; after
 * that, each accessor walks the parsed message and builds new engine structures from it.
 * make_token_prototype serves both the pattern extraction and the automaton conversion, so the
 * exit tokens of patterns and of states are built the same way.
 */
#include "DataReaders/RulesData.h"

#include <fstream>
#include <stdexcept>
#include <string>

#include <google/protobuf/stubs/common.h>

#include "DataReaders/StringRepresentationMapper.h"
#include "mech_desc.pb.h"

namespace qzu {
namespace vrmal {
namespace oxa {

RulesData::RulesData(std::string path) : path_(std::move(path)) { load(); }

void RulesData::load() {
  // Stops the program if the linked protobuf library does not match the headers that the generated
  // message code was built against.
  GOOGLE_PROTOBUF_VERIFY_VERSION;
  rules_ = std::make_shared<machines::Rules_set_description>();
  // Opened in binary mode because the serialized message is raw bytes, and a text-mode stream
  // could alter them on some platforms.
  std::ifstream in(path_.c_str(), std::ios::in | std::ios::binary);
  if (in.fail()) throw std::runtime_error("can't open file: " + path_);
  if (!rules_->ParseFromIstream(&in)) {
    throw std::runtime_error("error while parsing protobuf file: " + path_);
  }
  in.close();
  const int n_attributes = rules_->signature().n_attributes();
  if (n_attributes < 1 || n_attributes > kMaxAttributes) {
    throw std::runtime_error("error while parsing protobuf file: " + path_ + " (n_attributes " +
                             std::to_string(n_attributes) + " is outside 1 to " +
                             std::to_string(kMaxAttributes) + ")");
  }
}

void make_token_prototype(const machines::Token& token, std::vector<TokenPrototype>* prototypes) {
  // Feature i of the message becomes attribute position i. Its length is the message's own feature
  // count, not n_attributes, so a mismatch only surfaces later, for example at the size check in
  // get_exit_tokens.
  std::vector<Feature> lists(static_cast<size_t>(token.features_size()));
  for (int i = 0; i < token.features_size(); ++i) {
    const machines::Token_Feature& feature = token.features(i);
    lists[i].assign(feature.symbols().begin(), feature.symbols().end());
  }
  prototypes->push_back(TokenPrototype(FeatureSet(std::move(lists)), token.type()));
}

PatternMappings_ptr extract_patterns(
    const google::protobuf::RepeatedPtrField<machines::Pattern>& patterns) {
  PatternMappings_ptr result = std::make_shared<PatternMappings>();
  result->reserve(static_cast<size_t>(patterns.size()));
  for (const machines::Pattern& pattern : patterns) {
    // Each pattern gets its own prototype vector behind a shared pointer, so copies of the
    // PatternMapping pair refer to that vector instead of duplicating it.
    std::shared_ptr<TokenPrototypes> prototypes = std::make_shared<TokenPrototypes>();
    prototypes->reserve(static_cast<size_t>(pattern.exit_symbols_size()));
    for (const machines::Token& token : pattern.exit_symbols()) {
      make_token_prototype(token, prototypes.get());
    }
    result->push_back(PatternMapping(pattern.pattern(), prototypes));
  }
  return result;
}

PatternMappings_ptr RulesData::get_plain_mappings() const {
  return extract_patterns(rules_->plaintext_patterns().patterns());
}

PatternMappings_ptr RulesData::get_regexp_mappings() const {
  return extract_patterns(rules_->regexp_patterns().patterns());
}

Automatons_ptr RulesData::get_transducers() const {
  const int any_symbol = rules_->signature().any_symbol();
  Automatons_ptr result = std::make_shared<Automatons>();
  result->reserve(static_cast<size_t>(rules_->automatons_size()));
  for (const machines::Automaton& source : rules_->automatons()) {
    std::shared_ptr<Automaton> automaton = std::make_shared<Automaton>();
    // States are sized up front so that state s here is state s of the message, because
    // destination_state values are indices into this vector and transduce starts from states[0].
    automaton->states.resize(static_cast<size_t>(source.states_size()));
    for (int s = 0; s < source.states_size(); ++s) {
      const machines::Automaton_State& source_state = source.states(s);
      Automaton::State& state = automaton->states[s];
      // -1 means no wildcard move, which StateMoves tests with != -1. Example: transitions (5 to
      // 2), (any to 3), (any to 4) give wildcard_destination 4 and transitions [(5, 2)].
      state.wildcard_destination = -1;
      state.transitions.reserve(static_cast<size_t>(source_state.transitions_size()));
      for (const machines::Automaton_Transition& transition : source_state.transitions()) {
        if (transition.symbol() == any_symbol) {
          state.wildcard_destination = transition.destination_state();
        } else {
          // File order and duplicate symbols are kept, since the runner's consume decides on the
          // first transition listed for a symbol.
          state.transitions.push_back(
              std::make_pair(transition.symbol(), transition.destination_state()));
        }
      }
      state.exit_tokens.reserve(static_cast<size_t>(source_state.exit_tokens_size()));
      for (const machines::Token& token : source_state.exit_tokens()) {
        make_token_prototype(token, &state.exit_tokens);
      }
    }
    result->push_back(automaton);
  }
  return result;
}

SemanticExtraction::RpnMachine::Programs_ptr RulesData::get_rpn_programs() const {
  using SemanticExtraction::RpnMachine::Program;
  SemanticExtraction::RpnMachine::Programs_ptr programs =
      std::make_shared<SemanticExtraction::RpnMachine::Programs>();
  for (const machines::SemanticExtractor& extractor : rules_->extractors()) {
    // operator[] makes an empty program the first time a for_token appears; a later extractor with
    // the same for_token finds that program and appends its mappers after the earlier ones.
    Program& program = (*programs)[extractor.for_token()];
    for (const machines::SemanticExtractor_Mapper& mapper : extractor.mappers()) {
      program.mappers.push_back(Program::Mapper());
      // The reference is taken after push_back, so growth of the vector cannot leave it dangling.
      Program::Mapper& section = program.mappers.back();
      section.first.assign(mapper.output().begin(), mapper.output().end());
      section.second.assign(mapper.expression_symbols().begin(), mapper.expression_symbols().end());
    }
  }
  return programs;
}

std::shared_ptr<StringRepresentationMapper>
RulesData::get_debugging_string_representation_mapper() const {
  // The mapper copies the names it needs while it is being constructed and keeps no pointer to
  // this RulesData.
  return std::make_shared<StringRepresentationMapper>(this);
}

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

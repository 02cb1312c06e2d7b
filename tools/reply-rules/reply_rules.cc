// reply-rules SOURCE OUT
//
// Compiles a readable list of reply-engine rules into the extraction engine's rules file. Each
// line of SOURCE that is neither empty nor a comment ("#") reads
//   INTENTION TAB PRIORITY TAB PHRASE
// PHRASE is a blank-separated list of items: a word (matched case-insensitively against one token
// of the message), "*" (any one word) or "?" (a question mark). Neighbouring items must be
// separated by a blank in the message, except that "?" directly follows the item before it. A rule
// matches anywhere in a message and yields the value
//   {INTENTION: PHRASE, "priority": PRIORITY}
// except for the intention "QuestionMultiChoice", whose value is
//   {"QuestionMultiChoice": [the words matched by each "*"], "priority": PRIORITY}.
// The rule token's type is the intention, its class symbol is named after it, and its id symbol
// is named "INTENTION_N" with N the line number, so the bridge can name the rule.
// The exit status is 0 on success, 1 on a bad source line or an unwritable file, 2 on misuse.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Token/TokenFactory.h"
#include "mech_desc.pb.h"

namespace {

const int kAny = -1;
const int kAttributes = 2;  // id and class
const int kFirstWordSymbol = 1000;
const int kFirstClassSymbol = 100;
const int kFirstRuleSymbol = 10000;
const char kMultiChoice[] = "QuestionMultiChoice";

machines::Token tokenTemplate(const std::string& type, int id, int cls) {
  machines::Token token;
  token.set_type(type);
  token.add_features()->add_symbols(id);
  token.add_features()->add_symbols(cls);
  return token;
}

class RulesCompiler {
 public:
  RulesCompiler() {
    machines::Signature* signature = rules_.mutable_signature();
    signature->set_n_attributes(kAttributes);
    signature->set_id_attribute_index(0);
    signature->set_any_symbol(kAny);
    automaton_ = rules_.add_automatons();
    automaton_->add_states();
    name(0, "ID", true);
    name(1, "CLS", true);
  }

  // Adds one source line; false with a message on `error` when it is malformed.
  bool addLine(int number, const std::string& line, std::string* error) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, '\t')) fields.push_back(field);
    if (fields.size() != 3 || fields[0].empty() || fields[2].empty()) {
      *error = "expected INTENTION TAB PRIORITY TAB PHRASE";
      return false;
    }
    char* end = nullptr;
    long priority = std::strtol(fields[1].c_str(), &end, 10);
    if (fields[1].empty() || *end != '\0') {
      *error = "the priority is not a number";
      return false;
    }
    std::vector<std::string> items;
    std::stringstream words(fields[2]);
    std::string item;
    while (words >> item) items.push_back(item);
    if (items.empty()) {
      *error = "empty phrase";
      return false;
    }

    const std::string& intention = fields[0];
    const int rule = kFirstRuleSymbol + number;
    int state = 0;
    int child = 0;
    std::vector<int> wildcardChildren;
    for (size_t i = 0; i < items.size(); ++i) {
      const bool question = items[i] == "?";
      if (i > 0 && !question) {
        state = step(state, qzu::vrmal::oxa::TokenFactory::separator_token);
        ++child;
      }
      if (items[i] == "*") {
        wildcardChildren.push_back(child);
        state = step(state, qzu::vrmal::oxa::TokenFactory::word_token);
      } else {
        state = step(state, wordSymbol(question ? "?" : lower(items[i])));
      }
      ++child;
    }
    *automaton_->mutable_states(state)->add_exit_tokens() =
        tokenTemplate(intention, rule, classSymbol(intention));
    name(rule, intention + "_" + std::to_string(number), false);

    machines::SemanticExtractor* extractor = rules_.add_extractors();
    extractor->set_for_token(rule);
    extractor->set_type(intention);
    machines::SemanticExtractor_Mapper* value = extractor->add_mappers();
    value->add_output(intention);
    if (intention == kMultiChoice) {
      value->add_expression_symbols("[]");
      for (int c : wildcardChildren) {
        for (const char* symbol : {"RV", "raw", "RF", "<<"}) {
          if (std::string(symbol) == "RV") value->add_expression_symbols(std::to_string(c));
          value->add_expression_symbols(symbol);
        }
      }
    } else {
      value->add_expression_symbols(fields[2]);
    }
    machines::SemanticExtractor_Mapper* weight = extractor->add_mappers();
    weight->add_output("priority");
    weight->add_expression_symbols(std::to_string(priority));
    return true;
  }

  bool write(const std::string& path) const {
    std::string bytes;
    if (!rules_.SerializeToString(&bytes)) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return !out.fail();
  }

 private:
  static std::string lower(std::string text) {
    for (char& c : text) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
  }

  // One token step: the symbol at the id position, anything at the class position. Rules that
  // share a beginning share its states.
  int step(int from, int symbol) {
    int next = follow(from, symbol);
    return follow(next, kAny);
  }

  int follow(int from, int symbol) {
    for (const auto& t : automaton_->states(from).transitions()) {
      if (t.symbol() == symbol) return t.destination_state();
    }
    automaton_->add_states();
    int next = automaton_->states_size() - 1;
    machines::Automaton_Transition* t = automaton_->mutable_states(from)->add_transitions();
    t->set_symbol(symbol);
    t->set_destination_state(next);
    return next;
  }

  // The plain-pattern symbol of a literal word, made on first use.
  int wordSymbol(const std::string& word) {
    auto found = wordSymbols_.find(word);
    if (found != wordSymbols_.end()) return found->second;
    int symbol = kFirstWordSymbol + static_cast<int>(wordSymbols_.size());
    wordSymbols_[word] = symbol;
    machines::Pattern* pattern = rules_.mutable_plaintext_patterns()->add_patterns();
    pattern->set_pattern(word);
    *pattern->add_exit_symbols() = tokenTemplate("", symbol, kAny);
    name(symbol, "w:" + word, false);
    return symbol;
  }

  int classSymbol(const std::string& intention) {
    auto found = classSymbols_.find(intention);
    if (found != classSymbols_.end()) return found->second;
    int symbol = kFirstClassSymbol + static_cast<int>(classSymbols_.size());
    classSymbols_[intention] = symbol;
    name(symbol, intention, false);
    return symbol;
  }

  void name(int number, const std::string& text, bool position) {
    if (position) {
      auto* entry = rules_.mutable_debug_info()->add_symbol_positiion_meaning();
      entry->set_attribute_pos(number);
      entry->set_position_name(text);
      return;
    }
    auto* mapping = rules_.mutable_debug_info()->add_symbol_mappings();
    mapping->set_symbol(number);
    mapping->set_symbol_name(text);
  }

  machines::Rules_set_description rules_;
  machines::Automaton* automaton_;
  std::map<std::string, int> wordSymbols_;
  std::map<std::string, int> classSymbols_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: reply-rules SOURCE OUT\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in.is_open()) {
    std::cerr << "reply-rules: cannot read " << argv[1] << "\n";
    return 1;
  }
  RulesCompiler compiler;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::string error;
    if (!compiler.addLine(number, line, &error)) {
      std::cerr << argv[1] << ":" << number << ": " << error << "\n";
      return 1;
    }
  }
  if (!compiler.write(argv[2])) {
    std::cerr << "reply-rules: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}

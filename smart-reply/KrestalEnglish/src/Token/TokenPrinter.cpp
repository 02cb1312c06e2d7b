/*
 * Turns tokens into debug text through one process-wide printer. The static TokenPrinter calls
 * forward to global_printer, which starts as a SimpleTokenPritnter writing bare numeric ids. init
 * can replace it with a DebuggingTokenPrinter that names symbols from DebugInfo and prints every
 * attribute list. token_trace_to_str walks a token's children to show what it was recognized from.
 */
#include "Token/TokenPrinter.h"

#include "mech_desc.pb.h"

namespace qzu {
namespace vrmal {
namespace oxa {

const std::vector<std::string>& attribute_position_names() {
  // Built once on first use; index k names attribute position k, matching FeatureSet::FeatureType.
  static const std::vector<std::string> names = {"id",    "cls", "pos",      "lemma",
                                                 "shape", "ne",  "gazetteer"};
  return names;
}

std::string attribute_position_name(unsigned position) {
  const std::vector<std::string>& names = attribute_position_names();
  if (position < names.size()) return names[position];
  // Positions past the known names get a numbered name, e.g. position 9 gives "attr9".
  return "attr" + std::to_string(position);
}

std::shared_ptr<TokenPrinter> TokenPrinter::global_printer = std::make_shared<SimpleTokenPritnter>();

void TokenPrinter::init(const std::shared_ptr<DebuggingTokenPrinter>& printer) {
  // Replaces the printer for every later call in the process; the simple printer stays in use
  // until init is called.
  global_printer = printer;
}

std::string TokenPrinter::token_id_to_id_str(int symbol) {
  return global_printer->prv_token_id_to_id_str(symbol);
}

std::string TokenPrinter::token_to_id_str(Token* const& token) {
  return global_printer->prv_token_to_id_str(token);
}

std::string TokenPrinter::token_to_str(Token* const& token) {
  std::stringstream out;
  // Uses the multiline form, which the debugging printer writes as one line per attribute
  // position.
  global_printer->token_to_str_multiline(token, &out);
  return out.str();
}

std::string TokenPrinter::token_trace_to_str(Token* const& token) {
  std::stringstream out;
  token_trace_to_str(token, 0, &out);
  return out.str();
}

// Pre-order walk: each token on its own line, indented by one tab per level below the root,
// followed by its children in stored order.
void TokenPrinter::token_trace_to_str(Token* const& token, int depth, std::stringstream* out) {
  for (int i = 0; i < depth; ++i) *out << '\t';
  global_printer->token_to_str(token, out);
  *out << '\n';
  for (Token* child : token->children) token_trace_to_str(child, depth + 1, out);
}

// ---------------------------------------------------------------------------------------------

DebuggingTokenPrinter::DebuggingTokenPrinter(const machines::DebugInfo& info, int wildcard)
    : position_names_(attribute_position_names()) {
  // A symbol mapped twice keeps its last name.
  for (const machines::DebugInfo_Symbol_to_name& mapping : info.symbol_mappings()) {
    symbol_names_[mapping.symbol()] = mapping.symbol_name();
  }
  // Set after the mappings, so the wildcard always prints as "*" whatever the debug info says.
  symbol_names_[wildcard] = "*";
}

std::string DebuggingTokenPrinter::prv_token_id_to_id_str(int symbol) const {
  std::map<int, std::string>::const_iterator it = symbol_names_.find(symbol);
  // An unknown symbol gives an empty name here, whereas print_feature falls back to the number.
  return it == symbol_names_.end() ? std::string() : it->second;
}

std::string DebuggingTokenPrinter::prv_token_to_id_str(Token* const& token) const {
  return prv_token_id_to_id_str(token->id_symbol());
}

// Writes e.g. "NAME(0, 4, 0): ", where the last flag is 1 for a token with a rule type and 0 for a
// base token.
void DebuggingTokenPrinter::token_to_head(Token* const& token, std::stringstream* out) const {
  *out << prv_token_to_id_str(token) << "(" << token->begin << ", " << token->end << ", "
       << (token->type.empty() ? "0" : "1") << "): ";
}

void DebuggingTokenPrinter::print_feature(Token* const& token, unsigned row,
                                          std::stringstream& out) const {
  const Feature& feature = (*token->symbols())[row];
  out << "[";
  for (size_t i = 0; i < feature.size(); ++i) {
    if (i > 0) out << ", ";
    std::map<int, std::string>::const_iterator it = symbol_names_.find(feature[i]);
    if (it != symbol_names_.end()) {
      out << it->second;
    } else {
      // A symbol without a name prints as its number in parentheses, e.g. "(42)".
      out << "(" << feature[i] << ")";
    }
  }
  // Every list, the last one included, is followed by ", ", so a two-position token prints as
  // "{[a], [b], }".
  out << "], ";
}

void DebuggingTokenPrinter::token_dict_to_str(Token* const& token, std::stringstream& out) const {
  out << "{";
  const int n = token->symbols()->get_features_size();
  for (int r = 0; r < n; ++r) print_feature(token, static_cast<unsigned>(r), out);
  out << "}";
}

void DebuggingTokenPrinter::token_dict_to_str_multiline(Token* const& token,
                                                        std::stringstream& out) const {
  out << "{" << '\n';
  const int n = token->symbols()->get_features_size();
  for (int r = 0; r < n; ++r) {
    const unsigned row = static_cast<unsigned>(r);
    // Known positions take the stored names; longer sets fall back to attribute_position_name.
    out << '\t'
        << (row < position_names_.size() ? position_names_[row] : attribute_position_name(row))
        << ": ";
    print_feature(token, row, out);
    out << '\n';
  }
  out << "}" << '\n';
}

void DebuggingTokenPrinter::token_to_str(Token* const& token, std::stringstream* out) const {
  token_to_head(token, out);
  token_dict_to_str(token, *out);
}

void DebuggingTokenPrinter::token_to_str_multiline(Token* const& token,
                                                   std::stringstream* out) const {
  token_to_head(token, out);
  token_dict_to_str_multiline(token, *out);
}

// ---------------------------------------------------------------------------------------------

std::string SimpleTokenPritnter::prv_token_id_to_id_str(int symbol) const {
  return "[" + std::to_string(symbol) + "]";
}

std::string SimpleTokenPritnter::prv_token_to_id_str(Token* const& token) const {
  return prv_token_id_to_id_str(token->id_symbol());
}

// The simple printer writes only the bracketed id, e.g. "[-10]", in both forms and with no
// newline.
void SimpleTokenPritnter::token_to_str(Token* const& token, std::stringstream* out) const {
  *out << prv_token_to_id_str(token);
}

void SimpleTokenPritnter::token_to_str_multiline(Token* const& token,
                                                 std::stringstream* out) const {
  *out << prv_token_to_id_str(token);
}

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#ifndef KRESTAL_TOKEN_TOKEN_PRINTER_H
#define KRESTAL_TOKEN_TOKEN_PRINTER_H

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Token/Token.h"

namespace machines {
class DebugInfo;
}

namespace qzu {
namespace vrmal {
namespace oxa {

class DebuggingTokenPrinter;

// Renders tokens and symbol ids as text. The static operations go through one process-wide
// printer, global_printer: a SimpleTokenPritnter (bracketed numbers) until init installs a
// DebuggingTokenPrinter (names from the rules). Semantic extraction stores what these return
// in its results, so the formats are fixed.
class TokenPrinter {
 public:
  // Appends the single-line form of token.
  virtual void token_to_str(Token* const& token, std::stringstream* out) const = 0;
  // Appends the multi-line form of token.
  virtual void token_to_str_multiline(Token* const& token, std::stringstream* out) const = 0;
  // Id text of the token's id symbol (the first symbol of position 0).
  virtual std::string prv_token_to_id_str(Token* const& token) const = 0;
  // Id text of a symbol.
  virtual std::string prv_token_id_to_id_str(int symbol) const = 0;
  // Declared after the four operations above: their vtable slots come first.
  virtual ~TokenPrinter() {}

  // Makes printer the global printer (the previous one is released).
  static void init(const std::shared_ptr<DebuggingTokenPrinter>& printer);

  static std::string token_id_to_id_str(int symbol);
  static std::string token_to_id_str(Token* const& token);
  // The global printer's multi-line form.
  static std::string token_to_str(Token* const& token);
  // The token tree in pre-order, one token a line in single-line form, indented by depth tabs.
  static std::string token_trace_to_str(Token* const& token);
  static void token_trace_to_str(Token* const& token, int depth, std::stringstream* out);

  static std::shared_ptr<TokenPrinter> global_printer;
};

// Prints symbols with the names of a rules file's debug information; the wildcard prints as "*".
class DebuggingTokenPrinter : public TokenPrinter {
 public:
  DebuggingTokenPrinter(const machines::DebugInfo& info, int wildcard);

  // "name(begin, end, typed): {[..], [..], }"
  void token_to_str(Token* const& token, std::stringstream* out) const override;
  // The head, then "{", one line per position ("\tname: [..], "), "}" and a line end.
  void token_to_str_multiline(Token* const& token, std::stringstream* out) const override;
  std::string prv_token_to_id_str(Token* const& token) const override;
  // The symbol's name, or the empty text when it has none.
  std::string prv_token_id_to_id_str(int symbol) const override;

  void token_to_head(Token* const& token, std::stringstream* out) const;
  void print_feature(Token* const& token, unsigned row, std::stringstream& out) const;
  void token_dict_to_str(Token* const& token, std::stringstream& out) const;
  void token_dict_to_str_multiline(Token* const& token, std::stringstream& out) const;

 private:
  std::map<int, std::string> symbol_names_;
  std::vector<std::string> position_names_;
};

// Prints a symbol as "[" number "]"; both token forms are the id text of the token alone.
class SimpleTokenPritnter : public TokenPrinter {
 public:
  SimpleTokenPritnter() {}

  void token_to_str(Token* const& token, std::stringstream* out) const override;
  void token_to_str_multiline(Token* const& token, std::stringstream* out) const override;
  std::string prv_token_to_id_str(Token* const& token) const override;
  std::string prv_token_id_to_id_str(int symbol) const override;
};

// Names of attribute positions 0 to 6: "id", "cls", "pos", "lemma", "shape", "ne", "gazetteer".
const std::vector<std::string>& attribute_position_names();
// The name of a position; positions past the seventh are named "attr" and their number.
std::string attribute_position_name(unsigned position);

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#endif  // KRESTAL_TOKEN_TOKEN_PRINTER_H

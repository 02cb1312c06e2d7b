// oxa-cli RULES_FILE < messages.txt
//
// Builds the reply engine's recognizer over RULES_FILE (tokenizer, emoticons, pattern augmenters,
// gap filler, cascade, final filter, semantic programs) and prints one JSON line per input line:
//   {"text":"...","results":[{"type":"T","rule":"NAME","begin":0,"end":5,"value":{...}}]}
// begin and end are the token's byte offsets; the value's "beginIndex" and "endIndex" count
// characters. A line whose recognition fails prints {"text":"...","error":"..."}.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DataReaders/RulesData.h"
#include "RecognizerBuilder/RecognizerBuilder.h"
#include "SemanticExtraction/SemanticExtractorException.h"
#include "Token/DetachedToken.h"
#include "Token/TokenPrinter.h"
#include "mech_desc.pb.h"

namespace oxa = qzu::vrmal::oxa;
namespace se = qzu::vrmal::oxa::SemanticExtraction;

namespace {

// These empty tags only select which Recognizer instantiation the builder makes in main.
struct TextInput {};
struct IdOutput {};

void write_string(std::ostream& out, const std::string& text) {
  out << '"';
  // Each byte is read as unsigned, so bytes from 0x80 up reach the default branch and pass through
  // unchanged, keeping UTF-8 intact; as plain char they could compare below 0x20 and be escaped.
  for (unsigned char c : text) {
    switch (c) {
      case '"': out << "\\\""; break;
      case '\\': out << "\\\\"; break;
      case '\n': out << "\\n"; break;
      case '\r': out << "\\r"; break;
      case '\t': out << "\\t"; break;
      default:
        if (c < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out << escaped;
        } else {
          out << static_cast<char>(c);
        }
    }
  }
  out << '"';
}

// Strict JSON of a value: integers as numbers, texts escaped, keys in byte order.
void write_value(std::ostream& out, const se::Var_ptr& value) {
  // An empty variable prints null whatever its kind.
  if (value->isEmpty) {
    out << "null";
    return;
  }
  switch (value->value->which()) {
    case se::Var::kInt:
      out << value->as_int();
      return;
    case se::Var::kString:
      write_string(out, value->as_string());
      return;
    case se::Var::kDict: {
      // The map is copied and sorted so keys follow std::string byte comparison: "Question" comes
      // before "priority" because 'Q' is 0x51 and 'p' is 0x70.
      std::vector<std::pair<std::string, se::Var_ptr>> entries(value->as_map()->begin(),
                                                                value->as_map()->end());
      std::sort(entries.begin(), entries.end(),
                [](const std::pair<std::string, se::Var_ptr>& a,
                   const std::pair<std::string, se::Var_ptr>& b) { return a.first < b.first; });
      out << '{';
      for (size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) out << ',';
        write_string(out, entries[i].first);
        out << ':';
        write_value(out, entries[i].second);
      }
      out << '}';
      return;
    }
    // Every kind other than int, string and dict is written as a JSON array through as_seq.
    default: {
      out << '[';
      const auto& seq = *value->as_seq();
      for (size_t i = 0; i < seq.size(); ++i) {
        if (i > 0) out << ',';
        write_value(out, seq[i]);
      }
      out << ']';
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " RULES_FILE < messages.txt\n";
    return 2;
  }
  std::shared_ptr<oxa::Recognizer<TextInput, IdOutput>> recognizer;
  try {
    auto rules = std::make_shared<oxa::RulesData>(argv[1]);
    // The printer is set up once from the rules' debug names, before any line is handled, and each
    // result's rule name is later read from it.
    oxa::TokenPrinter::init(std::make_shared<oxa::DebuggingTokenPrinter>(
        rules->get_rules()->debug_info(), rules->get_rules()->signature().any_symbol()));
    oxa::RecognizerBuilder builder(rules);
    builder.add_tokenizer();
    builder.add_emoticon_annotator();
    builder.add_cascades();
    builder.add_semantic_extractors();
    recognizer = builder.build<TextInput, IdOutput>();
  } catch (const std::exception& e) {
    std::cerr << "oxa-cli: " << e.what() << "\n";
    return 1;
  }

  std::string line;
  while (std::getline(std::cin, line)) {
    // The text is written before recognition, so a failing line still carries it in its error
    // object.
    std::cout << "{\"text\":";
    write_string(std::cout, line);
    try {
      std::vector<se::Result> results = recognizer->recognize(line, "");
      std::vector<std::unique_ptr<oxa::Token>> tokens;
      // Each result's token goes under a unique_ptr, so all of them are deleted when the try block
      // is left; the raw pointers used below stay valid until then.
      for (const auto& result : results) tokens.emplace_back(result.token);
      std::cout << ",\"results\":[";
      for (size_t i = 0; i < results.size(); ++i) {
        if (i > 0) std::cout << ',';
        oxa::Token* token = results[i].token;
        std::cout << "{\"type\":";
        write_string(std::cout, token->type);
        std::cout << ",\"rule\":";
        write_string(std::cout, oxa::TokenPrinter::token_to_id_str(token));
        std::cout << ",\"begin\":" << token->begin << ",\"end\":" << token->end << ",\"value\":";
        write_value(std::cout, results[i].var);
        std::cout << '}';
      }
      std::cout << "]}\n";
    } catch (const se::SemanticExtractorException& e) {
      std::cout << ",\"error\":";
      write_string(std::cout, se::to_string(e));
      std::cout << "}\n";
    } catch (const std::exception& e) {
      std::cout << ",\"error\":";
      write_string(std::cout, e.what());
      std::cout << "}\n";
    }
  }
  return 0;
}

/*
 * Drives one recognition. InnerRecognizer runs the module pipeline over a document, groups its
 * final tokens by type and has the extractor that SemanticExtractorsFactory gives for each type
 * interpret its group. Each result's value tree then has its byte offsets rewritten to character
 * offsets through one table built per document. detach_results swaps each result's token for a
 * DetachedToken copy, so the results outlive the TokenFactory that owned the original tokens.
 */
#include "RecognizerBuilder/Recognizer.h"

#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "NLPPipeline/Tokenizer.h"
#include "SemanticExtraction/SemanticExtractorsFactory.h"
#include "Token/DetachedToken.h"

namespace qzu {
namespace vrmal {
namespace oxa {

using SemanticExtraction::Result;
using SemanticExtraction::Var;
using SemanticExtraction::Var_ptr;

namespace {

// A key whose lookup gives the empty value is left alone. Otherwise the byte offset becomes
// table[byte]. For "aé", if char_length gives 2 for the lead byte 0xC3, the table is {0,1,1,2}, so
// an endIndex of 3 becomes 2.
void remap_offset(const std::vector<int>& table, const Var_ptr& dict, const char* key) {
  Var_ptr offset = dict->get(key);
  if (offset->isEmpty) return;
  const int32_t byte = offset->as_int();
  // Only a program that writes its own offsets can put one outside the text.
  if (byte < 0 || static_cast<size_t>(byte) >= table.size()) {
    throw std::out_of_range(std::string(key) + " " + std::to_string(byte) +
                            " lies outside the text");
  }
  dict->put(key, Var::mk(table[byte]));
}

void remap(const std::vector<int>& table, const Var_ptr& value,
           std::unordered_set<const Var*>* rewritten) {
  if (value->isEmpty) throw std::runtime_error("unknown SemanticVariable type");
  // Ints and strings hold no offsets and end the walk; only dictionaries carry beginIndex and
  // endIndex.
  switch (value->value->which()) {
    case Var::kInt:
    case Var::kString:
      return;
    case Var::kDict: {
      // A child's value stored twice in its parent's value is one dictionary: rewrite it once.
      if (!rewritten->insert(value.get()).second) return;
      remap_offset(table, value, "beginIndex");
      remap_offset(table, value, "endIndex");
      // The visited set is filled before this recursion, so a dictionary that contains itself
      // further down is not walked again and the recursion ends.
      for (const auto& entry : *value->as_map()) remap(table, entry.second, rewritten);
      return;
    }
    case Var::kSeq:
      for (const auto& element : *value->as_seq()) remap(table, element, rewritten);
      return;
    default:
      throw std::runtime_error("unknown SemanticVariable type");
  }
}

}  // namespace

std::vector<int> byte_to_char_table(const std::string& text) {
  // The extra last entry gives an end offset equal to the text length a target.
  std::vector<int> table(text.size() + 1);
  size_t byte = 0;
  int character = 0;
  while (byte < text.size()) {
    size_t length = Tokenizer::char_length(static_cast<unsigned char>(text[byte]));
    // The byte < text.size() guard stops a multi-byte character cut off at the end of the text
    // from writing past the table. Its remaining bytes still share one character index.
    for (size_t i = 0; i < length && byte < text.size(); ++i) table[byte++] = character;
    ++character;
  }
  table[text.size()] = character;
  return table;
}

void remap_indices_to_chars(const std::vector<int>& table, Var_ptr value) {
  std::unordered_set<const Var*> rewritten;
  remap(table, value, &rewritten);
}

std::vector<Result> detach_results(const std::vector<Result>& results) {
  std::vector<std::unique_ptr<DetachedToken>> copies;
  copies.reserve(results.size());
  // All copies are made before any result is changed. If a later DetachedToken construction, or
  // the vector copy below, throws, the unique_ptrs free the copies already made.
  for (const Result& result : results) copies.emplace_back(new DetachedToken(result.token));
  std::vector<Result> detached(results);
  // Ownership passes to the returned results only here, after the last step that can throw.
  for (size_t i = 0; i < detached.size(); ++i) detached[i].token = copies[i].release();
  return detached;
}

InnerRecognizer::InnerRecognizer(NLPModule* pipeline,
                                 SemanticExtraction::RpnMachine::Programs_ptr programs,
                                 int n_attributes)
    : pipeline(pipeline), programs(std::move(programs)), n_attributes(n_attributes) {}

InnerRecognizer::~InnerRecognizer() { delete pipeline; }

std::vector<Result> InnerRecognizer::run_and_interpret(TokenFactory* factory,
                                                       TokenDoc_ptr* doc) const {
  run(factory, doc);
  // The pipeline runs even without programs; only the interpretation is skipped.
  if (!programs) return std::vector<Result>();
  return tokenDoc_to_result(doc);
}

void InnerRecognizer::run(TokenFactory* factory, TokenDoc_ptr* doc) const {
  if ((*doc)->text.empty()) return;
  pipeline->run(factory, *doc);
}

std::vector<Result> InnerRecognizer::tokenDoc_to_result(TokenDoc_ptr* doc) const {
  std::vector<Result> output;
  const TokenDoc_ptr& document = *doc;
  if (document->tokens.empty()) return output;

  SemanticExtraction::SemanticExtractorsFactory factory(programs, document);
  // The unordered_map leaves the order of the groups, and so the order of the output, unspecified;
  // it is not the token order.
  std::unordered_map<std::string, std::vector<Token*>> groups;
  for (Token* token : document->tokens) groups[token->type].push_back(token);

  const std::vector<int> table = byte_to_char_table(document->text);
  for (const auto& group : groups) {
    auto extractor = factory.get_extractor(group.first, document->text);
    std::vector<Result> results = extractor->interpret(group.second, document->variables);
    for (const Result& result : results) {
      // The result is stored before its offsets are rewritten. The stored copy holds the same
      // Var_ptr, so it sees the rewrite.
      output.push_back(result);
      remap_indices_to_chars(table, result.var);
    }
  }
  return output;
}

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

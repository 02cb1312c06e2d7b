// The extraction engine as one object: runs a text through the module pipeline, groups the final
// tokens by type, has each group interpreted by the rules' programs and returns self-contained
// results whose "beginIndex" and "endIndex" values count characters, not bytes.
#ifndef KRESTAL_RECOGNIZER_BUILDER_RECOGNIZER_H
#define KRESTAL_RECOGNIZER_BUILDER_RECOGNIZER_H

#include <memory>
#include <string>
#include <vector>

#include "NLPPipeline/NLPModule.h"
#include "Rpn/RpnMachine.h"
#include "SemanticExtraction/ISemanticExtractor.h"
#include "SemanticExtraction/Var.h"
#include "Token/TokenDoc.h"
#include "Token/TokenFactory.h"

namespace qzu {
namespace vrmal {
namespace oxa {

class InnerRecognizer {
 public:
  // Takes ownership of `pipeline`; `programs` may be null (then nothing is interpreted).
  InnerRecognizer(NLPModule* pipeline, SemanticExtraction::RpnMachine::Programs_ptr programs,
                  int n_attributes);
  ~InnerRecognizer();
  InnerRecognizer(const InnerRecognizer&) = delete;
  InnerRecognizer& operator=(const InnerRecognizer&) = delete;

  // Runs the pipeline over the document, then interprets its final tokens. The results' tokens
  // belong to `factory`.
  std::vector<SemanticExtraction::Result> run_and_interpret(TokenFactory* factory,
                                                            TokenDoc_ptr* doc) const;
  // Runs the pipeline; an empty text runs no module.
  void run(TokenFactory* factory, TokenDoc_ptr* doc) const;
  // Groups the final tokens by type, interprets every group and turns the results' offsets
  // into character offsets.
  std::vector<SemanticExtraction::Result> tokenDoc_to_result(TokenDoc_ptr* doc) const;

  int get_n_attributes() const { return n_attributes; }

 private:
  NLPModule* pipeline;
  SemanticExtraction::RpnMachine::Programs_ptr programs;
  int n_attributes;
};

// The engine for one pair of converter types of the caller; they add no data or behaviour here.
template <typename Input, typename Output>
class Recognizer {
 public:
  explicit Recognizer(std::unique_ptr<InnerRecognizer> inner) : inner_(std::move(inner)) {}

  // The results for `text`; `second` is not used. Each result's token is a new DetachedToken
  // that the caller deletes; each value is a dictionary. Failures of the pipeline, of the
  // semantic programs and of the offset rewriting are thrown.
  std::vector<SemanticExtraction::Result> recognize(const std::string& text,
                                                    const std::string& second);

 private:
  std::unique_ptr<InnerRecognizer> inner_;
};

// For a text of L bytes, L + 1 entries: entry b is the index of the character holding byte b
// (characters cut by their lead byte, as the tokenizer cuts them), entry L the character count.
std::vector<int> byte_to_char_table(const std::string& text);

// Rewrites every "beginIndex" and "endIndex" of the value tree through `table`. Throws
// std::runtime_error "unknown SemanticVariable type" for an empty value in the tree and
// std::out_of_range for an offset outside the table. A dictionary reachable twice is rewritten
// once.
void remap_indices_to_chars(const std::vector<int>& table, SemanticExtraction::Var_ptr value);

// Makes the detached copies of the results' tokens; the originals die with their factory.
std::vector<SemanticExtraction::Result> detach_results(
    const std::vector<SemanticExtraction::Result>& results);

template <typename Input, typename Output>
std::vector<SemanticExtraction::Result> Recognizer<Input, Output>::recognize(
    const std::string& text, const std::string& /*second*/) {
  TokenFactory factory(inner_->get_n_attributes());
  TokenDoc_ptr doc = std::make_shared<TokenDoc>(text);
  return detach_results(inner_->run_and_interpret(&factory, &doc));
}

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#endif  // KRESTAL_RECOGNIZER_BUILDER_RECOGNIZER_H

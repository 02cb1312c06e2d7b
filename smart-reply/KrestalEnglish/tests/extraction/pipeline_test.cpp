// NLPPipeline: module order, shared modules and failures.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NLPPipeline/NLPPipeline.h"
#include "NLPPipeline/Tokenizer.h"

namespace {

using qzu::vrmal::oxa::NLPModule;
using qzu::vrmal::oxa::NLPPipeline;
using qzu::vrmal::oxa::TokenDoc;
using qzu::vrmal::oxa::TokenDoc_ptr;
using qzu::vrmal::oxa::TokenFactory;

// Appends a filler token whose begin is the module's number, or throws.
class NumberedModule : public NLPModule {
 public:
  NumberedModule(int number, bool fail) : number_(number), fail_(fail) {}
  // The module either throws before touching the document or appends one zero-length filler at
  // [number, number), so the begins of the document's tokens record which modules ran and in what
  // order.
  void run(TokenFactory* factory, TokenDoc_ptr doc) const override {
    if (fail_) throw std::runtime_error("module " + std::to_string(number_) + " failed");
    doc->tokens.push_back(factory->make_token(&factory->filler_symbols, number_, number_));
  }

 private:
  int number_;
  bool fail_;
};

// Collects the begin of each token in list order; with NumberedModule this is the sequence of
// module numbers that ran.
std::vector<int> begins(const TokenDoc& doc) {
  std::vector<int> out;
  for (auto* t : doc.tokens) out.push_back(t->begin);
  return out;
}

TEST(NLPPipelineTest, RunsModulesInInsertionOrderAndCopiesShareThem) {
  auto shared = std::make_shared<NumberedModule>(2, false);
  NLPPipeline pipeline;
  pipeline.addModule(std::make_shared<NumberedModule>(1, false));
  pipeline.addModule(shared);
  pipeline.addModule(std::make_shared<NumberedModule>(3, false));
  pipeline.addModule(shared);
  NLPPipeline copy(pipeline);
  // The count of 5 is the local pointer, plus two entries in pipeline, plus two in copy: copying a
  // pipeline copies the pointers and leaves the modules shared.
  EXPECT_EQ(shared.use_count(), 5);

  TokenFactory factory(1);
  auto doc = std::make_shared<TokenDoc>("text");
  copy.run(&factory, doc);
  // The module added twice runs once at each of its places, giving 1, 2, 3, 2.
  EXPECT_EQ(begins(*doc), (std::vector<int>{1, 2, 3, 2}));

  // A pipeline is a module too.
  NLPPipeline outer;
  // A copy of the pipeline is wrapped as one module, so all four of its modules run before the
  // tokenizer does.
  outer.addModule(std::make_shared<NLPPipeline>(pipeline));
  outer.addModule(std::make_shared<qzu::vrmal::oxa::Tokenizer>());
  auto second = std::make_shared<TokenDoc>("a b");
  outer.run(&factory, second);
  // After the inner pipeline's 1, 2, 3, 2 come the tokenizer's tokens for "a b", which begin at 0,
  // 1 and 2.
  EXPECT_EQ(begins(*second), (std::vector<int>{1, 2, 3, 2, 0, 1, 2}));
}

TEST(NLPPipelineTest, FailureEndsTheRunAndKeepsEarlierWork) {
  NLPPipeline pipeline;
  pipeline.addModule(std::make_shared<NumberedModule>(1, false));
  pipeline.addModule(std::make_shared<NumberedModule>(2, true));
  pipeline.addModule(std::make_shared<NumberedModule>(3, false));
  TokenFactory factory(1);
  auto doc = std::make_shared<TokenDoc>("text");
  try {
    // The exception from module 2 leaves run unchanged; module 3 never runs, and the token from
    // module 1 stays in the document (checked below).
    pipeline.run(&factory, doc);
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "module 2 failed");
  }
  EXPECT_EQ(begins(*doc), (std::vector<int>{1}));
}

}  // namespace

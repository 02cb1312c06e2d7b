// The pipeline's results over the synthetic rule set, held to the output recorded before the
// cascade, sorting and emoticon paths were made faster: the same tokens (spans, types, symbols,
// children), the same values, in the same order. Running the test with
// KRESTAL_RECORD_RESULTS=<file> writes the output instead of comparing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "SyntheticRecognizer.h"
#include "Token/Token.h"

namespace {

namespace oxa = qzu::vrmal::oxa;
namespace se = qzu::vrmal::oxa::SemanticExtraction;

void print_token(const oxa::Token* token, int depth, std::ostream& out) {
  out << std::string(static_cast<size_t>(depth) * 2, ' ') << '[' << token->begin << ',' << token->end
      << ") '" << token->type << "'";
  const oxa::FeatureSet* set = token->symbols();
  for (int p = 0; p < set->get_features_size(); ++p) {
    out << " {";
    for (int symbol : (*set)[static_cast<unsigned>(p)]) out << ' ' << symbol;
    out << " }";
  }
  out << '\n';
  for (const oxa::Token* child : token->children) print_token(child, depth + 1, out);
}

std::string run_all() {
  auto recognizer = krestal_fixtures::build_synthetic_recognizer();
  std::vector<std::string> texts;
  for (size_t bytes : {20u, 100u, 250u, 500u}) {
    for (unsigned seed = 0; seed < 12; ++seed) texts.push_back(krestal_fixtures::synthetic_message(bytes, seed));
  }
  texts.push_back(krestal_fixtures::adversarial_text(3000));
  std::string invalid = krestal_fixtures::synthetic_message(500, 7);
  invalid[250] = '\xff';
  texts.push_back(invalid);
  texts.push_back("");
  texts.push_back(":) <3 ;-) (: 8] [8 :P");

  std::ostringstream out;
  for (const std::string& text : texts) {
    out << "== " << text << '\n';
    std::vector<se::Result> results = recognizer->recognize(text, "");
    for (se::Result& result : results) {
      print_token(result.token, 0, out);
      out << "  value " << result.var << '\n';
      delete result.token;
    }
  }
  return out.str();
}

TEST(RecordedResults, SyntheticRulesGiveTheRecordedOutput) {
  const std::string output = run_all();
  if (const char* path = std::getenv("KRESTAL_RECORD_RESULTS")) {
    std::ofstream(path, std::ios::binary) << output;
    GTEST_SKIP() << "recorded to " << path;
  }
  std::ifstream in(KRESTAL_RECORDED_RESULTS, std::ios::binary);
  ASSERT_TRUE(in) << KRESTAL_RECORDED_RESULTS;
  const std::string recorded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(output.size(), recorded.size());
  EXPECT_TRUE(output == recorded);
  // A second run over the same recognizer state gives the same again.
  EXPECT_TRUE(run_all() == recorded);
}

}  // namespace

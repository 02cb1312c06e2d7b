// Small builders for the value trees and token trees of the event and date-time tests.
#ifndef KRESTAL_TESTS_EVENTS_VALUE_TREES_H
#define KRESTAL_TESTS_EVENTS_VALUE_TREES_H

#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "SemanticExtraction/Var.h"
#include "Token/FeatureSet.h"
#include "Token/Token.h"
#include "Token/TokenFactory.h"

namespace events_test {

using qzu::vrmal::oxa::SemanticExtraction::Var;
using qzu::vrmal::oxa::SemanticExtraction::Var_ptr;

inline Var_ptr num(int value) { return Var::mk(static_cast<int32_t>(value)); }
inline Var_ptr str(const std::string& text) { return Var::mk(text); }

inline std::vector<std::string> split_path(const std::string& path) {
  std::vector<std::string> keys;
  std::istringstream in(path);
  for (std::string key; std::getline(in, key, '/');) keys.push_back(key);
  return keys;
}

// A dictionary holding each value at its slash-separated path ("date/point/d_of_w").
inline Var_ptr tree(std::initializer_list<std::pair<std::string, Var_ptr>> entries) {
  Var_ptr root = Var::mkd();
  for (const auto& entry : entries) root->put(split_path(entry.first), entry.second);
  return root;
}

// Tokens with one attribute position, whose id symbol is the one given.
class Tokens {
 public:
  Tokens() : factory_(1) {}

  qzu::vrmal::oxa::Token* make(int id, int begin, int end,
                               std::vector<qzu::vrmal::oxa::Token*> children = {}) {
    symbols_.push_back(std::unique_ptr<qzu::vrmal::oxa::FeatureSet>(
        new qzu::vrmal::oxa::FeatureSet(std::vector<int>{id})));
    qzu::vrmal::oxa::Token* token = factory_.make_token(symbols_.back().get(), begin, end);
    token->children = std::move(children);
    return token;
  }

 private:
  qzu::vrmal::oxa::TokenFactory factory_;
  std::vector<std::unique_ptr<qzu::vrmal::oxa::FeatureSet>> symbols_;
};

}  // namespace events_test

#endif  // KRESTAL_TESTS_EVENTS_VALUE_TREES_H

/*
 * Keeps per-class scores and rule ids for one named classification, and picks its top-scoring
 * class.
 */
#include "Lumivex/Classification.h"

namespace Lumivex {

Classification::Classification(const std::string& name, const std::string& cls) : name(name) {
  scores[cls] = 0.99;
}

Classification::Classification(const std::string& name, const std::map<std::string, double>& scores)
    : name(name), scores(scores) {}

std::string Classification::getPredictedClass() const {
  std::string result = "none";
  double best = 0.0;
  for (const auto& entry : scores) {
    // The comparison is strict and starts from 0. {"no":0.3,"yes":0.3} gives "no", the first in
    // map order, and {"a":0.0} gives "none".
    if (entry.second > best) {
      result = entry.first;
      best = entry.second;
    }
  }
  return result;
}

std::string Classification::getRuleId(const std::string& cls) const {
  auto found = class2RuleIds.find(cls);
  return found == class2RuleIds.end() ? std::string() : found->second;
}

void Classification::setRuleId(const std::string& cls, const std::string& ruleId) {
  // Overwrites any rule id already set for that class.
  class2RuleIds[cls] = ruleId;
}

void Classification::setClass2RuleIds(const std::map<std::string, std::string>& m) {
  class2RuleIds = m;
}

}  // namespace Lumivex

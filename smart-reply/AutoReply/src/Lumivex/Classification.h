#ifndef LUMIVEX_AUTOREPLY_CLASSIFICATION_H
#define LUMIVEX_AUTOREPLY_CLASSIFICATION_H

#include <map>
#include <string>

namespace Lumivex {

// One named classification result: a score per class and the identifier of the rule that produced
// each class. Other components read the fields directly. Copied by value.
class Classification {
 public:
  Classification() = default;
  // The single class `cls` with score 0.99.
  Classification(const std::string& name, const std::string& cls);
  Classification(const std::string& name, const std::map<std::string, double>& scores);
  virtual ~Classification() = default;

  // The class with the highest score, the first in name order among equal maxima; "none" when no
  // score is above 0 (a score that is not a number never wins).
  std::string getPredictedClass() const;
  // The rule identifier of `cls`, or an empty text.
  std::string getRuleId(const std::string& cls) const;
  void setRuleId(const std::string& cls, const std::string& ruleId);
  void setClass2RuleIds(const std::map<std::string, std::string>& m);

  std::string name;
  std::map<std::string, double> scores;
  std::map<std::string, std::string> class2RuleIds;
};

}  // namespace Lumivex

#endif  // LUMIVEX_AUTOREPLY_CLASSIFICATION_H

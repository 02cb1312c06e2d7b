#ifndef KRESTAL_DATA_READERS_STRING_REPRESENTATION_MAPPER_H
#define KRESTAL_DATA_READERS_STRING_REPRESENTATION_MAPPER_H

#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "Token/FeatureSet.h"

namespace qzu {
namespace vrmal {
namespace oxa {

class RulesData;

// Maps symbols to names and back for one rules file: the names of its debug information, and
// otherwise the position name, "_" and the value (cls_42). The wildcard is "*"; the value text
// "O" at any position stands for the wildcard.
class StringRepresentationMapper {
 public:
  class UnknownSymbolException : public std::runtime_error {
   public:
    explicit UnknownSymbolException(const std::string& message) : std::runtime_error(message) {}
  };

  explicit StringRepresentationMapper(const RulesData* rules);

  // Position name of ft, "_", value.
  std::string make_name(FeatureSet::FeatureType ft, std::string value) const;
  // The symbol's name whatever ft is, or make_name(ft, symbol in decimal).
  std::string str_from_id(FeatureSet::FeatureType ft, int symbol);
  // The symbol of a value text at positions 1 to 6 ("O" is the wildcard; at "gazetteer" a
  // one-letter prefix and dash are dropped). Throws UnknownSymbolException for an unknown name
  // and InvariantViolation for position ID.
  int id_from_str(FeatureSet::FeatureType ft, std::string text) const;

 private:
  std::unordered_map<std::string, int> name_to_symbol_;
  std::unordered_map<int, std::string> symbol_to_name_;
  std::vector<std::string> position_names_;
};

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#endif  // KRESTAL_DATA_READERS_STRING_REPRESENTATION_MAPPER_H

/*
 * Builds two name tables from a rules file's debug information and answers lookups in both
 * directions. str_from_id tries the recorded name first and falls back to a composed position
 * name. id_from_str always composes the name and looks it up, so only symbols that have a debug
 * name, plus the per-position wildcard names, can be read back.
 */
#include "DataReaders/StringRepresentationMapper.h"

#include "DataReaders/RulesData.h"
#include "Token/InvariantCheck.h"
#include "Token/Token.h"
#include "Token/TokenPrinter.h"
#include "mech_desc.pb.h"

namespace qzu {
namespace vrmal {
namespace oxa {

StringRepresentationMapper::StringRepresentationMapper(const RulesData* rules) {
  const machines::DebugInfo& info = rules->get_rules()->debug_info();
  for (const machines::DebugInfo_Symbol_to_name& mapping : info.symbol_mappings()) {
    // A name or symbol that is listed twice keeps its last pairing.
    name_to_symbol_[mapping.symbol_name()] = mapping.symbol();
    symbol_to_name_[mapping.symbol()] = mapping.symbol_name();
  }
  position_names_ = attribute_position_names();
  for (const std::string& position : position_names_) {
    // These entries let a prefixed gazetteer value such as "B-O" reach the wildcard once the
    // prefix is dropped.
    name_to_symbol_[position + "_O"] = Token::WILDCARD;
  }
  // Set after the loop, so "*" replaces any debug name recorded for the wildcard symbol.
  symbol_to_name_[Token::WILDCARD] = "*";
}

std::string StringRepresentationMapper::make_name(FeatureSet::FeatureType ft,
                                                  std::string value) const {
  const unsigned position = static_cast<unsigned>(ft);
  const std::string& name =
      position < position_names_.size() ? position_names_[position] : attribute_position_name(position);
  return name + "_" + value;
}

std::string StringRepresentationMapper::str_from_id(FeatureSet::FeatureType ft, int symbol) {
  std::unordered_map<int, std::string>::const_iterator it = symbol_to_name_.find(symbol);
  if (it != symbol_to_name_.end()) return it->second;
  return make_name(ft, std::to_string(symbol));
}

int StringRepresentationMapper::id_from_str(FeatureSet::FeatureType ft, std::string text) const {
  OXA_CHECK(ft != FeatureSet::FeatureType::ID);
  if (text == "O") return Token::WILDCARD;
  const std::string passed = text;
  // Example: "B-city" at the gazetteer position becomes "city"; a one-letter "B" is left as it is.
  if (ft == FeatureSet::FeatureType::GAZETTEER && text.size() > 1 && text[1] == '-') {
    text = text.substr(2);
  }
  const std::string name = make_name(ft, text);
  std::unordered_map<std::string, int>::const_iterator it = name_to_symbol_.find(name);
  if (it == name_to_symbol_.end()) {
    throw UnknownSymbolException("unknown symbol: " + passed + " (" + name + ")");
  }
  return it->second;
}

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

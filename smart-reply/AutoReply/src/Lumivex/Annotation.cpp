/*
 * Answers the Annotation's queries over its text, classification map and two-level map of
 * extracted values, so every lookup and list comes back in the maps' sorted key order. A missing
 * key gives either an exception (getClassification) or an empty or null result, depending on the
 * method.
 */
#include "Lumivex/Annotation.h"

namespace Lumivex {

std::string Annotation::getCoveredText(const Token& tok) const {
  // The length is the signed difference end - begin. substr cuts any length that runs past the end
  // of the text down to the rest of the text.
  return text.substr(static_cast<size_t>(tok.begin),
                     static_cast<size_t>(static_cast<long>(tok.end) - tok.begin));
}

bool Annotation::hasClassification(const std::string& name) const {
  return classifications.count(name) != 0;
}

const Classification& Annotation::getClassification(const std::string& name) const {
  return classifications.at(name);
}

void Annotation::getClassificationByPrefix(const std::string& part,
                                           std::vector<Classification>& out) const {
  // This is a substring match, not a prefix match: for the keys "emotion" and "intention", the
  // part "tion" matches both. An empty part matches every key.
  for (const auto& entry : classifications) {
    if (entry.first.find(part) != std::string::npos) out.push_back(entry.second);
  }
}

void Annotation::addCategory(const std::string& name, const Classification& c) {
  classifications[name] = c;
}

void Annotation::addCategory(const std::string& name, const std::string& cls) {
  addCategory(name, Classification(name, cls));
}

void Annotation::addExtractedValue(const std::string& type, const std::string& name,
                                   const std::string& value) {
  // operator[] creates the inner map and the list the first time they are used, so the (type,
  // name) pair needs no setup.
  extractedValues[type][name].push_back(value);
}

std::vector<std::string> Annotation::getExtractedTypes() const {
  std::vector<std::string> types;
  for (const auto& entry : extractedValues) types.push_back(entry.first);
  return types;
}

std::shared_ptr<std::vector<std::string>> Annotation::getExtractedValues(
    const std::string& type, const std::string& name) const {
  auto byType = extractedValues.find(type);
  if (byType == extractedValues.end()) return nullptr;
  auto byName = byType->second.find(name);
  if (byName == byType->second.end()) return nullptr;
  // Returns a new shared copy of the list, so changes made to it never reach the annotation.
  return std::make_shared<std::vector<std::string>>(byName->second);
}

std::vector<std::string> Annotation::getExtractedNames(const std::string& type) const {
  std::vector<std::string> names;
  auto byType = extractedValues.find(type);
  if (byType == extractedValues.end()) return names;
  for (const auto& entry : byType->second) names.push_back(entry.first);
  return names;
}

}  // namespace Lumivex

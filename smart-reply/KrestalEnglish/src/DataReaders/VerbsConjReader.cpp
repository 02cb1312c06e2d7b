/*
 * Loads a conjugation table into one word-to-verb-number bimap per column, where a line's verb
 * number is the count of accepted lines before it. A lookup finds the word's verb number in some
 * column, then reads the wanted column's right side to get back a word.
 */
#include "DataReaders/VerbsConjReader.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

namespace qzu {
namespace vrmal {
namespace oxa {

namespace {
const int kColumns = 7;
}  // namespace

VerbsConjReader::VerbsConjReader(std::string path) {
  // The seven columns are made before the file is opened, so an unreadable file still leaves seven
  // empty columns for the lookups to search.
  for (int k = 0; k < kColumns; ++k) forms[static_cast<VerbForm>(k)].reset(new Column());
  form_names = {{"FPSingular", FPSingular}, {"SPSingular", SPSingular},
                {"TPSingular", TPSingular}, {"FPPlural", FPPlural},
                {"SPPlural", SPPlural},     {"TPPlural", TPPlural}};

  std::ifstream in(path);
  if (!in) {
    std::cerr << "Couldn't open file " << path << std::endl;
    return;
  }
  int verb = 0;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words_in(line);
    std::vector<std::string> words;
    std::string word;
    while (words_in >> word) words.push_back(word);
    // A line with any other word count is skipped without using up a verb number.
    if (words.size() != static_cast<size_t>(kColumns)) continue;
    for (int k = 0; k < kColumns; ++k) {
      // A word already in the column stays with its earlier verb.
      forms[static_cast<VerbForm>(k)]->left.insert(Column::left_value_type(words[k], verb));
    }
    ++verb;
  }
}

std::string VerbsConjReader::getBasicForm(std::string word) {
  const Column& basic = *forms[BasicForm];
  // Columns are searched in order. A hit whose verb has no basic-form entry, because its basic
  // word already belonged to an earlier verb, moves on to the next column.
  for (int k = 0; k < kColumns; ++k) {
    const Column& column = *forms[static_cast<VerbForm>(k)];
    auto found = column.left.find(word);
    if (found == column.left.end()) continue;
    auto base = basic.right.find(found->second);
    if (base != basic.right.end()) return base->second;
  }
  return std::string();
}

std::string VerbsConjReader::getForm(std::string word, VerbForm form) {
  int verb = -1;
  for (int k = 0; k < kColumns; ++k) {
    const Column& column = *forms[static_cast<VerbForm>(k)];
    auto found = column.left.find(word);
    // The last column that holds the word decides. Example: a word held by verb 2 in column 1 and
    // by verb 7 in column 3 gives verb 7.
    if (found != column.left.end()) verb = found->second;
  }
  if (verb == -1) return word;
  auto target = forms.find(form);
  // Guards against a form value outside the seven columns.
  if (target == forms.end()) return word;
  auto answer = target->second->right.find(verb);
  if (answer == target->second->right.end()) return word;
  return answer->second;
}

std::string VerbsConjReader::getForm(std::string word, std::string form_name) {
  auto form = form_names.find(form_name);
  if (form == form_names.end()) return word;
  return getForm(word, form->second);
}

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

// A table of verb conjugations, loaded from a text file of one verb a line: the basic form and the
// six person-and-number forms, separated by white space. Answers which verb a word belongs to and
// what another form of that verb is.
#ifndef KRESTAL_DATA_READERS_VERBS_CONJ_READER_H
#define KRESTAL_DATA_READERS_VERBS_CONJ_READER_H

#include <map>
#include <memory>
#include <string>

#include <boost/bimap.hpp>
#include <boost/bimap/unordered_set_of.hpp>

namespace qzu {
namespace vrmal {
namespace oxa {

// The columns of the table; the basic form has no name.
enum VerbForm {
  BasicForm = 0,
  FPSingular = 1,
  SPSingular = 2,
  TPSingular = 3,
  FPPlural = 4,
  SPPlural = 5,
  TPPlural = 6,
};

class VerbsConjReader {
 public:
  // Loads the file. A file that cannot be opened leaves the reader empty and writes
  // "Couldn't open file <path>" to the standard error stream.
  explicit VerbsConjReader(std::string path);
  VerbsConjReader(const VerbsConjReader&) = delete;
  VerbsConjReader& operator=(const VerbsConjReader&) = delete;

  // The basic form of the verb `word` belongs to, or the empty text.
  std::string getBasicForm(std::string word);
  // The given form of the verb `word` belongs to, or `word` itself.
  std::string getForm(std::string word, VerbForm form);
  // The same with the form named "FPSingular" ... "TPPlural"; `word` itself for any other name.
  std::string getForm(std::string word, std::string form_name);

 private:
  // One column: word <-> verb number, unique on both sides.
  typedef boost::bimap<boost::bimaps::unordered_set_of<std::string>,
                       boost::bimaps::unordered_set_of<int>>
      Column;

  std::map<VerbForm, std::unique_ptr<Column>> forms;
  std::map<std::string, VerbForm> form_names;
};

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#endif  // KRESTAL_DATA_READERS_VERBS_CONJ_READER_H

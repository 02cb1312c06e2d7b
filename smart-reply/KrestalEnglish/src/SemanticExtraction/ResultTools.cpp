/*
 * Renders semantic values as text. Lists of values and lists of results share one writer that is
 * handed a getter for each element's value, and the date-time form writes its seven fields through
 * one field writer.
 */
#include "SemanticExtraction/ResultTools.h"

#include <iomanip>
#include <sstream>

namespace qzu {
namespace vrmal {
namespace oxa {

using SemanticExtraction::Var_ptr;

namespace {

// With no NUL byte, find gives npos and substr keeps the whole text.
std::string up_to_first_nul(const std::string& text) { return text.substr(0, text.find('\0')); }

template <typename It, typename ValueOf>
std::string list_form(It first, It last, ValueOf value_of) {
  std::ostringstream out;
  out << "[\n";
  for (It it = first; it != last; ++it) {
    value_of(*it)->jsonize(out);
    out << "\n";
    // The separator goes only between elements: two values give "[\n", a, "\n", ",\n", b, "\n",
    // "]\n".
    if (std::next(it) != last) out << ",\n";
  }
  out << "]\n";
  return up_to_first_nul(out.str());
}

void write_field(std::ostream& out, const Var_ptr& value, const char* key) {
  Var_ptr field = value->get(key);
  if (field->isEmpty) {
    out << "--";
  } else {
    // Width two pads only shorter text: 7 gives "07:", while 2017 stays "2017:".
    out << std::setw(2) << std::setfill('0') << std::right << field->as_string() << ":";
  }
}

}  // namespace

std::string ResultTools::variables_to_json(const Var_ptr& value) { return value->jsonize(); }

std::string ResultTools::variables_vec_to_json(const std::vector<Var_ptr>& values) {
  return list_form(values.begin(), values.end(), [](const Var_ptr& v) { return v; });
}

std::string ResultTools::results_to_json(const std::vector<SemanticExtraction::Result>& results) {
  return list_form(results.begin(), results.end(),
                   [](const SemanticExtraction::Result& r) { return r.var; });
}

std::string ResultTools::variables_to_time_str(Var_ptr value) {
  std::ostringstream out;
  for (const char* key : {"Y", "M", "D", "h", "m", "s"}) write_field(out, value, key);
  out << " | ";
  write_field(out, value, "dw");
  return out.str();
}

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

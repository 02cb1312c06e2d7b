/*
 * Implements the value tree of semantic extraction: each value is empty, an integer, a string, a
 * dictionary or a sequence, with the empty state marked by isEmpty. Containers hold shared
 * pointers, so one value can sit in several places. Inserts refuse any value that would make a
 * tree contain itself, which keeps the recursive walks finite. Reads are forgiving: a missing key
 * or index, and any read through an empty value, give an empty value, while the conversions
 * require a value of a fitting kind.
 */
#include "SemanticExtraction/Var.h"

#include <algorithm>
#include <limits>
#include <sstream>
#include <unordered_set>

#include "Token/InvariantCheck.h"

namespace qzu {
namespace vrmal {
namespace oxa {
namespace SemanticExtraction {

namespace {

const char kUnknownType[] = "unknown variable type";

// Base-10 conversion of an accepted integer text (an optional leading minus sign, then digits),
// saturating at the 32-bit bounds. Accumulates toward the sign so no step overflows.
int32_t saturating_parse(const std::string& text) {
  // The limit for negative text is 2147483648, one more than for positive text, so "-2147483648"
  // parses exactly.
  const bool negative = !text.empty() && text[0] == '-';
  const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                 : static_cast<int64_t>(std::numeric_limits<int32_t>::max());
  int64_t magnitude = 0;
  for (size_t i = negative ? 1 : 0; i < text.size(); ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    // Clamping as soon as the limit is reached ends the loop: "99999999999" reaches 9999999999 at
    // its tenth digit and gives 2147483647.
    if (magnitude >= limit) {
      magnitude = limit;
      break;
    }
  }
  // A lone "-" has no digits and gives 0.
  return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

bool is_integer_text(const std::string& text) {
  if (text.empty()) return false;
  // Only a leading minus is allowed, so "+5" and " 5" are rejected while "007" passes.
  if (text[0] != '-' && (text[0] < '0' || text[0] > '9')) return false;
  for (size_t i = 1; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

// Byte order of unsigned bytes; a key sorts before every longer key it begins.
bool key_less(const std::pair<std::string, Var_ptr>& a, const std::pair<std::string, Var_ptr>& b) {
  return std::lexicographical_compare(
      a.first.begin(), a.first.end(), b.first.begin(), b.first.end(),
      [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
}

}  // namespace

// The default value is empty and holds no variant, so every reader checks isEmpty before kind().
Var::Var() : isEmpty(true) {}

Var::~Var() = default;

// Each call makes a new empty value. get hands these out for missing keys and indices, and they
// are not stored in the container.
Var_ptr Var::make_empty() { return Var_ptr(new Var()); }

Var_ptr Var::mk(std::string text) {
  Var_ptr var(new Var());
  var->value.reset(new value_t(std::move(text)));
  var->isEmpty = false;
  return var;
}

Var_ptr Var::mk(int32_t number) {
  Var_ptr var(new Var());
  var->value.reset(new value_t(number));
  var->isEmpty = false;
  return var;
}

Var_ptr Var::mkd() {
  Var_ptr var(new Var());
  var->value.reset(new value_t(std::make_shared<map_t>()));
  var->isEmpty = false;
  return var;
}

Var_ptr Var::mks() {
  Var_ptr var(new Var());
  var->value.reset(new value_t(std::make_shared<seq_t>()));
  var->isEmpty = false;
  return var;
}

// Entries go in through put, so a repeated key keeps the later value.
Var_ptr Var::mk(std::initializer_list<std::pair<std::string, Var_ptr>> entries) {
  Var_ptr var = mkd();
  for (const auto& entry : entries) var->put(entry.first, entry.second);
  return var;
}

Var_ptr Var::mk(std::initializer_list<Var_ptr> elements) {
  Var_ptr var = mks();
  for (const auto& element : elements) var->append(element);
  return var;
}

Var_ptr Var::put(std::string key, Var_ptr var) {
  if (isEmpty) throw OperationOnEmptyVarException("can't add to empty value");
  if (kind() != kDict) throw VarTypeException("can't add key value pair to not a dict");
  check_not_inside(var);
  (*boost::get<map_ptr>(*value))[std::move(key)] = var;
  return var;
}

Var_ptr Var::put(const std::vector<std::string>& path, Var_ptr var) {
  if (path.empty()) throw VarTypeException("can't put a value at an empty path");
  return pom(shared_from_this(), path.size(), path.begin(), path.end(), var);
}

Var_ptr Var::put(std::initializer_list<std::string> path, Var_ptr var) {
  if (path.size() == 0) throw VarTypeException("can't put a value at an empty path");
  return pom(shared_from_this(), path.size(), path.begin(), path.end(), var);
}

Var_ptr Var::append(Var_ptr var) {
  if (isEmpty) throw OperationOnEmptyVarException("can't add to empty value");
  if (kind() != kSeq) throw VarTypeException("can't append to not a seq");
  check_not_inside(var);
  boost::get<seq_ptr>(*value)->push_back(var);
  return var;
}

bool Var::contains(const Var* other) const {
  // Walked with a list of its own rather than by recursion, and every container once: a value
  // shared by many places of the tree is not walked again.
  std::vector<const Var*> pending{this};
  std::unordered_set<const Var*> walked;
  while (!pending.empty()) {
    const Var* current = pending.back();
    pending.pop_back();
    if (current == other) return true;
    // Empty values and kinds below kDict are leaves and end their branch. A container already in
    // walked is skipped, which keeps the walk finite.
    if (current->isEmpty || current->kind() < kDict || !walked.insert(current).second) continue;
    if (current->kind() == kDict) {
      for (const auto& entry : *boost::get<map_ptr>(*current->value)) {
        if (entry.second) pending.push_back(entry.second.get());
      }
    } else if (current->kind() == kSeq) {
      for (const auto& element : *boost::get<seq_ptr>(*current->value)) {
        if (element) pending.push_back(element.get());
      }
    }
  }
  return false;
}

// Example: with a inside b, a->put("x", b) asks b->contains(a), finds a and throws. Putting a
// dictionary into itself is caught on the walk's first step.
void Var::check_not_inside(const Var_ptr& var) const {
  // Only a container can hold this one.
  if (var && !var->isEmpty && var->kind() >= kDict && var->contains(this))
    throw CyclicVarException("can't put a value inside itself");
}

Var_ptr Var::get(std::string key) {
  // An empty value answers every key with itself, so d->get("a")->get("b") is empty when "a" is
  // missing instead of throwing.
  if (isEmpty) return shared_from_this();
  if (kind() != kDict) throw VarTypeException("[" + jsonize() + "] is not a dict");
  const map_ptr& map = boost::get<map_ptr>(*value);
  auto found = map->find(key);
  // A missing key gives a new empty value and leaves the dictionary unchanged.
  if (found == map->end()) return make_empty();
  return found->second;
}

Var_ptr Var::get(std::initializer_list<std::string> path) {
  Var_ptr current = shared_from_this();
  for (const auto& key : path) current = current->get(key);
  return current;
}

Var_ptr Var::get(std::vector<std::string> path) {
  Var_ptr current = shared_from_this();
  for (const auto& key : path) current = current->get(key);
  return current;
}

Var_ptr Var::get(unsigned index) {
  if (isEmpty) return shared_from_this();
  if (kind() != kSeq) throw VarTypeException("[" + jsonize() + "]  is not a seq");
  const seq_ptr& seq = boost::get<seq_ptr>(*value);
  // index is unsigned, so the only miss is past the end, which gives a new empty value.
  if (index < seq->size()) return (*seq)[index];
  return make_empty();
}

size_t Var::size() const {
  if (isEmpty) return 0;
  switch (kind()) {
    case kInt:
    case kString:
      return 1;
    case kDict:
      return boost::get<map_ptr>(*value)->size();
    case kSeq:
      return boost::get<seq_ptr>(*value)->size();
    default:
      throw InternalInconsistncyException(kUnknownType);
  }
}

Var::map_ptr Var::as_map() const {
  // Empty and non-dictionary values give a null pointer, not an exception, so callers must test
  // the result.
  if (isEmpty || kind() != kDict) return map_ptr();
  return boost::get<map_ptr>(*value);
}

Var::seq_ptr Var::as_seq() const {
  if (isEmpty || kind() != kSeq) return seq_ptr();
  return boost::get<seq_ptr>(*value);
}

int32_t Var::as_int() const {
  // The conversions require a value: a call on the empty value is a broken invariant of the
  // caller, which stops the recognition like every other check of the engine.
  OXA_CHECK(!isEmpty);
  switch (kind()) {
    case kInt:
      return boost::get<int32_t>(*value);
    case kString: {
      const std::string& text = boost::get<std::string>(*value);
      // Text is accepted only in the form is_integer_text allows. Out-of-range digits saturate
      // rather than fail, e.g. "-99999999999" gives -2147483648.
      if (!is_integer_text(text)) throw VarTypeException("can't convert [" + text + "] to int");
      return saturating_parse(text);
    }
    default:
      throw VarTypeException("can't convert to int");
  }
}

int32_t Var::as_int(int32_t default_value) const {
  // The default covers only emptiness: a dictionary still throws VarTypeException.
  return isEmpty ? default_value : as_int();
}

std::string Var::as_string() const {
  OXA_CHECK(!isEmpty);
  switch (kind()) {
    case kInt:
      return std::to_string(boost::get<int32_t>(*value));
    case kString:
      return boost::get<std::string>(*value);
    default:
      throw VarTypeException("can't convert to string");
  }
}

std::string Var::as_string(const std::string& default_value) const {
  return isEmpty ? default_value : as_string();
}

void Var::jsonize(std::ostream& out) const {
  if (isEmpty) {
    // An empty value writes as {}, the same as an empty dictionary, so the output cannot tell the
    // two apart.
    out << "{}";
    return;
  }
  switch (kind()) {
    case kInt:
    case kString:
      // Integers are quoted like strings, so 5 and "5" both write as "5".
      out << '"' << as_string() << '"';
      return;
    case kDict: {
      const map_ptr& map = boost::get<map_ptr>(*value);
      std::vector<std::pair<std::string, Var_ptr>> entries(map->begin(), map->end());
      // Keys are sorted by unsigned bytes so the output does not depend on the map's order: keys
      // "b", "a" and "ab" write as a, ab, b.
      std::sort(entries.begin(), entries.end(), key_less);
      out << '{';
      for (size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) out << ',';
        out << '"' << entries[i].first << "\":";
        entries[i].second->jsonize(out);
      }
      out << '}';
      return;
    }
    case kSeq: {
      const seq_ptr& seq = boost::get<seq_ptr>(*value);
      out << '[';
      for (size_t i = 0; i < seq->size(); ++i) {
        if (i > 0) out << ',';
        (*seq)[i]->jsonize(out);
      }
      out << ']';
      return;
    }
    default:
      throw InternalInconsistncyException(kUnknownType);
  }
}

std::string Var::jsonize() const {
  std::ostringstream out;
  jsonize(out);
  return out.str();
}

// Rewrites every string below in place, while integers and empty values stay as they are. A string
// reachable through two places is one object, so it passes through fn once per place.
void Var::transform_string_values(std::function<std::string(const std::string&)> fn) {
  if (isEmpty) return;
  switch (kind()) {
    case kInt:
      return;
    case kString: {
      std::string& text = boost::get<std::string>(*value);
      text = fn(text);
      return;
    }
    case kDict:
      for (auto& entry : *boost::get<map_ptr>(*value)) entry.second->transform_string_values(fn);
      return;
    case kSeq:
      for (auto& element : *boost::get<seq_ptr>(*value)) element->transform_string_values(fn);
      return;
    default:
      throw InternalInconsistncyException(kUnknownType);
  }
}

std::ostream& operator<<(std::ostream& out, const Var& var) {
  // Prints the object's address, not its content; the Var_ptr overload below prints JSON.
  return out << static_cast<const void*>(&var);
}

std::ostream& operator<<(std::ostream& out, const Var_ptr& var) {
  var->jsonize(out);
  return out;
}

void copy_not_empty(const std::string& key, const Var_ptr& from, const Var_ptr& to) {
  Var_ptr found = from->get(key);
  // Copies as text, so an integer 7 arrives as "7". A missing key or an empty from adds nothing,
  // and a container found there throws on as_string.
  if (!found->isEmpty) to->put(key, Var::mk(found->as_string()));
}

}  // namespace SemanticExtraction
}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

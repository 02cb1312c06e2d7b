// Semantic values: the value trees in which semantic extraction states what a recognized token
// means. A value is empty, an integer, a string, a dictionary or a sequence; containers hold shared
// pointers, so a value put into two places is one value and a change to it is seen through both.
#ifndef KRESTAL_SEMANTIC_EXTRACTION_VAR_H
#define KRESTAL_SEMANTIC_EXTRACTION_VAR_H

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/variant.hpp>

namespace qzu {
namespace vrmal {
namespace oxa {
namespace SemanticExtraction {

// Base of the value exceptions; never raised by itself.
class VarException : public std::runtime_error {
 public:
  explicit VarException(const std::string& message) : std::runtime_error(message) {}
  ~VarException() override = default;
};

// An operation on a value of the wrong kind, or a failed conversion.
class VarTypeException : public VarException {
 public:
  explicit VarTypeException(const std::string& message) : VarException(message) {}
  ~VarTypeException() override = default;
};

// Adding an entry or element to the empty value.
class OperationOnEmptyVarException : public VarException {
 public:
  explicit OperationOnEmptyVarException(const std::string& message) : VarException(message) {}
  ~OperationOnEmptyVarException() override = default;
};

// Storing a value inside itself, directly or at any depth: a tree never contains itself, so that
// every walk over it ends and its shared pointers release it.
class CyclicVarException : public VarException {
 public:
  explicit CyclicVarException(const std::string& message) : VarException(message) {}
  ~CyclicVarException() override = default;
};

// A content whose kind is none of the four known ones.
class InternalInconsistncyException : public VarException {
 public:
  explicit InternalInconsistncyException(const std::string& message) : VarException(message) {}
  ~InternalInconsistncyException() override = default;
};

class Var;
typedef std::shared_ptr<Var> Var_ptr;

class Var : public std::enable_shared_from_this<Var> {
 public:
  typedef std::unordered_map<std::string, Var_ptr> map_t;
  typedef std::vector<Var_ptr> seq_t;
  typedef std::shared_ptr<map_t> map_ptr;
  typedef std::shared_ptr<seq_t> seq_ptr;
  // Content alternatives; users switch on which(): 0 integer, 1 string, 2 dictionary, 3 sequence.
  typedef boost::variant<int32_t, std::string, map_ptr, seq_ptr> value_t;

  enum Kind { kInt = 0, kString = 1, kDict = 2, kSeq = 3 };

  virtual ~Var();
  Var(const Var&) = delete;
  Var& operator=(const Var&) = delete;

  // Factories: the only way to make a value.
  static Var_ptr make_empty();
  static Var_ptr mk(std::string text);
  static Var_ptr mk(int32_t number);
  static Var_ptr mkd();
  static Var_ptr mks();
  // Dictionary from (key, value) pairs put in list order: a later pair replaces an earlier one.
  static Var_ptr mk(std::initializer_list<std::pair<std::string, Var_ptr>> entries);
  // Sequence holding the pointers in list order.
  static Var_ptr mk(std::initializer_list<Var_ptr> elements);

  // Dictionary: stores `value` under `key`, replacing any earlier entry. Returns `value`. Like
  // append, throws CyclicVarException when `value` is this value or holds it at any depth.
  Var_ptr put(std::string key, Var_ptr value);
  // Stores `value` at the end of `path`, making dictionaries on the way. Returns `value`.
  Var_ptr put(const std::vector<std::string>& path, Var_ptr value);
  Var_ptr put(std::initializer_list<std::string> path, Var_ptr value);
  // Sequence: adds `value` at the end. Returns `value`.
  Var_ptr append(Var_ptr value);

  // Dictionary lookup: the stored value, or a new empty value when the key is absent. On the empty
  // value, returns that same value.
  Var_ptr get(std::string key);
  // Key-by-key lookup; an empty path returns the value itself.
  Var_ptr get(std::initializer_list<std::string> path);
  Var_ptr get(std::vector<std::string> path);
  // Sequence element, or a new empty value past the end. On the empty value, returns that value.
  Var_ptr get(unsigned index);

  // 0 for the empty value, 1 for an integer or string, the entry or element count of a container.
  size_t size() const;

  // The live container, or null when the value is not of that kind.
  map_ptr as_map() const;
  seq_ptr as_seq() const;

  // Conversions. The forms without a default require a non-empty value: on the empty value they
  // throw InvariantViolation "!isEmpty".
  int32_t as_int() const;
  int32_t as_int(int32_t default_value) const;
  std::string as_string() const;
  std::string as_string(const std::string& default_value) const;

  // Compact JSON text form: integers as quoted decimal texts, strings raw, dictionary keys in byte
  // order, no blanks.
  void jsonize(std::ostream& out) const;
  std::string jsonize() const;

  // Replaces every string of the tree by fn(string); keys never change.
  void transform_string_values(std::function<std::string(const std::string&)> fn);

  // The path forms of put, over any iterator of key texts.
  template <typename It>
  static Var_ptr pom(Var_ptr start, size_t n, It first, It last, Var_ptr value);

  // True when `other` is this value or lies anywhere in its tree.
  bool contains(const Var* other) const;

  // True for the empty value, which has no content.
  bool isEmpty;
  // The content; null for the empty value.
  std::unique_ptr<value_t> value;

 private:
  Var();
  int kind() const { return value->which(); }
  // Throws CyclicVarException when storing `var` in this container would make it hold itself.
  void check_not_inside(const Var_ptr& var) const;
};

// Writes the address of the value (not its JSON form).
std::ostream& operator<<(std::ostream& out, const Var& var);
// Writes the JSON text form of the value.
std::ostream& operator<<(std::ostream& out, const Var_ptr& var);

// Copies the entry under `key` of `from` into `to` as a string, when it is not empty.
void copy_not_empty(const std::string& key, const Var_ptr& from, const Var_ptr& to);

template <typename It>
Var_ptr Var::pom(Var_ptr start, size_t n, It first, It last, Var_ptr value) {
  (void)last;
  if (n == 1) {
    start->put(*first, value);
    return value;
  }
  Var* target = start.get();
  It key = first;
  for (size_t i = 0; i + 1 < n; ++i, ++key) {
    if (target->isEmpty) throw boost::bad_get();
    map_ptr map = boost::get<map_ptr>(*target->value);
    auto found = map->find(*key);
    if (found != map->end() && !found->second->isEmpty &&
        found->second->value->which() == kDict) {
      target = found->second.get();
    } else {
      Var_ptr dict = mkd();
      target->put(*key, dict);
      target = dict.get();
    }
  }
  target->put(*key, value);
  return value;
}

}  // namespace SemanticExtraction
}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#endif  // KRESTAL_SEMANTIC_EXTRACTION_VAR_H

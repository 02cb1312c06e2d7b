// Double-array trie: builder and searchable array.
//
// A double array is a flat array of 32-bit units in which every trie node is
// one unit and a transition is one XOR and one comparison.
//
// Unit layout (stored little-endian in files):
//   bits    node unit                              value unit
//   0-7     label: byte leading into the node      value, low bits
//   8       has-leaf: a key ends here              value
//   9       offset-extension flag                  value
//   10-30   offset field                           value
//   31      0                                      1
// From a node at position p with unit u, the transition by byte c leads to
// q = p ^ offset(u) ^ c and exists only if label(unit[q]) == c. A node with
// has-leaf owns a value unit at p ^ offset(u) (the transition by byte 0).
// Offsets below 2^21 are stored shifted left by 10; larger ones (below 2^29,
// with the low 8 bits zero) shifted left by 2 with bit 9 set.
//
// Building takes a sorted keyset (ascending by unsigned bytes, a prefix
// before its extensions, no zero bytes inside a key). With values, keys go
// through a DAWG first so that equal suffix groups are placed once; without
// values, each key's value is its index.
//
// Every failure throws Darts::Details::Exception, whose text is this header's
// path, ":", a fixed line number, ": exception: " and the message. The line
// numbers are part of the message format and stay fixed.
#ifndef LUMIVEX_UTILITIES_DARTS_H
#define LUMIVEX_UTILITIES_DARTS_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <fstream>
#include <new>

#include "BinaryIO.h"

// Two macro levels are used so that DARTS_STRINGIFY expands its argument before DARTS_STRINGIFY_
// turns it into text; DARTS_STRINGIFY(768) becomes the literal "768".
#define DARTS_STRINGIFY_(x) #x
#define DARTS_STRINGIFY(x) DARTS_STRINGIFY_(x)
// The whole message is joined by string-literal concatenation at compile time, so `msg` must be a
// literal. Exception keeps only the pointer, and that pointer stays valid because literals have
// static storage.
#define DARTS_THROW_AT(line, msg) \
  throw ::Darts::Details::Exception(__FILE__ ":" DARTS_STRINGIFY(line) ": exception: " msg)

namespace Darts {
namespace Details {

// The unit layout assumes id_type is 32 bits wide; every shift and mask below is written for that
// width.
typedef char char_type;
typedef unsigned char uchar_type;
typedef unsigned int id_type;

// The one exception type of the double-array code.
class Exception : public std::exception {
 public:
  // The message is not copied. A null message makes what() return "", so callers never receive a
  // null pointer.
  explicit Exception(const char* msg = nullptr) noexcept : msg_(msg) {}
  Exception(const Exception& other) noexcept : std::exception(other), msg_(other.msg_) {}
  const char* what() const noexcept override { return msg_ != nullptr ? msg_ : ""; }

 private:
  const char* msg_;
};

// Read access to a unit word.
class DoubleArrayUnit {
 public:
  explicit DoubleArrayUnit(id_type unit = 0) : unit_(unit) {}
  bool has_leaf() const { return ((unit_ >> 8) & 1) == 1; }
  // Bit 31 is masked off, which leaves a 31-bit non-negative value. A value unit is therefore read
  // back as the int given to set_value.
  int value() const { return static_cast<int>(unit_ & ((1U << 31) - 1)); }
  // Bit 31 is kept, so a value unit never passes a label check.
  id_type label() const { return unit_ & ((1U << 31) | 0xFF); }
  // (unit_ & 512) >> 6 is 8 when bit 9 is set and 0 otherwise. For example, offset 0x200000 is
  // stored as (0x200000 << 2) | 0x200 = 0x800200; then 0x800200 >> 10 = 0x2000, and 0x2000 << 8 =
  // 0x200000. The low 8 bits of an extended offset are lost, which is why they must be zero.
  id_type offset() const { return (unit_ >> 10) << ((unit_ & (1U << 9)) >> 6); }
  id_type raw() const { return unit_; }

 private:
  id_type unit_;
};

// Growable buffer of plain elements.
template <typename T>
class AutoPool {
 public:
  AutoPool() : buf_(nullptr), size_(0), capacity_(0) {}
  ~AutoPool() { clear(); }
  AutoPool(const AutoPool&) = delete;
  AutoPool& operator=(const AutoPool&) = delete;

  const T& operator[](std::size_t id) const { return buf_[id]; }
  T& operator[](std::size_t id) { return buf_[id]; }
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  T* data() { return buf_; }

  void clear() {
    delete[] buf_;
    buf_ = nullptr;
    size_ = 0;
    capacity_ = 0;
  }

  void push_back(const T& value) { append(value); }
  // Only the count shrinks; the element stays in the buffer until it is overwritten.
  void pop_back() { --size_; }
  void append() {
    if (size_ == capacity_) resize_buf(size_ + 1);
    buf_[size_++] = T();
  }
  void append(const T& value) {
    if (size_ == capacity_) resize_buf(size_ + 1);
    buf_[size_++] = value;
  }

  void resize(std::size_t size) { resize(size, T()); }
  // Growing fills every new slot with `value`. Shrinking only lowers size_, and the old elements
  // stay in the buffer.
  void resize(std::size_t size, const T& value) {
    if (size > capacity_) resize_buf(size);
    while (size_ < size) buf_[size_++] = value;
    size_ = size;
  }

  void reserve(std::size_t size) {
    if (size > capacity_) resize_buf(size);
  }

 private:
  // At least twice the old capacity: exactly that; otherwise the smallest
  // power of two that is at least `size`.
  void resize_buf(std::size_t size) {
    // Example: capacity_ 4 asked for 5 gives 8, while capacity_ 8 asked for 300 gives exactly 300.
    // Each element is copied by assignment, so T must be default-constructible and
    // copy-assignable.
    std::size_t capacity;
    if (size >= capacity_ * 2) {
      capacity = size;
    } else {
      capacity = 1;
      while (capacity < size) capacity <<= 1;
    }
    T* buf = nullptr;
    try {
      // The new buffer is allocated before the old one is released. If the allocation fails, the
      // throw leaves the pool unchanged.
      buf = new T[capacity];
    } catch (const std::bad_alloc&) {
      DARTS_THROW_AT(768, "failed to resize pool: std::bad_alloc");
    }
    for (std::size_t i = 0; i < size_; ++i) buf[i] = buf_[i];
    delete[] buf_;
    buf_ = buf;
    capacity_ = capacity;
  }

  T* buf_;
  std::size_t size_;
  std::size_t capacity_;
};

// LIFO stack over AutoPool. top() and pop() assume the stack is not empty.
template <typename T>
class AutoStack {
 public:
  const T& top() const { return pool_[size() - 1]; }
  T& top() { return pool_[size() - 1]; }
  bool empty() const { return pool_.empty(); }
  std::size_t size() const { return pool_.size(); }
  void push(const T& value) { pool_.push_back(value); }
  void pop() { pool_.pop_back(); }
  void clear() { pool_.clear(); }

 private:
  AutoPool<T> pool_;
};

// Bit vector with a rank table.
class BitVector {
 public:
  BitVector() : ranks_(nullptr), num_ones_(0), size_(0) {}
  ~BitVector() { clear(); }
  BitVector(const BitVector&) = delete;
  BitVector& operator=(const BitVector&) = delete;

  // Bit `id` lives in word id / 32 at bit position id % 32. The caller keeps id below size().
  bool operator[](std::size_t id) const { return ((units_[id / 32] >> (id % 32)) & 1) == 1; }

  // Number of set bits at positions 0 to id.
  id_type rank(std::size_t id) const {
    // Needs build() to have run after the last set(), because ranks_ is only filled there.
    // Example: for id 37 the mask is ~0U >> 26 = 0x3F, which keeps bits 32 to 37 of word 1, and
    // those are added to ranks_[1].
    std::size_t unit_id = id / 32;
    return ranks_[unit_id] + pop_count(units_[unit_id] & (~0U >> (31 - (id % 32))));
  }

  void set(std::size_t id, bool bit) {
    if (bit) {
      units_[id / 32] |= 1U << (id % 32);
    } else {
      units_[id / 32] &= ~(1U << (id % 32));
    }
  }

  std::size_t num_ones() const { return num_ones_; }
  std::size_t size() const { return size_; }

  // A zero word is added every 32 bits, so each newly appended bit starts cleared.
  void append() {
    if ((size_ % 32) == 0) units_.append(0);
    ++size_;
  }

  void build() {
    delete[] ranks_;
    ranks_ = nullptr;
    try {
      // At least one slot is allocated, so ranks_ is never null after build(), even for an empty
      // vector. ranks_[i] ends up holding the count of ones in all words before word i.
      ranks_ = new id_type[units_.size() == 0 ? 1 : units_.size()];
    } catch (const std::bad_alloc&) {
      DARTS_THROW_AT(914, "failed to build rank index: std::bad_alloc");
    }
    num_ones_ = 0;
    for (std::size_t i = 0; i < units_.size(); ++i) {
      ranks_[i] = static_cast<id_type>(num_ones_);
      num_ones_ += pop_count(units_[i]);
    }
  }

  void clear() {
    units_.clear();
    delete[] ranks_;
    ranks_ = nullptr;
    num_ones_ = 0;
    size_ = 0;
  }

 private:
  // Counts bits in parallel: adjacent 1-, 2- and 4-bit fields are summed in turn, then the byte
  // sums are folded into the low byte. The largest possible result, 32, fits in 0xFF.
  static id_type pop_count(id_type unit) {
    unit = ((unit & 0xAAAAAAAA) >> 1) + (unit & 0x55555555);
    unit = ((unit & 0xCCCCCCCC) >> 2) + (unit & 0x33333333);
    unit = ((unit >> 4) + unit) & 0x0F0F0F0F;
    unit += unit >> 8;
    unit += unit >> 16;
    return unit & 0xFF;
  }

  AutoPool<id_type> units_;
  id_type* ranks_;
  std::size_t num_ones_;
  std::size_t size_;
};

// The keys handed to a build. Byte of key i at depth d is 0 once d reaches the
// key's given length; without lengths a key ends at its first zero byte.
template <typename T>
class Keyset {
 public:
  // Only the pointers are stored. The keys, lengths and values arrays must stay alive until the
  // build finishes.
  Keyset(std::size_t num_keys, const char_type* const* keys, const std::size_t* lengths,
         const T* values)
      : num_keys_(num_keys), keys_(keys), lengths_(lengths), values_(values) {}

  std::size_t num_keys() const { return num_keys_; }
  const char_type* keys(std::size_t id) const { return keys_[id]; }
  // Reading past the end returns 0, which is the terminator the builders branch on. Without
  // lengths, the read relies on the key's own zero byte.
  uchar_type keys(std::size_t key_id, std::size_t char_id) const {
    if (has_lengths() && char_id >= lengths_[key_id]) return '\0';
    return static_cast<uchar_type>(keys_[key_id][char_id]);
  }
  bool has_lengths() const { return lengths_ != nullptr; }
  std::size_t lengths(std::size_t id) const {
    if (has_lengths()) return lengths_[id];
    return std::strlen(keys_[id]);
  }
  bool has_values() const { return values_ != nullptr; }
  T values(std::size_t id) const {
    if (has_values()) return values_[id];
    // Without values, key i gets i. This is what gives each key its index as its value.
    return static_cast<T>(id);
  }

 private:
  std::size_t num_keys_;
  const char_type* const* keys_;
  const std::size_t* lengths_;
  const T* values_;
};

// ---------------------------------------------------------------- DAWG

class DawgNode {
 public:
  // For a terminator node (label 0) child_ holds the key's value instead of a child index.
  DawgNode() : child_(0), sibling_(0), label_('\0'), is_state_(false), has_sibling_(false) {}

  void set_child(id_type child) { child_ = child; }
  void set_sibling(id_type sibling) { sibling_ = sibling; }
  void set_value(int value) { child_ = static_cast<id_type>(value); }
  void set_label(uchar_type label) { label_ = label; }
  void set_is_state(bool is_state) { is_state_ = is_state; }
  void set_has_sibling(bool has_sibling) { has_sibling_ = has_sibling; }

  id_type child() const { return child_; }
  id_type sibling() const { return sibling_; }
  int value() const { return static_cast<int>(child_); }
  uchar_type label() const { return label_; }
  bool is_state() const { return is_state_; }
  bool has_sibling() const { return has_sibling_; }

  // The finished unit word: a terminator keeps its value, other nodes their
  // child with the state and sibling flags.
  id_type unit() const {
    // Terminator: value << 1 | sibling flag. Other nodes: child << 2 | state << 1 | sibling flag.
    // DawgUnit reads back value() as unit >> 1 and child() as unit >> 2.
    if (label_ == '\0') return (child_ << 1) | (has_sibling_ ? 1 : 0);
    return (child_ << 2) | (is_state_ ? 2 : 0) | (has_sibling_ ? 1 : 0);
  }

 private:
  id_type child_;
  id_type sibling_;
  uchar_type label_;
  bool is_state_;
  bool has_sibling_;
};

class DawgUnit {
 public:
  explicit DawgUnit(id_type unit = 0) : unit_(unit) {}
  id_type unit() const { return unit_; }
  id_type child() const { return unit_ >> 2; }
  bool has_sibling() const { return (unit_ & 1) == 1; }
  int value() const { return static_cast<int>(unit_ >> 1); }
  bool is_state() const { return (unit_ & 2) == 2; }

 private:
  id_type unit_;
};

// Directed acyclic word graph with merged suffix groups.
class DawgBuilder {
 public:
  DawgBuilder() : num_states_(0) {}
  DawgBuilder(const DawgBuilder&) = delete;
  DawgBuilder& operator=(const DawgBuilder&) = delete;

  // Index 0 is the root and also means "none" for child, sibling and hash-table slots.
  id_type root() const { return 0; }
  id_type child(id_type id) const { return units_[id].child(); }
  // After flush, a sibling group occupies consecutive units ordered by ascending label. Every unit
  // except the last carries has_sibling, so the next sibling is always at id + 1.
  id_type sibling(id_type id) const { return units_[id].has_sibling() ? id + 1 : 0; }
  int value(id_type id) const { return units_[id].value(); }
  bool is_leaf(id_type id) const { return label(id) == '\0'; }
  uchar_type label(id_type id) const { return labels_[id]; }
  bool is_intersection(id_type id) const { return is_intersections_[id]; }
  // rank - 1 turns a shared group's position into a dense 0-based index into
  // DoubleArrayBuilder::table_. This only works after finish() has built the rank table.
  id_type intersection_id(id_type id) const { return is_intersections_.rank(id) - 1; }
  std::size_t num_intersections() const { return is_intersections_.num_ones(); }
  std::size_t size() const { return units_.size(); }

  // Starts with a 1024-slot table and the root node and unit at index 0. num_states_ counts the
  // root. The root's label 0xFF keeps is_leaf(root) false, and the root sits at the bottom of
  // node_stack_ so that flush(0) can empty everything above it.
  void init() {
    table_.resize(kInitialTableSize, 0);
    append_node();
    append_unit();
    num_states_ = 1;
    nodes_[0].set_label(0xFF);
    node_stack_.push(0);
  }

  void finish() {
    flush(0);
    // The root is written last, after flush(0) has frozen its children, so its unit carries the
    // final child group index.
    units_[0] = DawgUnit(nodes_[0].unit());
    labels_[0] = nodes_[0].label();
    nodes_.clear();
    table_.clear();
    node_stack_.clear();
    recycle_bin_.clear();
    is_intersections_.build();
  }

  // Walks the path the key shares with the previous key, treating key_pos == length as a virtual
  // terminator byte 0. Only the most recent child, which has the largest label, is compared; this
  // is sufficient because keys arrive sorted. Example: after "ab", inserting "ac" matches 'a',
  // then finds 'c' > 'b'. The subtree under 'b' can no longer change, so it is flushed, and then
  // 'c' and a terminator are appended.
  void insert(const char_type* key, std::size_t length, int value) {
    if (value < 0) DARTS_THROW_AT(1213, "failed to insert key: negative value");
    if (length == 0) DARTS_THROW_AT(1216, "failed to insert key: zero-length key");

    id_type id = 0;
    std::size_t key_pos = 0;
    for (; key_pos <= length; ++key_pos) {
      const uchar_type key_label = key_pos < length ? static_cast<uchar_type>(key[key_pos]) : 0;
      if (key_pos < length && key_label == '\0') {
        DARTS_THROW_AT(1230, "failed to insert key: invalid null character");
      }
      const id_type child_id = nodes_[id].child();
      if (child_id == 0) break;
      const uchar_type unit_label = nodes_[child_id].label();
      if (key_label < unit_label) {
        DARTS_THROW_AT(1236, "failed to insert key: wrong key order");
      } else if (key_label > unit_label) {
        nodes_[child_id].set_has_sibling(true);
        flush(child_id);
        break;
      }
      id = child_id;
    }
    // The loop only runs past `length` when even the terminator matched, that is, when the key is
    // a duplicate.
    if (key_pos > length) return;  // already present: the first value stays

    for (; key_pos <= length; ++key_pos) {
      const uchar_type key_label = key_pos < length ? static_cast<uchar_type>(key[key_pos]) : 0;
      if (key_pos < length && key_label == '\0') {
        DARTS_THROW_AT(1230, "failed to insert key: invalid null character");
      }
      const id_type child_id = append_node();
      // Only the first child created under a node gets is_state. After flush it sits at the lowest
      // index of its group, and expand_table uses this flag to find the start of each group.
      if (nodes_[id].child() == 0) nodes_[child_id].set_is_state(true);
      nodes_[child_id].set_sibling(nodes_[id].child());
      nodes_[child_id].set_label(key_label);
      nodes_[id].set_child(child_id);
      node_stack_.push(child_id);
      id = child_id;
    }
    // The final node is the terminator, and its child field carries the value.
    nodes_[id].set_value(value);
  }

  void clear() {
    nodes_.clear();
    units_.clear();
    labels_.clear();
    is_intersections_.clear();
    table_.clear();
    node_stack_.clear();
    recycle_bin_.clear();
    num_states_ = 0;
  }

 private:
  static const std::size_t kInitialTableSize = 1 << 10;

  // Each node popped heads a sibling list whose subtrees were pushed later and therefore frozen
  // earlier. The list is either matched against an identical stored group, which is then marked
  // shared, or written as new units. Its nodes are then recycled, and the parent now on top of the
  // stack is pointed at the group.
  void flush(id_type id) {
    while (node_stack_.top() != id) {
      const id_type node_id = node_stack_.top();
      node_stack_.pop();

      // The table grows once the state count reaches three quarters of its size; for example, 1024
      // slots grow at 768 states.
      if (num_states_ >= table_.size() - (table_.size() >> 2)) expand_table();

      id_type num_siblings = 0;
      for (id_type i = node_id; i != 0; i = nodes_[i].sibling()) ++num_siblings;

      id_type hash_id;
      id_type match_id = find_node(node_id, &hash_id);
      if (match_id != 0) {
        is_intersections_.set(match_id, true);
      } else {
        id_type unit_id = 0;
        // unit_id ends at the last appended unit. Writing downward from the list head, which is
        // the newest node with the largest label, leaves the group in ascending label order.
        for (id_type i = 0; i < num_siblings; ++i) unit_id = append_unit();
        for (id_type i = node_id; i != 0; i = nodes_[i].sibling()) {
          units_[unit_id] = DawgUnit(nodes_[i].unit());
          labels_[unit_id] = nodes_[i].label();
          --unit_id;
        }
        match_id = unit_id + 1;
        table_[hash_id] = match_id;
        ++num_states_;
      }

      // `next` is read before the node goes to the recycle bin, because append_node may later
      // reset it.
      for (id_type i = node_id, next; i != 0; i = next) {
        next = nodes_[i].sibling();
        free_node(i);
      }
      nodes_[node_stack_.top()].set_child(match_id);
    }
    node_stack_.pop();
  }

  // Stored units never change, so rebuilding only the index is enough. Group heads are exactly the
  // units with a zero label or is_state, because a terminator always has the smallest label and so
  // opens its group.
  void expand_table() {
    const std::size_t table_size = table_.size() << 1;
    table_.clear();
    table_.resize(table_size, 0);
    for (std::size_t i = 1; i < units_.size(); ++i) {
      const id_type id = static_cast<id_type>(i);
      if (labels_[id] == '\0' || units_[id].is_state()) {
        id_type hash_id;
        find_unit(id, &hash_id);
        table_[hash_id] = id;
      }
    }
  }

  // The table has just been cleared, so the first empty slot reached by linear probing is the
  // place for this group.
  void find_unit(id_type id, id_type* hash_id) const {
    *hash_id = hash_unit(id) % table_.size();
    for (;; *hash_id = (*hash_id + 1) % table_.size()) {
      if (table_[*hash_id] == 0) break;
    }
  }

  // Returns 0 when no equal group exists. In that case *hash_id is left at the empty slot where
  // the new group is then recorded.
  id_type find_node(id_type node_id, id_type* hash_id) const {
    *hash_id = hash_node(node_id) % table_.size();
    for (;; *hash_id = (*hash_id + 1) % table_.size()) {
      const id_type unit_id = table_[*hash_id];
      if (unit_id == 0) break;
      if (are_equal(node_id, unit_id)) return unit_id;
    }
    return 0;
  }

  // The first loop checks that the stored group has as many units as the node list; it ends with
  // unit_id on the group's last unit. The second loop compares nodes (newest first) against units
  // walking downward. Children already point at frozen units, so equal words mean equal subtrees.
  bool are_equal(id_type node_id, id_type unit_id) const {
    for (id_type i = nodes_[node_id].sibling(); i != 0; i = nodes_[i].sibling()) {
      if (!units_[unit_id].has_sibling()) return false;
      ++unit_id;
    }
    if (units_[unit_id].has_sibling()) return false;
    for (id_type i = node_id; i != 0; i = nodes_[i].sibling(), --unit_id) {
      if (nodes_[i].unit() != units_[unit_id].unit() || nodes_[i].label() != labels_[unit_id]) {
        return false;
      }
    }
    return true;
  }

  // XOR makes the hash independent of member order, and both functions hash the same (label << 24)
  // ^ unit mix. A node list and its stored copy therefore land in the same probe chain.
  id_type hash_unit(id_type id) const {
    id_type hash_value = 0;
    for (; id != 0; ++id) {
      const id_type unit = units_[id].unit();
      const uchar_type label = labels_[id];
      hash_value ^= hash((static_cast<id_type>(label) << 24) ^ unit);
      if (!units_[id].has_sibling()) break;
    }
    return hash_value;
  }

  id_type hash_node(id_type id) const {
    id_type hash_value = 0;
    for (; id != 0; id = nodes_[id].sibling()) {
      const id_type unit = nodes_[id].unit();
      const uchar_type label = nodes_[id].label();
      hash_value ^= hash((static_cast<id_type>(label) << 24) ^ unit);
    }
    return hash_value;
  }

  // The bit vector, the units and the labels always grow together, so one index addresses all
  // three.
  id_type append_unit() {
    is_intersections_.append();
    units_.append();
    labels_.append();
    return static_cast<id_type>(is_intersections_.size() - 1);
  }

  // A recycled id is reset to a default node, so no stale child, sibling or flags carry over.
  id_type append_node() {
    id_type id;
    if (recycle_bin_.empty()) {
      id = static_cast<id_type>(nodes_.size());
      nodes_.append();
    } else {
      id = recycle_bin_.top();
      nodes_[id] = DawgNode();
      recycle_bin_.pop();
    }
    return id;
  }

  void free_node(id_type id) { recycle_bin_.push(id); }

  static id_type hash(id_type key) {
    key = ~key + (key << 15);  // (key << 15) - key - 1
    key = key ^ (key >> 12);
    key = key + (key << 2);
    key = key ^ (key >> 4);
    key = key * 2057;
    key = key ^ (key >> 16);
    return key;
  }

  AutoPool<DawgNode> nodes_;
  AutoPool<DawgUnit> units_;
  AutoPool<uchar_type> labels_;
  BitVector is_intersections_;
  AutoPool<id_type> table_;
  AutoStack<id_type> node_stack_;
  AutoStack<id_type> recycle_bin_;
  std::size_t num_states_;
};

// ---------------------------------------------------------------- placement

// A unit being built.
class DoubleArrayBuilderUnit {
 public:
  DoubleArrayBuilderUnit() : unit_(0) {}

  void set_has_leaf(bool has_leaf) {
    if (has_leaf) {
      unit_ |= 1U << 8;
    } else {
      unit_ &= ~(1U << 8);
    }
  }

  // Replaces the whole word and sets bit 31, turning the unit into a value unit. Any label or
  // has-leaf bit is discarded.
  void set_value(int value) { unit_ = static_cast<id_type>(value) | (1U << 31); }

  void set_label(uchar_type label) { unit_ = (unit_ & ~0xFFU) | label; }

  // Keeps bit 31, has-leaf and the label, and clears the old offset and extension bits. Offsets of
  // 2^21 or more lose their low 8 bits here; is_valid_offset only admits relative offsets where
  // those bits are zero.
  void set_offset(id_type offset) {
    if (offset >= 1U << 29) DARTS_THROW_AT(1458, "failed to modify unit: too large offset");
    unit_ &= (1U << 31) | (1U << 8) | 0xFF;
    if (offset < 1U << 21) {
      unit_ |= (offset << 10);
    } else {
      unit_ |= (offset << 2) | (1U << 9);
    }
  }

  id_type unit() const { return unit_; }

 private:
  id_type unit_;
};

// Bookkeeping of one position in the open blocks.
class DoubleArrayBuilderExtraUnit {
 public:
  DoubleArrayBuilderExtraUnit() : prev_(0), next_(0), is_fixed_(false), is_used_(false) {}

  void set_prev(id_type prev) { prev_ = prev; }
  void set_next(id_type next) { next_ = next; }
  void set_is_fixed(bool is_fixed) { is_fixed_ = is_fixed; }
  void set_is_used(bool is_used) { is_used_ = is_used; }

  id_type prev() const { return prev_; }
  id_type next() const { return next_; }
  bool is_fixed() const { return is_fixed_; }  // the position is taken
  bool is_used() const { return is_used_; }    // the position is some node's children offset

 private:
  id_type prev_;
  id_type next_;
  bool is_fixed_;
  bool is_used_;
};

class DoubleArrayBuilder {
 public:
  DoubleArrayBuilder() : extras_(nullptr), table_(nullptr), extras_head_(0) {}
  ~DoubleArrayBuilder() { clear(); }
  DoubleArrayBuilder(const DoubleArrayBuilder&) = delete;
  DoubleArrayBuilder& operator=(const DoubleArrayBuilder&) = delete;

  template <typename T>
  void build(const Keyset<T>& keyset) {
    if (keyset.has_values()) {
      DawgBuilder dawg_builder;
      build_dawg(keyset, &dawg_builder);
      build_from_dawg(dawg_builder);
      dawg_builder.clear();
    } else {
      build_from_keyset(keyset);
    }
  }

  // A new[] copy of the units; the caller owns it.
  void copy(std::size_t* size_ptr, id_type** buf_ptr) const {
    if (size_ptr != nullptr) *size_ptr = units_.size();
    if (buf_ptr != nullptr) {
      id_type* buf = new id_type[units_.size() == 0 ? 1 : units_.size()];
      for (std::size_t i = 0; i < units_.size(); ++i) buf[i] = units_[i].unit();
      *buf_ptr = buf;
    }
  }

  void clear() {
    units_.clear();
    delete[] extras_;
    extras_ = nullptr;
    labels_.clear();
    delete[] table_;
    table_ = nullptr;
    extras_head_ = 0;
  }

 private:
  // A block holds 256 units, one for each possible byte. Placement bookkeeping covers only the
  // newest 16 blocks (4096 positions).
  static const id_type kBlockSize = 256;
  static const id_type kNumExtraBlocks = 16;
  static const id_type kNumExtras = kBlockSize * kNumExtraBlocks;
  // Bits 21 to 28. A relative offset is encodable when either these bits or the low 8 bits are all
  // zero.
  static const id_type kUpperMask = 0xFF << 21;
  static const id_type kLowerMask = 0xFF;

  id_type num_blocks() const { return static_cast<id_type>(units_.size() / kBlockSize); }
  id_type num_units() const { return static_cast<id_type>(units_.size()); }

  // extras_ is a ring of 4096 entries indexed modulo kNumExtras, so each position shares its entry
  // with positions 4096 apart. expand_units finalizes the oldest block before the entry is reused.
  const DoubleArrayBuilderExtraUnit& extras(id_type id) const { return extras_[id % kNumExtras]; }
  DoubleArrayBuilderExtraUnit& extras(id_type id) { return extras_[id % kNumExtras]; }

  void allocate_extras() {
    delete[] extras_;
    extras_ = new DoubleArrayBuilderExtraUnit[kNumExtras];
  }

  // Marking position 0 as used keeps it from being chosen as any node's base. Offset 1 survives
  // only when nothing is placed under the root, that is, for an empty keyset.
  void reserve_root() {
    reserve_id(0);
    extras(0).set_is_used(true);
    units_[0].set_offset(1);
    units_[0].set_label('\0');
  }

  template <typename T>
  void build_dawg(const Keyset<T>& keyset, DawgBuilder* dawg_builder) {
    dawg_builder->init();
    for (std::size_t i = 0; i < keyset.num_keys(); ++i) {
      dawg_builder->insert(keyset.keys(i), keyset.lengths(i), keyset.values(i));
    }
    dawg_builder->finish();
  }

  // Capacity is reserved up front as a power of two at least as large as the DAWG. table_ maps
  // each shared group's index to the base where its children were placed, with 0 meaning not yet
  // placed.
  void build_from_dawg(const DawgBuilder& dawg) {
    std::size_t num_units = 1;
    while (num_units < dawg.size()) num_units <<= 1;
    units_.reserve(num_units);

    delete[] table_;
    table_ = new id_type[dawg.num_intersections() == 0 ? 1 : dawg.num_intersections()]();
    allocate_extras();

    reserve_root();
    if (dawg.child(dawg.root()) != 0) build_from_dawg(dawg, dawg.root(), 0);
    fix_all_blocks();

    delete[] extras_;
    extras_ = nullptr;
    labels_.clear();
    delete[] table_;
    table_ = nullptr;
  }

  // When a shared child group has already been placed, this node reuses its base as long as the
  // relative offset is encodable. Example: base 0x1234 seen from dic_id 0x34 gives 0x1200, whose
  // bits 21 to 28 are zero, so it is encodable. Checking only the first child for a leaf is enough
  // because a terminator, with label 0, always comes first.
  void build_from_dawg(const DawgBuilder& dawg, id_type dawg_id, id_type dic_id) {
    id_type dawg_child_id = dawg.child(dawg_id);
    if (dawg.is_intersection(dawg_child_id)) {
      const id_type intersection_id = dawg.intersection_id(dawg_child_id);
      id_type offset = table_[intersection_id];
      if (offset != 0) {
        offset ^= dic_id;
        if (!(offset & kUpperMask) || !(offset & kLowerMask)) {
          if (dawg.is_leaf(dawg_child_id)) units_[dic_id].set_has_leaf(true);
          units_[dic_id].set_offset(offset);
          return;
        }
      }
    }

    const id_type offset = arrange_from_dawg(dawg, dawg_id, dic_id);
    if (dawg.is_intersection(dawg_child_id)) {
      table_[dawg.intersection_id(dawg_child_id)] = offset;
    }

    // Terminator children are not descended into; arrange_from_dawg already wrote their value at
    // base ^ 0.
    do {
      const uchar_type child_label = dawg.label(dawg_child_id);
      if (child_label != '\0') build_from_dawg(dawg, dawg_child_id, offset ^ child_label);
      dawg_child_id = dawg.sibling(dawg_child_id);
    } while (dawg_child_id != 0);
  }

  // Labels are collected in ascending order, so labels_[0] is the smallest. A base is then chosen
  // where every child position is free, and the parent stores the relative offset dic_id ^ base.
  // The base is marked used so that no other node is given the same base.
  id_type arrange_from_dawg(const DawgBuilder& dawg, id_type dawg_id, id_type dic_id) {
    labels_.resize(0);
    id_type dawg_child_id = dawg.child(dawg_id);
    while (dawg_child_id != 0) {
      labels_.append(dawg.label(dawg_child_id));
      dawg_child_id = dawg.sibling(dawg_child_id);
    }

    const id_type offset = find_valid_offset(dic_id);
    units_[dic_id].set_offset(dic_id ^ offset);

    dawg_child_id = dawg.child(dawg_id);
    for (std::size_t i = 0; i < labels_.size(); ++i) {
      const id_type dic_child_id = offset ^ labels_[i];
      reserve_id(dic_child_id);
      if (dawg.is_leaf(dawg_child_id)) {
        units_[dic_id].set_has_leaf(true);
        units_[dic_child_id].set_value(dawg.value(dawg_child_id));
      } else {
        units_[dic_child_id].set_label(labels_[i]);
      }
      dawg_child_id = dawg.sibling(dawg_child_id);
    }
    extras(offset).set_is_used(true);
    return offset;
  }

  template <typename T>
  void build_from_keyset(const Keyset<T>& keyset) {
    // Without values there is no DAWG. Each key is placed straight from the sorted keyset, and
    // shared suffixes are not merged.
    std::size_t num_units = 1;
    while (num_units < keyset.num_keys()) num_units <<= 1;
    units_.reserve(num_units);

    allocate_extras();
    reserve_root();
    if (keyset.num_keys() > 0) build_from_keyset(keyset, 0, keyset.num_keys(), 0, 0);
    fix_all_blocks();

    delete[] extras_;
    extras_ = nullptr;
    labels_.clear();
  }

  // The keys in [begin, end) share their first `depth` bytes. Keys ending here come first because
  // the input is sorted, and they are skipped. Each run of equal bytes is then recursed into.
  // Example: under "a", the keys "a", "ab" and "ac" give bytes 0, 'b' and 'c'; "a" is skipped, and
  // "ab" and "ac" each get a recursion.
  template <typename T>
  void build_from_keyset(const Keyset<T>& keyset, std::size_t begin, std::size_t end,
                         std::size_t depth, id_type dic_id) {
    const id_type offset = arrange_from_keyset(keyset, begin, end, depth, dic_id);

    while (begin < end && keyset.keys(begin, depth) == '\0') ++begin;
    if (begin == end) return;

    std::size_t last_begin = begin;
    uchar_type last_label = keyset.keys(begin, depth);
    while (++begin < end) {
      const uchar_type label = keyset.keys(begin, depth);
      if (label != last_label) {
        build_from_keyset(keyset, last_begin, begin, depth + 1, offset ^ last_label);
        last_begin = begin;
        last_label = label;
      }
    }
    build_from_keyset(keyset, last_begin, end, depth + 1, offset ^ last_label);
  }

  template <typename T>
  id_type arrange_from_keyset(const Keyset<T>& keyset, std::size_t begin, std::size_t end,
                              std::size_t depth, id_type dic_id) {
    labels_.resize(0);
    // When several keys end at the same depth, only the first one's value is kept. This relies on
    // T being able to hold -1.
    T value = -1;
    for (std::size_t i = begin; i < end; ++i) {
      const uchar_type label = keyset.keys(i, depth);
      if (label == '\0') {
        // A zero byte before the given length is a zero byte inside the key and is rejected.
        if (keyset.has_lengths() && depth < keyset.lengths(i)) {
          DARTS_THROW_AT(1807, "failed to build double-array: invalid null character");
        } else if (keyset.values(i) < 0) {
          DARTS_THROW_AT(1810, "failed to build double-array: negative value");
        }
        if (value == -1) value = keyset.values(i);
      }
      if (labels_.empty()) {
        labels_.append(label);
      } else if (label != labels_[labels_.size() - 1]) {
        if (label < labels_[labels_.size() - 1]) {
          DARTS_THROW_AT(1826, "failed to build double-array: wrong key order");
        }
        labels_.append(label);
      }
    }

    const id_type offset = find_valid_offset(dic_id);
    units_[dic_id].set_offset(dic_id ^ offset);

    for (std::size_t i = 0; i < labels_.size(); ++i) {
      const id_type dic_child_id = offset ^ labels_[i];
      reserve_id(dic_child_id);
      if (labels_[i] == '\0') {
        units_[dic_id].set_has_leaf(true);
        units_[dic_child_id].set_value(static_cast<int>(value));
      } else {
        units_[dic_child_id].set_label(labels_[i]);
      }
    }
    extras(offset).set_is_used(true);
    return offset;
  }

  id_type find_valid_offset(id_type id) const {
    // A head at or beyond num_units() means there are no free positions. A base in a fresh block
    // copies id's low byte, so the relative offset's low byte is zero. Example: num_units 512 and
    // id 0x1A3 give base 0x2A3, and 0x1A3 ^ 0x2A3 = 0x300.
    if (extras_head_ >= num_units()) return num_units() | (id & kLowerMask);

    id_type unfixed_id = extras_head_;
    do {
      // Each free position is tried as the home of the smallest label. XOR with a byte changes
      // only the low 8 bits, so every child position stays inside the same 256-unit block.
      const id_type offset = unfixed_id ^ labels_[0];
      if (is_valid_offset(id, offset)) return offset;
      unfixed_id = extras(unfixed_id).next();
    } while (unfixed_id != extras_head_);

    return num_units() | (id & kLowerMask);
  }

  // labels_[0] lands on the free position being tried. Only the other labels need their positions
  // checked for being taken.
  bool is_valid_offset(id_type id, id_type offset) const {
    if (extras(offset).is_used()) return false;
    const id_type rel_offset = id ^ offset;
    if ((rel_offset & kLowerMask) && (rel_offset & kUpperMask)) return false;
    for (std::size_t i = 1; i < labels_.size(); ++i) {
      if (extras(offset ^ labels_[i]).is_fixed()) return false;
    }
    return true;
  }

  // Unlinks the position from the circular free list. When the list empties (next equals itself),
  // the head becomes num_units(), which find_valid_offset and expand_units treat as "no free
  // position".
  void reserve_id(id_type id) {
    if (id >= num_units()) expand_units();

    if (id == extras_head_) {
      extras_head_ = extras(id).next();
      if (extras_head_ == id) extras_head_ = num_units();
    }
    extras(extras(id).prev()).set_next(extras(id).next());
    extras(extras(id).next()).set_prev(extras(id).prev());
    extras(id).set_is_fixed(true);
  }

  // Adds one 256-unit block. Once the window would exceed 16 blocks, the oldest block in it is
  // finalized and the new block's aliased ring entries are reset. The new positions are then
  // spliced in just before the head. When the head equals src_num_units, the splice reduces to the
  // new block's own ring.
  void expand_units() {
    const id_type src_num_units = num_units();
    const id_type src_num_blocks = num_blocks();
    const id_type dest_num_units = src_num_units + kBlockSize;
    const id_type dest_num_blocks = src_num_blocks + 1;

    if (dest_num_blocks > kNumExtraBlocks) fix_block(src_num_blocks - kNumExtraBlocks);

    units_.resize(dest_num_units);

    if (dest_num_blocks > kNumExtraBlocks) {
      for (id_type id = src_num_units; id < dest_num_units; ++id) {
        extras(id).set_is_used(false);
        extras(id).set_is_fixed(false);
      }
    }

    for (id_type i = src_num_units + 1; i < dest_num_units; ++i) {
      extras(i - 1).set_next(i);
      extras(i).set_prev(i - 1);
    }

    extras(src_num_units).set_prev(dest_num_units - 1);
    extras(dest_num_units - 1).set_next(src_num_units);

    extras(src_num_units).set_prev(extras(extras_head_).prev());
    extras(dest_num_units - 1).set_next(extras_head_);

    extras(extras(extras_head_).prev()).set_next(src_num_units);
    extras(extras_head_).set_prev(dest_num_units - 1);
  }

  // Only blocks still inside the window remain; older ones were finalized as they left it.
  void fix_all_blocks() {
    id_type begin = 0;
    if (num_blocks() > kNumExtraBlocks) begin = num_blocks() - kNumExtraBlocks;
    const id_type end = num_blocks();
    for (id_type block_id = begin; block_id != end; ++block_id) fix_block(block_id);
  }

  // A free unit at q gets label q ^ u, where u is a base no node uses. A transition from base b by
  // byte c reaches q = b ^ c and needs label(q) == c, which means b == u. That never holds, so
  // filler units never match.
  void fix_block(id_type block_id) {
    const id_type begin = block_id * kBlockSize;
    const id_type end = begin + kBlockSize;

    id_type unused_offset = 0;
    for (id_type offset = begin; offset != end; ++offset) {
      if (!extras(offset).is_used()) {
        unused_offset = offset;
        break;
      }
    }

    for (id_type id = begin; id != end; ++id) {
      if (!extras(id).is_fixed()) {
        reserve_id(id);
        units_[id].set_label(static_cast<uchar_type>(id ^ unused_offset));
      }
    }
  }

  AutoPool<DoubleArrayBuilderUnit> units_;
  DoubleArrayBuilderExtraUnit* extras_;
  AutoPool<uchar_type> labels_;
  id_type* table_;
  id_type extras_head_;
};

}  // namespace Details

// The searchable double array. Only DoubleArrayImpl<void, void, int, void>
// is used.
template <typename, typename, typename T, typename>
class DoubleArrayImpl {
 public:
  typedef T value_type;
  typedef Details::char_type key_type;
  typedef Details::id_type unit_type;

  DoubleArrayImpl() : size_(0), array_(nullptr), buf_(nullptr) {}
  virtual ~DoubleArrayImpl() { clear(); }
  DoubleArrayImpl(const DoubleArrayImpl&) = delete;
  DoubleArrayImpl& operator=(const DoubleArrayImpl&) = delete;

  void clear() {
    size_ = 0;
    array_ = nullptr;
    delete[] buf_;
    buf_ = nullptr;
  }

  std::size_t unit_size() const { return sizeof(unit_type); }
  std::size_t size() const { return size_; }
  std::size_t total_size() const { return unit_size() * size(); }
  const unit_type* array() const { return array_; }

  // The unit at `id` (id < size()).
  Details::DoubleArrayUnit unit(std::size_t id) const { return Details::DoubleArrayUnit(array_[id]); }

  // Builds from a sorted keyset. With `values`, key i gets values[i] (keys go
  // through the DAWG); without, key i gets i. On failure nothing is installed.
  int build(std::size_t num_keys, const key_type* const* keys, const std::size_t* lengths = nullptr,
            const value_type* values = nullptr) {
    Details::Keyset<value_type> keyset(num_keys, keys, lengths, values);
    Details::DoubleArrayBuilder builder;
    builder.build(keyset);

    std::size_t size = 0;
    unit_type* buf = nullptr;
    // copy hands over a new[] buffer, which this object then owns through buf_ and releases in
    // clear().
    builder.copy(&size, &buf);

    clear();
    size_ = size;
    array_ = buf;
    buf_ = buf;
    return 0;
  }

  // Reads an array stored as an integer record (the byte count N) followed by
  // N / 4 little-endian units. A count that is negative, beyond 0x1FFFFFFF
  // units or beyond what the stream still holds throws before anything is
  // allocated; the current array then stays. A trailing remainder below 4
  // bytes is not read.
  int open(std::ifstream& in) {
    int byte_count = 0;
    Lumivex::BinaryIO::read(in, byte_count);
    const long long count = byte_count;
    if (count < 0 || (count >> 2) > 0x1FFFFFFF ||
        count > Lumivex::BinaryIO::remaining(in)) {
      DARTS_THROW_AT(397, "failed to open double-array: std::bad_alloc");
    }
    const std::size_t num_units = static_cast<std::size_t>(count >> 2);
    unit_type* buf = nullptr;
    try {
      // Value-initialized. The bytes are reset on every round, so a short read yields zero bytes
      // rather than leftovers. Bytes are assembled little-endian whatever the host order; for
      // example, 01 02 00 80 becomes 0x80000201, a value unit holding 0x201.
      buf = new unit_type[num_units == 0 ? 1 : num_units]();
    } catch (const std::bad_alloc&) {
      DARTS_THROW_AT(397, "failed to open double-array: std::bad_alloc");
    }
    for (std::size_t i = 0; i < num_units; ++i) {
      unsigned char bytes[4] = {0, 0, 0, 0};
      in.read(reinterpret_cast<char*>(bytes), 4);
      buf[i] = static_cast<unit_type>(bytes[0]) | (static_cast<unit_type>(bytes[1]) << 8) |
               (static_cast<unit_type>(bytes[2]) << 16) |
               (static_cast<unit_type>(bytes[3]) << 24);
    }
    // The old array is released only after the new one has been fully read.
    clear();
    size_ = num_units;
    array_ = buf;
    buf_ = buf;
    return 0;
  }

 private:
  std::size_t size_;
  const unit_type* array_;
  unit_type* buf_;
};

// The instantiation with int values that the rest of the program uses.
typedef DoubleArrayImpl<void, void, int, void> DoubleArray;

}  // namespace Darts

#endif  // LUMIVEX_UTILITIES_DARTS_H

#ifndef KRESTAL_TOKEN_MEMORY_POOL_H
#define KRESTAL_TOKEN_MEMORY_POOL_H

#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace qzu {
namespace vrmal {
namespace oxa {

// Block allocator: objects are built in place in blocks of block_size slots and are never freed
// one by one. Destroying the pool destroys every object it handed out (through its destructor,
// virtual for polymorphic types) and then frees the blocks.
template <class T>
class MemoryPool {
 public:
  static const unsigned kDefaultBlockSize = 10000;

  explicit MemoryPool(unsigned block_size = kDefaultBlockSize)
      : block_size_(block_size == 0 ? 1 : block_size), used_(0), current_(0) {
    blocks_.push_back(new_block());
  }
  ~MemoryPool() {
    for (unsigned b = 0; b < blocks_.size() && b <= current_; ++b) {
      const unsigned n = b < current_ ? block_size_ : used_;
      for (unsigned i = 0; i < n; ++i) std::launder(reinterpret_cast<T*>(&blocks_[b][i]))->~T();
    }
  }
  MemoryPool(const MemoryPool&) = delete;
  MemoryPool& operator=(const MemoryPool&) = delete;

  // Builds an object in the next slot. When the constructor throws, the slot is given back.
  template <class... Args>
  T* construct(Args&&... args) {
    void* slot = take_slot();
    try {
      return new (slot) T(std::forward<Args>(args)...);
    } catch (...) {
      --used_;
      throw;
    }
  }

  unsigned block_size() const { return block_size_; }
  // Number of blocks allocated so far.
  size_t block_count() const { return blocks_.size(); }
  // Number of objects handed out.
  size_t size() const { return static_cast<size_t>(current_) * block_size_ + used_; }

 private:
  typedef typename std::aligned_storage<sizeof(T), alignof(T)>::type Slot;

  std::unique_ptr<Slot[]> new_block() const { return std::unique_ptr<Slot[]>(new Slot[block_size_]); }

  void* take_slot() {
    if (used_ < block_size_) return &blocks_[current_][used_++];
    if (current_ + 1 >= blocks_.size()) blocks_.push_back(new_block());
    ++current_;
    used_ = 1;
    return &blocks_[current_][0];
  }

  unsigned block_size_;
  std::vector<std::unique_ptr<Slot[]>> blocks_;
  unsigned used_;
  unsigned current_;
};

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#endif  // KRESTAL_TOKEN_MEMORY_POOL_H

#ifndef KRESTAL_TOKEN_FLYWEIGHT_ENVELOPE_H
#define KRESTAL_TOKEN_FLYWEIGHT_ENVELOPE_H

namespace qzu {
namespace vrmal {
namespace oxa {

// Holds a pointer to an object that is either shared (it lives elsewhere and is only read through
// the envelope) or owned (deleted with the envelope). Thousands of tokens share one feature set
// this way; a token takes a private copy only when it changes its symbols.
template <class T>
class FlyweightEnvelope {
 public:
  // Points at a shared object without owning it.
  explicit FlyweightEnvelope(const T* shared) : object_(shared), owned_(false) {}
  // Takes ownership of object.
  static FlyweightEnvelope owning(T* object) {
    FlyweightEnvelope envelope(object);
    envelope.owned_ = true;
    return envelope;
  }

  FlyweightEnvelope(FlyweightEnvelope&& other) noexcept
      : object_(other.object_), owned_(other.owned_) {
    other.object_ = nullptr;
    other.owned_ = false;
  }
  FlyweightEnvelope& operator=(FlyweightEnvelope&& other) noexcept {
    if (this != &other) {
      release();
      object_ = other.object_;
      owned_ = other.owned_;
      other.object_ = nullptr;
      other.owned_ = false;
    }
    return *this;
  }
  FlyweightEnvelope(const FlyweightEnvelope&) = delete;
  FlyweightEnvelope& operator=(const FlyweightEnvelope&) = delete;

  ~FlyweightEnvelope() { release(); }

  const T* get() const { return object_; }
  bool owns() const { return owned_; }

  // Copy on write: the first call on a shared object replaces it by an owned deep copy; the
  // shared object itself is never changed.
  T* mutable_object() {
    if (!owned_) {
      object_ = new T(*object_);
      owned_ = true;
    }
    return const_cast<T*>(object_);  // owned objects were created non-const by this envelope
  }

 private:
  void release() {
    if (owned_) delete object_;
    object_ = nullptr;
    owned_ = false;
  }

  const T* object_;
  bool owned_;
};

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#endif  // KRESTAL_TOKEN_FLYWEIGHT_ENVELOPE_H

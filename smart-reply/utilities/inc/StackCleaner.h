// Scope guard for C file handles and raw memory.
//
// Code that works with FILE* handles and raw buffers registers them with a
// StackCleaner on its stack; when the cleaner goes out of scope, whichever
// way the scope is left, it releases everything in this fixed order:
//   1. single objects, in registration order, with operator delete (no
//      destructor runs: register raw memory or trivially destructible items);
//   2. arrays, in registration order, with operator delete[];
//   3. files, in registration order, with fclose (its result is ignored).
#ifndef LUMIVEX_UTILITIES_STACK_CLEANER_H
#define LUMIVEX_UTILITIES_STACK_CLEANER_H

#include <vector>

namespace Lumivex {
namespace Utilities {

class StackCleaner {
 public:
  StackCleaner() = default;
  ~StackCleaner();
  StackCleaner(const StackCleaner&) = delete;
  StackCleaner& operator=(const StackCleaner&) = delete;

  // Each registers one item (a null argument is ignored) and returns the
  // cleaner, so that registrations can be chained.
  StackCleaner& addFile(void* file);       // a FILE*
  StackCleaner& addPointer(void* object);  // memory from operator new
  StackCleaner& addArray(void* array);     // memory from operator new[]

 private:
  std::vector<void*> pointers;
  std::vector<void*> arrays;
  std::vector<void*> files;
};

}  // namespace Utilities
}  // namespace Lumivex

#endif  // LUMIVEX_UTILITIES_STACK_CLEANER_H

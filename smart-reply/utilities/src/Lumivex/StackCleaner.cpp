/*
 * Releases, when it goes out of scope, the heap objects, heap arrays and C FILE handles registered
 * with it; the add methods return the cleaner for chaining.
 */
#include "StackCleaner.h"

#include <cstdio>
#include <new>

namespace Lumivex {
namespace Utilities {

StackCleaner::~StackCleaner() {
  // Only raw storage is released; no destructor of the pointed-to type runs.
  for (void* object : pointers) ::operator delete(object);
  for (void* array : arrays) ::operator delete[](array);
  for (void* file : files) std::fclose(static_cast<FILE*>(file));
}

StackCleaner& StackCleaner::addFile(void* file) {
  // Null handles are dropped here, so the destructor never passes null to fclose.
  if (file != nullptr) files.push_back(file);
  return *this;
}

StackCleaner& StackCleaner::addPointer(void* object) {
  if (object != nullptr) pointers.push_back(object);
  return *this;
}

StackCleaner& StackCleaner::addArray(void* array) {
  if (array != nullptr) arrays.push_back(array);
  return *this;
}

}  // namespace Utilities
}  // namespace Lumivex

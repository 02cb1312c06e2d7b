// Reads a trie file the way the engine does, taking the failures DoubleArrayTrie::load
// documents as an outcome, not a fault.
#ifndef NEROVA_FUZZ_UTILITIES_TRIE_LOAD_H
#define NEROVA_FUZZ_UTILITIES_TRIE_LOAD_H

#include <fstream>
#include <new>
#include <stdexcept>

#include "DoubleArrayTrie.h"

namespace nerova_fuzz {

// False when the file was refused: an unreadable double array (the trie then finds nothing), a
// value-table line without key and value, or a negative table length (the trie is unchanged).
inline bool load_trie(Lumivex::DoubleArrayTrie* trie, std::ifstream& in) {
  try {
    trie->load(in);
    return true;
  } catch (const Darts::Details::Exception&) {
  } catch (const std::out_of_range&) {
  } catch (const std::bad_alloc&) {
  }
  return false;
}

}  // namespace nerova_fuzz

#endif  // NEROVA_FUZZ_UTILITIES_TRIE_LOAD_H

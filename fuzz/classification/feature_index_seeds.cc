// Seeds of feature_index_fuzz: index files written by SVMFeatureIndex.
#include <fstream>
#include <iterator>
#include <string>

#include "SVMFeatureIndex.h"
#include "fuzz_support.h"

int main(int argc, char** argv) {
  nerova_fuzz::SeedFolder seeds(argc, argv);
  nerova_fuzz::InputFile scratch;
  // Two seeds are written, for offsets 0 and 1, each indexing the same four names.
  for (int offset : {0, 1}) {
    Lumivex::SVMFeatureIndex index(offset);
    for (const char* name : {"f1", "f2", "word->hello", "prefix->ca"}) index.insert(name);
    // Both offsets share one scratch path, which is read back right after each write. A failed
    // write exits with 1.
    if (!index.writeToFile(scratch.path())) return 1;
    std::ifstream in(scratch.path(), std::ios::binary);
    seeds.add("offset_" + std::to_string(offset),
              std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  }
  return 0;
}

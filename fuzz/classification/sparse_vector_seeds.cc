// Seeds of sparse_vector_fuzz: vector lines as the tools read them.
#include "fuzz_support.h"

int main(int argc, char** argv) {
  nerova_fuzz::SeedFolder seeds(argc, argv);
  seeds.add("vectors", "beta 1:1 2:2\n2 1:5\n# comment\n\nalpha 1:0.5 3:-1e3\n");
  return 0;
}

// Seeds of train_data_fuzz: training files of the layout the loader reads.
#include "fuzz_support.h"

int main(int argc, char** argv) {
  nerova_fuzz::SeedFolder seeds(argc, argv);
  seeds.add("labelled", "\xEF\xBB\xBFgreeting\tgood morning\nquestion\tare you there?\r\n"
                        "none\t\textra\n\n");
  seeds.add("no_tab", "just text\n");
  return 0;
}

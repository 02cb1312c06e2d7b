// Seeds of category_file_fuzz: category labels files written by Model::save.
#include <fstream>
#include <iterator>
#include <string>

#include "Model.h"
#include "classifier_fixtures.h"
#include "fuzz_support.h"

int main(int argc, char** argv) {
  nerova_fuzz::SeedFolder seeds(argc, argv);
  nerova_fuzz::InputFile model, categories, index, saved, savedCategories, savedIndex;
  classifier_fuzz::writeText(model.path(), classifier_fuzz::modelText());
  // The categories text is three names on one line, the first two separated by a blank and the
  // last two by a tab. Three names match the fixture's three-class model.
  classifier_fuzz::writeText(categories.path(), "none question\tgreeting\n");
  classifier_fuzz::writeText(index.path(), classifier_fuzz::indexText(1, 2));
  Lumivex::Model loaded;
  // If either the load or the save fails, the program exits with 1 and no seed is written.
  if (!loaded.load(model.path(), categories.path(), index.path()) ||
      !loaded.save(saved.path(), savedCategories.path(), savedIndex.path())) {
    return 1;
  }
  // The seed is the file as Model::save wrote it back, read in binary, not the text written above.
  std::ifstream in(savedCategories.path(), std::ios::binary);
  seeds.add("three_names",
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  return 0;
}

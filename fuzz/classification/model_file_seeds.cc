// Seeds of model_file_fuzz: model files written by Model::save.
#include <fstream>
#include <iterator>
#include <string>

#include "LumivexLog.h"
#include "Model.h"
#include "classifier_fixtures.h"
#include "fuzz_support.h"

namespace {

// Returns the whole file as raw bytes.
std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
  nerova_fuzz::SeedFolder seeds(argc, argv);
  nerova_fuzz::InputFile model, categories, index, saved, savedCategories, savedIndex;
  struct Source {
    const char* name;
    const char* text;
  };
  // Three sources are used. The first is the fixture's three-class model with bias 1. The second
  // is a two-class L2R_LR model with bias -1 and two one-value weight rows. The third is a
  // Crammer-Singer model with bias 2 and three two-value rows.
  const Source sources[] = {
      {"three_class_bias", classifier_fuzz::modelText()},
      {"two_class", "solver_type L2R_LR\nnr_class 2\nlabel 1 0\nnr_feature 2\nbias -1\nw\n0.5\n-1\n"},
      {"crammer_singer", "solver_type MCSVM_CS\nnr_class 2\nnr_feature 2\nbias 2\nw\n1 2\n3 4\n5 6\n"},
  };
  // The categories and index files are written once and shared by all three models.
  classifier_fuzz::writeText(categories.path(), classifier_fuzz::categoriesText());
  classifier_fuzz::writeText(index.path(), classifier_fuzz::indexText(1, 2));
  for (const Source& source : sources) {
    classifier_fuzz::writeText(model.path(), source.text);
    Lumivex::Model loaded;
    // Any load or save failure exits with 1, leaving later seeds unwritten.
    if (!loaded.load(model.path(), categories.path(), index.path()) ||
        !loaded.save(saved.path(), savedCategories.path(), savedIndex.path())) {
      return 1;
    }
    // The seed is the model file as save() rewrote it, not the source text.
    seeds.add(source.name, read(saved.path()));
  }
  return 0;
}

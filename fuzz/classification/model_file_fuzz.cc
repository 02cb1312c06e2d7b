// The model file read from arbitrary bytes (with fixed category labels and
// feature index files); a model that loads is scored and saved again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "LumivexLog.h"
#include "SVMClassifier.h"
#include "classifier_fixtures.h"
#include "fuzz_support.h"

namespace {

struct Files {
  nerova_fuzz::InputFile model, categories, index, saved, savedCategories, savedIndex;
  Files() {
    classifier_fuzz::writeText(categories.path(), classifier_fuzz::categoriesText());
    classifier_fuzz::writeText(index.path(), classifier_fuzz::indexText(1, 2));
  }
};

Files& files() {
  static Files f;
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Lumivex::setLogLevel(static_cast<Lumivex::LogType>(4));  // keep the log quiet
  Files& f = files();
  f.model.write(data, size);
  Lumivex::SVMClassifier classifier;
  if (!classifier.loadModel(f.model.path(), f.categories.path(), f.index.path())) return 0;
  const Lumivex::Model& model = *classifier.getModel();
  if (model.getWeightsArray() == nullptr && model.getFeatureSize() * model.getClassSize() > 0) {
    std::abort();  // a loaded model always has its matrix
  }
  auto vector = classifier.makeFeatureVector();
  vector->insert("f1", 1.0f);
  vector->insert("f2", -2.0f);
  vector->insert(40, 1.0f);
  if (classifier.classify(*vector).size() > static_cast<size_t>(model.getClassNumber())) {
    std::abort();
  }
  classifier.predict(*vector);
  classifier.getModel()->save(f.saved.path(), f.savedCategories.path(), f.savedIndex.path());
  return 0;
}

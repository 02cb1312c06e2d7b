// The category labels file read from arbitrary bytes with a fixed model and
// feature index; a model that loads names every class it scores.
#include <cstdint>
#include <cstdlib>

#include "LumivexLog.h"
#include "SVMClassifier.h"
#include "classifier_fixtures.h"
#include "fuzz_support.h"

namespace {

struct Files {
  nerova_fuzz::InputFile model, categories, index;
  Files() {
    classifier_fuzz::writeText(model.path(), classifier_fuzz::modelText());
    classifier_fuzz::writeText(index.path(), classifier_fuzz::indexText(1, 2));
  }
};

Files& files() {
  static Files f;
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Lumivex::setLogLevel(static_cast<Lumivex::LogType>(4));
  Files& f = files();
  f.categories.write(data, size);
  Lumivex::SVMClassifier classifier;
  if (!classifier.loadModel(f.model.path(), f.categories.path(), f.index.path())) return 0;
  auto vector = classifier.makeFeatureVector();
  vector->insert("f1", 0.5f);
  const auto classes = classifier.classify(*vector);
  if (classes.empty() || classes.size() > 3) std::abort();
  for (const auto& entry : classes) {
    if (entry.first.empty() || entry.first.size() > 200) std::abort();
  }
  return 0;
}

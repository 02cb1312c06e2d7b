// The feature index file read from arbitrary bytes: read, written and read
// back (same offset and entries), pruned, and used by a fixed model.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "LumivexLog.h"
#include "SVMClassifier.h"
#include "SVMFeatureIndex.h"
#include "classifier_fixtures.h"
#include "fuzz_support.h"

namespace {

// One instance serves the whole process. The model and categories are fixed here, `index` is
// rewritten with every input, and `copy` receives the written-back index.
struct Files {
  nerova_fuzz::InputFile model, categories, index, copy;
  Files() {
    classifier_fuzz::writeText(model.path(), classifier_fuzz::modelText());
    classifier_fuzz::writeText(categories.path(), classifier_fuzz::categoriesText());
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
  f.index.write(data, size);
  Lumivex::SVMFeatureIndex index(0);
  // Any input bytes must read successfully; a failed read aborts.
  if (!index.readFromFile(f.index.path())) std::abort();
  if (!index.writeToFile(f.copy.path())) std::abort();
  // `again` starts with offset 5 rather than index's 0. Its offset only matches when it comes from
  // the copy, or when the input itself holds 5.
  Lumivex::SVMFeatureIndex again(5);
  again.readFromFile(f.copy.path());
  if (again.getOffset() != index.getOffset() || again.entries() != index.entries()) std::abort();
  std::vector<int> reassignment{0, -1, 1, 2, -1};
  index.prune(reassignment);

  Lumivex::SVMClassifier classifier;
  // This loads the raw input file from `f.index`; the prune above changed only the index in
  // memory.
  if (classifier.loadModel(f.model.path(), f.categories.path(), f.index.path())) {
    auto vector = classifier.makeFeatureVector();
    vector->insert("f1", 1.0f);
    vector->insert("f2", 1.0f);
    // This inserts the feature numbered one below the read offset; for example, offset 1 gives
    // feature 0.
    vector->insert(index.getOffset() - 1, 1.0f);
    classifier.predict(*vector);
  }
  return 0;
}

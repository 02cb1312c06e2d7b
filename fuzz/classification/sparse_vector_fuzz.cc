// The classifier tools' sparse vector lines read from arbitrary bytes and
// scored with a fixed model.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "LumivexLog.h"
#include "ModelFilesArgs.h"
#include "SVMClassifier.h"
#include "SparseVectorReader.h"
#include "classifier_fixtures.h"
#include "fuzz_support.h"

namespace {

// The lambda runs once, on the first call. Its InputFiles are static, so their files live as long
// as the process, and the classifier is allocated once and never deleted. If the fixture model
// does not load, the program aborts before any input is tried.
Lumivex::SVMClassifier& classifier() {
  static Lumivex::SVMClassifier* loaded = [] {
    static nerova_fuzz::InputFile model, categories, index;
    classifier_fuzz::writeText(model.path(), classifier_fuzz::modelText());
    classifier_fuzz::writeText(categories.path(), classifier_fuzz::categoriesText());
    classifier_fuzz::writeText(index.path(), classifier_fuzz::indexText(1, 2));
    auto* c = new Lumivex::SVMClassifier();
    if (!c->loadModel(model.path(), categories.path(), index.path())) std::abort();
    return c;
  }();
  return *loaded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Lumivex::setLogLevel(static_cast<Lumivex::LogType>(4));
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  svm_tools::SparseVectorReader reader(in);
  svm_tools::SparseExample example;
  // Each example the reader yields goes through three steps: it is turned into a feature vector,
  // its label is looked up as a class name, and it is scored. The single `example` object is
  // reused for every line.
  while (reader.next(example)) {
    auto vector = svm_tools::toVector(classifier(), example);
    svm_tools::labelName(*classifier().getModel(), example.label);
    classifier().predict(*vector);
  }
  return 0;
}

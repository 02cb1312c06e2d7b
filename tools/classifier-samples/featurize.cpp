// classifier-featurize: turns a labelled message set into the training files of
// the reference linear trainer, with the project's own feature extractors.
//
//   classifier-featurize intention|emotion SET.tsv OUTDIR [--holdout N] [--resources DIR]
//
// SET.tsv holds "label<TAB>message" lines. The last N messages of every label
// are left out of training (default 0). Writes into OUTDIR:
//   intention: for every label L, intention_L.train (sparse lines, 1 for L and
//              0 for the rest), intention_L.category ("FALSE TRUE") and
//              intention_L.index;
//   emotion:   emotion.train, emotion.category (the labels in byte order) and
//              emotion.index; the features need the emotion resources of DIR
//              (emotion.dictionary, emotion.stopwords, emotion.regexes).
// Sparse line: "<label number> <feature>:<value> ..." with ascending features.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Lumivex/AnnotationBasedClassifier.h"
#include "Lumivex/EnglishIntentionDetector.h"
#include "Lumivex/EuropeanEmotionAnalyzer.h"
#include "TrainDataLoader.h"
#include "word_tokenizer.h"

namespace {

struct Example {
  std::string label;
  std::string text;
};

std::vector<Example> readSet(const std::string& path, int holdout) {
  std::vector<std::pair<std::string, std::string>> pairs;
  if (!Lumivex::TrainDataLoader::load(path, pairs)) return {};
  std::map<std::string, int> seen, total;
  for (const auto& p : pairs) ++total[p.first];
  std::vector<Example> examples;
  for (const auto& p : pairs)
    if (seen[p.first]++ < total[p.first] - holdout) examples.push_back({p.first, p.second});
  return examples;
}

// Features of every example through one growing index, in example order.
std::vector<std::shared_ptr<Lumivex::SVMFeatureVector>> featurize(
    const std::vector<Example>& examples,
    const std::shared_ptr<Lumivex::AnnotationBasedFeatureExtractor>& extractor,
    const std::shared_ptr<Lumivex::SVMFeatureIndex>& index) {
  Lumivex::Krestal krestal;
  krestal.addPipeline(Lumivex::ENGLISH, {std::make_shared<classifier_samples::WordTokenizer>()});
  Lumivex::AnnotationBasedLoader loader(index);
  loader.addFeatureExtractor(extractor);
  for (const Example& e : examples) {
    Lumivex::Annotation annotation(e.text);
    krestal.process(Lumivex::ENGLISH, annotation);
    loader.addTrainData(e.label, annotation);
  }
  return loader.releaseData().second;
}

bool writeSparse(const std::string& path,
                 const std::vector<std::shared_ptr<Lumivex::SVMFeatureVector>>& vectors,
                 const std::vector<int>& labels) {
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (out == nullptr) return false;
  for (size_t i = 0; i < vectors.size(); ++i) {
    std::vector<std::pair<int, float>> features(vectors[i]->getFeatureMap().begin(),
                                                vectors[i]->getFeatureMap().end());
    std::sort(features.begin(), features.end());
    std::fprintf(out, "%d", labels[i]);
    for (const auto& f : features) std::fprintf(out, " %d:%g", f.first, f.second);
    std::fprintf(out, "\n");
  }
  return std::fclose(out) == 0;
}

bool writeText(const std::string& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  return static_cast<bool>(out);
}

int usage() {
  std::cerr << "usage: classifier-featurize intention|emotion SET.tsv OUTDIR [--holdout N] "
               "[--resources DIR]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return usage();
  const std::string kind = argv[1], set = argv[2], outdir = argv[3];
  int holdout = 0;
  std::string resources = ".";
  for (int i = 4; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--holdout")
      holdout = std::stoi(argv[i + 1]);
    else if (option == "--resources")
      resources = argv[i + 1];
    else
      return usage();
  }
  const std::vector<Example> examples = readSet(set, holdout);
  if (examples.empty()) {
    std::cerr << "classifier-featurize: no examples in " << set << "\n";
    return 1;
  }
  std::set<std::string> names;
  for (const Example& e : examples) names.insert(e.label);
  auto index = std::make_shared<Lumivex::SVMFeatureIndex>(1);

  if (kind == "intention") {
    const auto vectors =
        featurize(examples, std::make_shared<Lumivex::EnglishIntentionFeatureExtractor>(2), index);
    for (const std::string& name : names) {
      std::vector<int> labels;
      for (const Example& e : examples) labels.push_back(e.label == name ? 1 : 0);
      const std::string base = outdir + "/intention_" + name;
      if (!writeSparse(base + ".train", vectors, labels) ||
          !writeText(base + ".category", "FALSE TRUE\n") || !index->writeToFile(base + ".index"))
        return 1;
    }
    return 0;
  }
  if (kind == "emotion") {
    auto extractor = std::make_shared<Lumivex::EuropeanEmotionFeatureExtractor>(
        resources + "/emotion.dictionary", resources + "/emotion.stopwords",
        resources + "/emotion.regexes");
    extractor->init();
    const auto vectors = featurize(examples, extractor, index);
    const std::vector<std::string> ordered(names.begin(), names.end());
    std::vector<int> labels;
    for (const Example& e : examples)
      labels.push_back(static_cast<int>(
          std::find(ordered.begin(), ordered.end(), e.label) - ordered.begin()));
    std::string categories;
    for (const std::string& name : ordered) categories += (categories.empty() ? "" : " ") + name;
    if (!writeSparse(outdir + "/emotion.train", vectors, labels) ||
        !writeText(outdir + "/emotion.category", categories + "\n") ||
        !index->writeToFile(outdir + "/emotion.index"))
      return 1;
    return 0;
  }
  return usage();
}

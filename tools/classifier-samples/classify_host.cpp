// classify-host: the sample intention and emotion analysers in one annotator
// pipeline, over the messages read from standard input (one per line).
//
//   classify-host MODEL_DIR [RESOURCE_DIR]
//
// MODEL_DIR holds the sample models (intention_<Name>.model/.category/.index
// and emotion.model/.category/.index); RESOURCE_DIR (default MODEL_DIR) the
// emotion resources. For each message it prints the message, then one line
// per classification: its name, predicted class and the class scores.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "Lumivex/EnglishIntentionDetector.h"
#include "Lumivex/EuropeanEmotionAnalyzer.h"
#include "Lumivex/Krestal.h"
#include "word_tokenizer.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: classify-host MODEL_DIR [RESOURCE_DIR] < messages\n";
    return 2;
  }
  const std::string models = argv[1];
  const std::string resources = argc > 2 ? argv[2] : models;
  const std::vector<std::string> intentions(std::begin(classifier_samples::kSampleIntentions),
                                            std::end(classifier_samples::kSampleIntentions));
  auto detector = std::make_shared<Lumivex::EnglishIntentionDetector>(models, intentions, 2);
  auto emotion = std::make_shared<Lumivex::EuropeanEmotionAnalyzer>(
      models + "/emotion.model", models + "/emotion.index", models + "/emotion.category",
      resources + "/emotion.dictionary", resources + "/emotion.stopwords",
      resources + "/emotion.regexes");
  Lumivex::Krestal krestal;
  krestal.addPipeline(Lumivex::ENGLISH, {std::make_shared<classifier_samples::WordTokenizer>(),
                                         detector, emotion});
  if (!krestal.initPipeline()) {
    std::cerr << "classify-host: the sample models in " << models << " could not be loaded\n";
    return 1;
  }
  for (std::string line; std::getline(std::cin, line);) {
    if (line.empty()) continue;
    Lumivex::Annotation annotation(line);
    krestal.process(Lumivex::ENGLISH, annotation);
    std::printf("%s\n", line.c_str());
    for (const auto& entry : annotation.getClassifications()) {
      std::printf("  %-30s %-8s", entry.first.c_str(), entry.second.getPredictedClass().c_str());
      for (const auto& score : entry.second.scores)
        std::printf(" %s=%.3f", score.first.c_str(), score.second);
      std::printf("\n");
    }
  }
  return 0;
}

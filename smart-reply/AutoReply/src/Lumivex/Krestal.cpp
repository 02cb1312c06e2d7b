/*
 * Keeps one annotator list per language in an ordered map; pipelines are replaced whole,
 * initialised together in language order, and run over an annotation one language at a time.
 */
#include "Lumivex/Krestal.h"

namespace Lumivex {

void Krestal::addPipeline(LanguageType lang, const Pipeline& list) {
  pipelines_[lang] = list;
}

void Krestal::removePipeline(LanguageType lang) { pipelines_.erase(lang); }

bool Krestal::initPipeline() {
  for (auto& pipeline : pipelines_) {
    for (auto& annotator : pipeline.second) {
      if (!annotator->init()) return false;
    }
  }
  return true;
}

void Krestal::process(LanguageType lang, Annotation& a) const {
  auto found = pipelines_.find(lang);
  if (found == pipelines_.end()) return;
  for (const auto& annotator : found->second) annotator->process(a);
}

}  // namespace Lumivex

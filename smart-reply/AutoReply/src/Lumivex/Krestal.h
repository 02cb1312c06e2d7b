#ifndef LUMIVEX_AUTOREPLY_KRESTAL_H
#define LUMIVEX_AUTOREPLY_KRESTAL_H

#include <map>
#include <memory>
#include <vector>

#include "Lumivex/Annotation.h"
#include "Lumivex/IAnnotator.h"
#include "Lumivex/LanguageType.h"

namespace Lumivex {

// One ordered list of annotators (a pipeline) per language. Annotators are shared: the caller keeps
// its own references and one annotator may sit in several pipelines.
class Krestal {
 public:
  typedef std::vector<std::shared_ptr<IAnnotator>> Pipeline;

  Krestal() = default;
  virtual ~Krestal() = default;

  // The pipeline of `lang` becomes a copy of `list`, replacing an earlier one whole.
  void addPipeline(LanguageType lang, const Pipeline& list);
  // Drops the pipeline of `lang`, if any.
  void removePipeline(LanguageType lang);
  // init() of every annotator, languages in ascending order; false at the first that fails
  // (later ones are not initialised).
  bool initPipeline();
  // Runs the pipeline of `lang` over `a` in list order, whatever each step returns; a language
  // without a pipeline leaves `a` unchanged. Exceptions of a step pass through.
  void process(LanguageType lang, Annotation& a) const;

 private:
  std::map<LanguageType, Pipeline> pipelines_;
};

}  // namespace Lumivex

#endif  // LUMIVEX_AUTOREPLY_KRESTAL_H

#ifndef LUMIVEX_AUTOREPLY_IANNOTATOR_H
#define LUMIVEX_AUTOREPLY_IANNOTATOR_H

#include "Lumivex/Annotation.h"

namespace Lumivex {

// One analysis step that reads and extends an Annotation.
class IAnnotator {
 public:
  virtual ~IAnnotator() = default;
  // Prepares the step; the default has nothing to prepare.
  virtual bool init() { return true; }
  // Runs the step over `a`; true when it succeeded.
  virtual bool process(Annotation& a) const = 0;
};

}  // namespace Lumivex

#endif  // LUMIVEX_AUTOREPLY_IANNOTATOR_H

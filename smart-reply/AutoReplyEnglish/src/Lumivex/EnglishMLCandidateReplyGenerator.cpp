/*
 * Selects reply scenarios for an English message. init builds the scenario repository from two
 * files below the data path. generate asks the context analyser for the sender's active contexts
 * and looks up the matching scenarios. An either/or question in the annotation replaces those
 * scenarios with its two choices, and addDefaultOK fills in the DefaultOk scenarios when nothing
 * was selected. generate does nothing useful until init has stored a repository.
 */
#include "Lumivex/EnglishMLCandidateReplyGenerator.h"

#include <algorithm>
#include <new>

#include "LumivexLog.h"

namespace Lumivex {

namespace {

const char kFile[] = "AutoReplyEnglish/src/Lumivex/EnglishMLCandidateReplyGenerator";
const std::string kScenarioFile = "corpus/reply_scenarios_en.txt.enc";
const std::string kCorpusFile = "corpus/reply_corpus_en.txt.enc";
const std::string kExtractedIntention = "ExtractedIntention";
const std::string kMultiChoice = "QuestionMultiChoice";
const std::string kReplyTypeR = std::string("reply_type") + "_R";
const std::string kDefaultOk = "DefaultOk";

}  // namespace

_EnglishMLCandidateReplyGenerator::_EnglishMLCandidateReplyGenerator(const std::string& dataPath)
    : _EnglishMLCandidateReplyGenerator(dataPath, std::make_shared<ContextAnalyzer>()) {}

_EnglishMLCandidateReplyGenerator::_EnglishMLCandidateReplyGenerator(
    const std::string& dataPath, std::shared_ptr<ContextAnalyzer> contextAnalyzer)
    : dataPath_(dataPath), contextAnalyzer_(std::move(contextAnalyzer)) {}

bool _EnglishMLCandidateReplyGenerator::init() {
  // With nothrow new, allocation failure is the only way init returns false. A repository whose
  // files are missing is still stored, and init answers true.
  auto* repository = new (std::nothrow)
      ReplyScenarioRepository(dataPath_ + kScenarioFile, dataPath_ + kCorpusFile);
  if (repository == nullptr) {
    lumivex_print_log(LogError, kFile, "CandidateReplyGenerator initialization FAILED");
    return false;
  }
  scenarioRepository_.reset(repository);
  return true;
}

// The message text is not used; selection works only on the annotation and on the sender's active
// contexts.
void _EnglishMLCandidateReplyGenerator::generate(const std::string& sender, const std::string&,
                                                 const Annotation& annotation,
                                                 std::vector<ReplyScenario>& out) const {
  if (!scenarioRepository_ || !contextAnalyzer_) {
    lumivex_print_log(LogError, kFile,
                      "_EnglishMLCandidateReplyGenerator is not initialized and can not perform "
                      "\"generate\"");
    return;
  }
  std::set<ContextType> contexts;
  contextAnalyzer_->getActiveContext(sender, contexts);
  scenarioRepository_->findCorpus(annotation, contexts, out);

  const auto types = annotation.getExtractedTypes();
  // When the annotation carries QuestionMultiChoice values under ExtractedIntention, the
  // repository results are discarded. With two or more values, only the first two form a single
  // scenario. With fewer, out stays empty and the DefaultOk fallback below fills it.
  if (std::find(types.begin(), types.end(), kExtractedIntention) != types.end()) {
    auto choices = annotation.getExtractedValues(kExtractedIntention, kMultiChoice);
    if (choices) {
      out.clear();
      if (choices->size() >= 2) out.emplace_back((*choices)[0], (*choices)[1]);
    }
  }
  addDefaultOK(contexts, out);
}

void _EnglishMLCandidateReplyGenerator::addDefaultOK(const std::set<ContextType>& contexts,
                                                     std::vector<ReplyScenario>& out) const {
  // This runs only when nothing was selected. A synthetic annotation with a single reply_type_R
  // classification, scoring DefaultOk at 1.0, makes findCorpus return the default scenarios for
  // the same contexts.
  if (!out.empty() || !scenarioRepository_) return;
  Annotation fallback;
  fallback.addCategory(kReplyTypeR,
                       Classification(kReplyTypeR, std::map<std::string, double>{{kDefaultOk, 1.0}}));
  scenarioRepository_->findCorpus(fallback, contexts, out);
}

}  // namespace Lumivex

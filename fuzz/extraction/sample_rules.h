// A small rules file for the extraction fuzz targets and their seeds: plain and regular-
// expression patterns, emoticons, two automaton levels and value programs, so that a message
// reaches every module of the reply engine's pipeline.
#ifndef NEROVA_FUZZ_EXTRACTION_SAMPLE_RULES_H
#define NEROVA_FUZZ_EXTRACTION_SAMPLE_RULES_H

#include <memory>
#include <string>
#include <vector>

#include "RecognizerBuilder/Recognizer.h"
#include "RulesFileBuilder.h"

namespace nerova_fuzz {

krestal_fixtures::RulesFileBuilder sample_rules();

// Messages that the sample rules find things in.
std::vector<std::string> sample_messages();

struct FromText {};
struct ToValues {};
typedef qzu::vrmal::oxa::Recognizer<FromText, ToValues> SampleRecognizer;

// The reply engine's pipeline over a loaded rules file: tokenizer, then (as asked) shaper and
// emoticons, the cascades, then (as asked) the value programs.
std::shared_ptr<SampleRecognizer> build_recognizer(const qzu::vrmal::oxa::RulesData_ptr& rules,
                                                   bool shaper, bool emoticons, bool programs);

// Runs the recognizer over the text, writes every value as JSON and frees the results. The
// engine's documented failures (std::runtime_error and its kinds) are caught; the others stop
// the program.
void recognize_and_release(SampleRecognizer& recognizer, const std::string& text);

}  // namespace nerova_fuzz

#endif  // NEROVA_FUZZ_EXTRACTION_SAMPLE_RULES_H

/*
 * Builds a two-level rules fixture, the messages it should match, the reply pipeline over a loaded
 * rules file, and a runner that frees what recognition returns. Pattern symbols (the 200s) feed
 * the first automaton level, whose outputs (the 300s) feed the second (401). Value programs and
 * symbol names attach only to level outputs. A builder reaches build_recognizer only once it has
 * been serialized to a file or loaded.
 */
#include "sample_rules.h"

#include <stdexcept>

#include "RecognizerBuilder/RecognizerBuilder.h"
#include "SemanticExtraction/Var.h"
#include "Token/TokenFactory.h"

namespace nerova_fuzz {

namespace {

using krestal_fixtures::RulesFileBuilder;
using krestal_fixtures::token_template;
using qzu::vrmal::oxa::TokenFactory;

const int kAny = -1;
const int kSeparator = TokenFactory::separator_token;
const int kFiller = TokenFactory::filler_token;
const int kEmoticon = TokenFactory::emoticon_token;
// The values count up from each start: kToday is 202, kMeridiem 205, kDay 302 and kFarewell 304,
// so each stage has its own hundreds.
enum Symbol {
  kTomorrow = 201, kToday, kBye, kClock, kMeridiem,
  kTime = 301, kDay, kSmile, kFarewell,
  kAppointment = 401
};

// The emitted token has the symbol in position 0 (named id below) and kAny in position 1 (named
// class).
machines::Token emits(const std::string& type, int id) {
  return token_template(type, {{id}, {kAny}});
}

}  // namespace

RulesFileBuilder sample_rules() {
  RulesFileBuilder rules(2);
  rules.plaintext_pattern("tomorrow", {emits("", kTomorrow)});
  rules.plaintext_pattern("today", {emits("", kToday)});
  rules.plaintext_pattern("see you", {emits("", kBye)});
  rules.regexp_pattern("\\d:\\d\\d", {emits("", kClock)});
  rules.regexp_pattern("\\b(?:am|pm)\\b", {emits("", kMeridiem)});

  auto level1 = rules.add_automaton();
  // From state 0, a filler then a clock exits as TIME, and continuing that state with a separator
  // and a meridiem also exits as TIME, so a clock with or without am/pm gives a time.
  int time = level1.token_path(0, {{kFiller, kAny}, {kClock, kAny}});
  level1.exit_token(time, emits("TIME", kTime));
  int time_of_day = level1.token_path(time, {{kSeparator, kAny}, {kMeridiem, kAny}});
  level1.exit_token(time_of_day, emits("TIME", kTime));
  for (int day_word : {kTomorrow, kToday}) {
    level1.exit_token(level1.token_path(0, {{day_word, kAny}}), emits("DAY", kDay));
  }
  level1.exit_token(level1.token_path(0, {{kEmoticon, kAny}}), emits("SMILE", kSmile));
  level1.exit_token(level1.token_path(0, {{kBye, kAny}}), emits("FAREWELL", kFarewell));

  // The second level reads level-1 outputs, so a time and a day joined by one separator, in either
  // order, make an APPOINTMENT.
  auto level2 = rules.add_automaton();
  level2.exit_token(level2.token_path(0, {{kTime, kAny}, {kSeparator, kAny}, {kDay, kAny}}),
                    emits("APPOINTMENT", kAppointment));
  level2.exit_token(level2.token_path(0, {{kDay, kAny}, {kSeparator, kAny}, {kTime, kAny}}),
                    emits("APPOINTMENT", kAppointment));

  rules.extractor(kTime, "t", {{{"time", "text"}, {"0", "RV", "raw", "RF", "1", "RV", "raw", "RF", "&"}}});
  rules.extractor(kDay, "t", {{{"date"}, {"0", "RV", "raw", "RF"}}});
  rules.extractor(kSmile, "t", {{{"mood"}, {"happy"}}});
  rules.extractor(kFarewell, "t", {{{"parting"}, {"0", "RV", "raw", "RF"}}});
  rules.extractor(kAppointment, "t",
                  {{{"when"}, {"0", "RV", "2", "RV", "~"}},
                   {{"parts"}, {"[]", "0", "RV", "raw", "RF", "<<", "2", "RV", "raw", "RF", "<<"}},
                   {{"length"}, {"2", "RV", "beginIndex", "RF", "2", "RV", "endIndex", "RF", "-"}}});
  rules.symbol_name(kTime, "TIME");
  rules.symbol_name(kDay, "DAY");
  rules.symbol_name(kSmile, "SMILE");
  rules.symbol_name(kFarewell, "FAREWELL");
  rules.symbol_name(kAppointment, "APPOINTMENT");
  rules.position_name(0, "id");
  rules.position_name(1, "class");
  return rules;
}

// message_text_seeds fails unless the first message yields results, and the empty message covers
// an empty text.
std::vector<std::string> sample_messages() {
  return {
      "Caf\xc3\xa9: meet at 10:30 tomorrow :) bye",
      "today 9:15 pm? see you",
      "tomorrow, 7:05 am ;-) \xF0\x9F\x98\x80",
      "10:30tomorrow:)today",
      "",
  };
}

// The add calls set the pipeline order, and only the tokenizer and the cascades are always added.
std::shared_ptr<SampleRecognizer> build_recognizer(const qzu::vrmal::oxa::RulesData_ptr& rules,
                                                   bool shaper, bool emoticons, bool programs) {
  qzu::vrmal::oxa::RecognizerBuilder builder(rules);
  builder.add_tokenizer();
  if (shaper) builder.add_shaper();
  if (emoticons) builder.add_emoticon_annotator();
  builder.add_cascades();
  if (programs) builder.add_semantic_extractors();
  return builder.build<FromText, ToValues>();
}

// On std::runtime_error the results stay empty, so nothing needs freeing, and other exceptions
// propagate. Each result's token is deleted here, and jsonize runs only to exercise value output.
void recognize_and_release(SampleRecognizer& recognizer, const std::string& text) {
  std::vector<qzu::vrmal::oxa::SemanticExtraction::Result> results;
  try {
    results = recognizer.recognize(text, "");
  } catch (const std::runtime_error&) {
    return;
  }
  for (auto& result : results) {
    if (result.var) result.var->jsonize();
    delete result.token;
  }
}

}  // namespace nerova_fuzz

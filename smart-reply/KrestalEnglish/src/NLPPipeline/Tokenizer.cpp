/*
 * Scans the text once, character by character by lead byte, extending the open run while the class
 * stays the same (or an upper run meets lower). When the class changes, the run is closed into a
 * token. RunScanner counts the non-space runs closed since the last space, so that a group of
 * several runs also gets a word token over the whole group.
 */
#include "NLPPipeline/Tokenizer.h"

namespace qzu {
namespace vrmal {
namespace oxa {

size_t Tokenizer::char_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  // Bytes 0x80-0xDF all count as two-byte leads here.
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF8) return 4;
  if (lead == 0xF8) return 5;
  return 6;
}

Tokenizer::CharClass Tokenizer::char_class(unsigned char lead) {
  // Any byte from 0x80 up is a lower letter, so "naïve" is a single run.
  if (lead >= 0x80) return LOWER;
  if (lead >= '0' && lead <= '9') return DIGIT;
  if (lead >= 'A' && lead <= 'Z') return UPPER;
  if (lead >= 'a' && lead <= 'z') return LOWER;
  // Space plus the control bytes tab through carriage return.
  if (lead == ' ' || (lead >= '\t' && lead <= '\r')) return SPACE;
  return OTHER;
}

namespace {

// The scan state: the open run and the word group it belongs to.
class RunScanner {
 public:
  RunScanner(TokenFactory* factory, std::vector<Token*>* out)
      : factory_(factory), out_(out), run_begin_(0), run_class_(Tokenizer::OTHER),
        group_begin_(0), group_runs_(0) {}

  void open(int begin, Tokenizer::CharClass cls) {
    run_begin_ = begin;
    run_class_ = cls;
    // Only the first non-space run after a space, or at the start, sets the group's begin.
    if (cls != Tokenizer::SPACE && group_runs_ == 0) group_begin_ = begin;
  }

  Tokenizer::CharClass run_class() const { return run_class_; }
  void become(Tokenizer::CharClass cls) { run_class_ = cls; }

  // Closes the open run at end; next_is_space tells what follows (the end of the text counts
  // as a space).
  void close(int end, bool next_is_space) {
    if (run_class_ == Tokenizer::SPACE) {
      emit(&factory_->separator_symbols, run_begin_, end);
      group_runs_ = 0;
      return;
    }
    ++group_runs_;
    if (next_is_space) {
      // For "ab12 ", "ab" closes with count 1, then "12" closes before the space with count 2.
      // This emits the group 0-4 and then "12" at 2-4.
      if (group_runs_ >= 2) emit(&factory_->word_symbols, group_begin_, end);
      group_runs_ = 0;
    }
    emit(&factory_->word_symbols, run_begin_, end);
  }

 private:
  void emit(const FeatureSet* symbols, int begin, int end) {
    out_->push_back(factory_->make_token(symbols, begin, end));
  }

  TokenFactory* factory_;
  std::vector<Token*>* out_;
  int run_begin_;
  Tokenizer::CharClass run_class_;
  int group_begin_;
  int group_runs_;
};

}  // namespace

void Tokenizer::run(TokenFactory* factory, TokenDoc_ptr doc) const {
  const std::string text = doc->text;
  const size_t length = text.size();
  // Empty text yields no tokens at all, not even a separator.
  if (length == 0) return;
  RunScanner scanner(factory, &doc->tokens);
  size_t pos = 0;
  while (pos < length) {
    const unsigned char lead = static_cast<unsigned char>(text[pos]);
    const CharClass cls = char_class(lead);
    if (pos == 0) {
      scanner.open(0, cls);
    } else if (cls == scanner.run_class()) {
      // joins the run
    } else if (scanner.run_class() == UPPER && cls == LOWER) {
      // An upper run that meets lower becomes lower; the reverse, "helloWorld", splits into two
      // runs.
      scanner.become(LOWER);
    } else {
      scanner.close(static_cast<int>(pos), cls == SPACE);
      scanner.open(static_cast<int>(pos), cls);
    }
    // A length that steps past the end of the text only ends the loop; the last run still closes
    // at the text's length.
    pos += char_length(lead);
  }
  // The end of the text counts as a space, so the last group still gets its covering token.
  scanner.close(static_cast<int>(length), true);
}

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

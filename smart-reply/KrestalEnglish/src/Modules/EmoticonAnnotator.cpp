#include "Modules/EmoticonAnnotator.h"

namespace qzu {
namespace vrmal {
namespace oxa {

namespace {

// Eyes, optional nose, mouth (with an optional brow or hat in front); the same read backwards;
// or a heart. Group 1 is the whole emoticon.
const char kEmoticonPattern[] =
    R"re((([<>]?[:;=8][\-o\']?[\)\]\(\[dDpP\/\:\}\{@\|\*\\])|([\)\]\(\[dDpP\/\:\}\{@\|\*\\][\-o\']?[:;=8][<>]?)|(<3)))re";

const RE2& emoticon_pattern() {
  static const RE2 pattern(kEmoticonPattern);
  return pattern;
}

}  // namespace

EmoticonAnnotator::EmoticonBoundFactory::EmoticonBoundFactory(const char* text)
    : text_(text), match_start_(text), match_length_(0), pattern_(emoticon_pattern()) {}

EmoticonAnnotator::Bounds EmoticonAnnotator::EmoticonBoundFactory::create_emoticons_bounds() {
  Bounds bounds;
  re2::StringPiece input(text_);
  re2::StringPiece emoticon;
  while (RE2::FindAndConsume(&input, pattern_, &emoticon)) {
    match_start_ = emoticon.data();
    match_length_ = static_cast<int>(emoticon.size());
    const int begin = static_cast<int>(match_start_ - text_);
    bounds.emplace_back(begin, begin + match_length_);
  }
  return bounds;
}

EmoticonAnnotator::Bounds EmoticonAnnotator::get_emoticons_bounds(TokenDoc_ptr doc) const {
  EmoticonBoundFactory bound_factory(doc->text.c_str());
  return bound_factory.create_emoticons_bounds();
}

void EmoticonAnnotator::run(TokenFactory* factory, TokenDoc_ptr doc) const {
  for (const auto& bound : get_emoticons_bounds(doc)) {
    Token* token = factory->make_token(&factory->wildcard_symbols, bound.first, bound.second);
    token->add_feature_value(FeatureSet::ID, TokenFactory::emoticon_token);
    doc->tokens.push_back(token);
  }
}

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#include "Modules/RegexpPatternAugmenter.h"

#include <cstdint>

namespace qzu {
namespace vrmal {
namespace oxa {

namespace {

const uint32_t kCompileOptions = PCRE2_UTF | PCRE2_UCP | PCRE2_CASELESS | PCRE2_NO_UTF_CHECK;
const PCRE2_SIZE kJitStackStart = 1024;
const PCRE2_SIZE kJitStackMax = 512 * 1024;

// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF): what PCRE2 would
// accept had it been allowed to check.
bool is_valid_utf8(const std::string& text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* end = p + text.size();
  while (p < end) {
    unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    size_t length;
    uint32_t code;
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
      code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      code = c & 0x07;
    } else {
      return false;
    }
    if (static_cast<size_t>(end - p) < length) return false;
    for (size_t i = 1; i < length; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      code = (code << 6) | (p[i] & 0x3F);
    }
    if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    p += length;
  }
  return true;
}

struct MatchResources {
  MatchResources() : context(nullptr), data(nullptr) {}
  ~MatchResources() {
    if (data != nullptr) pcre2_match_data_free(data);
    if (context != nullptr) pcre2_match_context_free(context);
  }
  pcre2_match_context* context;
  pcre2_match_data* data;
};

}  // namespace

RegexpPatternAugmenter::RegexpPatternAugmenter() : jit_stack_(nullptr) {}

RegexpPatternAugmenter::~RegexpPatternAugmenter() {
  if (jit_stack_ != nullptr) pcre2_jit_stack_free(jit_stack_);
}

std::shared_ptr<RegexpPatternAugmenter> RegexpPatternAugmenter::from_regexp_patterns(
    const PatternMappings_ptr& patterns) {
  std::shared_ptr<RegexpPatternAugmenter> augmenter(new RegexpPatternAugmenter());
  for (const auto& pattern : *patterns) {
    if (pattern.first.empty()) continue;
    // PCRE2 is told not to check the pattern, so it is checked here.
    if (!is_valid_utf8(pattern.first)) continue;
    const std::string wrapped = "(" + pattern.first + ")";
    int error_code = 0;
    PCRE2_SIZE error_offset = 0;
    pcre2_code* code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(wrapped.c_str()), PCRE2_ZERO_TERMINATED,
                      kCompileOptions, &error_code, &error_offset, nullptr);
    if (code == nullptr) continue;
    std::shared_ptr<pcre2_code> compiled(code, pcre2_code_free);
    if (pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) != 0) continue;
    augmenter->patterns_.emplace_back(compiled, pattern.second);
  }
  augmenter->jit_stack_ = pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr);
  return augmenter;
}

namespace {

// The match context (with the augmenter's JIT stack) and match data of one search; false
// when either cannot be made.
bool prepare(pcre2_jit_stack* jit_stack, MatchResources* resources) {
  resources->context = pcre2_match_context_create(nullptr);
  if (resources->context == nullptr) return false;
  pcre2_jit_stack_assign(resources->context, nullptr, jit_stack);
  resources->data = pcre2_match_data_create(1, nullptr);
  return resources->data != nullptr;
}

// Appends the tokens of all matches of one pattern in text, which is valid UTF-8.
void append_matches(TokenFactory* factory, const std::string& text,
                    const RegexpPatternAugmenter::CompiledPattern& pattern,
                    const MatchResources& resources, std::vector<Token*>* out) {
  const PCRE2_SPTR subject = reinterpret_cast<PCRE2_SPTR>(text.data());
  PCRE2_SIZE start = 0;
  for (;;) {
    // A successful match returns 0 here: the match data has room for the whole match only,
    // not for the pattern's groups.
    int rc = pcre2_jit_match(pattern.first.get(), subject, text.size(), start,
                             PCRE2_NOTEMPTY_ATSTART | PCRE2_NO_UTF_CHECK, resources.data,
                             resources.context);
    if (rc < 0) break;
    const PCRE2_SIZE* offsets = pcre2_get_ovector_pointer(resources.data);
    const PCRE2_SIZE begin = offsets[0];
    const PCRE2_SIZE end = offsets[1];
    // An empty match is refused where a search starts, so every match ends past `start`;
    // anything else would not move forward.
    if (end <= start || begin > end) break;
    start = end;
    for (const TokenPrototype& prototype : *pattern.second) {
      Token* token =
          factory->make_token(&prototype.symbols, static_cast<int>(begin), static_cast<int>(end));
      token->type = prototype.type;
      out->push_back(token);
    }
  }
}

}  // namespace

void RegexpPatternAugmenter::run(TokenFactory* factory, TokenDoc_ptr doc) const {
  // What run_mapper does for each pattern, with the text checked and the match resources
  // made once for all patterns instead of once per pattern.
  if (!is_valid_utf8(doc->text)) return;
  MatchResources resources;
  if (!prepare(jit_stack_, &resources)) return;
  for (const auto& pattern : patterns_) {
    append_matches(factory, doc->text, pattern, resources, &doc->tokens);
  }
}

void RegexpPatternAugmenter::run_mapper(TokenFactory* factory, const std::string& text,
                                        const CompiledPattern& pattern,
                                        std::vector<Token*>* out) const {
  // The JIT matcher never checks the subject: text that is not valid UTF-8 is not matched.
  if (!is_valid_utf8(text)) return;
  MatchResources resources;
  if (!prepare(jit_stack_, &resources)) return;
  append_matches(factory, text, pattern, resources, out);
}

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

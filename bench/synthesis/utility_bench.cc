// Speed of the utility layer's hot paths: case-insensitive comparison, the locale
// look-ups and UTF-8 conversion.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tvxserver/tvx_locale.h"
#include "tvxserver/tvx_unicode.h"

namespace {

void BM_StricmpAscii(benchmark::State& state) {
  const std::string a(state.range(0), 'a');
  const std::string b(state.range(0), 'A');
  for (auto _ : state) benchmark::DoNotOptimize(STRICMP(a.c_str(), b.c_str()));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StricmpAscii)->Arg(8)->Arg(64)->Arg(1024);

void BM_StricmpMixedScripts(benchmark::State& state) {
  // Greek, Cyrillic, Latin-1 and fullwidth letters: every character goes through the
  // lower-case table.
  std::string a, b;
  for (int i = 0; i < 64; ++i) {
    a += "\xCE\x91\xD0\x96\xC3\x89\xEF\xBC\xA1";
    b += "\xCE\xB1\xD0\xB6\xC3\xA9\x61";
  }
  for (auto _ : state) benchmark::DoNotOptimize(STRICMP(a.c_str(), b.c_str()));
  state.SetBytesProcessed(state.iterations() * a.size());
}
BENCHMARK(BM_StricmpMixedScripts);

void BM_LanguageName(benchmark::State& state) {
  const char* names[] = {"English", "hebrew", "ZULU", "swiss german", "af", "klingon"};
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(LOCALE_GetLanguageName(names[i++ % 6]));
}
BENCHMARK(BM_LanguageName);

void BM_CountryName(benchmark::State& state) {
  const char* names[] = {"usa", "United Kingdom", "st. kitts & nevis", "zwg", "abw", "atlantis"};
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(LOCALE_GetContryName(names[i++ % 6]));
}
BENCHMARK(BM_CountryName);

void BM_TtsLanguage(benchmark::State& state) {
  const char* keys[] = {"en_US", "ko_KR", "zh_TW", "cs_CZ", "xx_XX"};
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(LOCALE_GetTTSLanguage(keys[i++ % 5]));
}
BENCHMARK(BM_TtsLanguage);

void BM_SetLocale(benchmark::State& state) {
  char buf[16];
  for (auto _ : state) benchmark::DoNotOptimize(LOCALE_SetLocale(buf, "German", "Austria"));
}
BENCHMARK(BM_SetLocale);

// Encodes a range of code points (1, 2, 3 or 4 bytes each) and decodes them again.
void BM_Utf8EncodeDecode(benchmark::State& state) {
  const UNICODE first = static_cast<UNICODE>(state.range(0));
  std::vector<UNICODE> cps;
  for (UNICODE cp = first; cp < first + 4096; ++cp) cps.push_back(cp);
  std::string text(cps.size() * 6 + 1, '\0');
  for (auto _ : state) {
    size_t pos = 0;
    for (UNICODE cp : cps) pos += UNICODE_to_UTF8(&text[pos], cp);
    UNICODE sum = 0;
    for (size_t p = 0; p < pos;) {
      UNICODE cp = 0;
      p += UTF8_to_UNICODE(&cp, &text[p]);
      sum += cp;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * cps.size());
}
BENCHMARK(BM_Utf8EncodeDecode)->Arg(0x20)->Arg(0x400)->Arg(0xAC00)->Arg(0x1F300);

void BM_Utf8CountCharacters(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 256; ++i) text += "a\xC3\xA9\xED\x95\x9C\xF0\x9F\x98\x80";
  for (auto _ : state) benchmark::DoNotOptimize(UTF8_GetNumberOfUnicodes(text.c_str()));
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_Utf8CountCharacters);

}  // namespace

BENCHMARK_MAIN();

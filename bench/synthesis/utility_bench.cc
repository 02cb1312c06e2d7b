// Speed of the utility layer's hot paths: case-insensitive comparison, the locale
// look-ups and UTF-8 conversion, with the C library's strcasecmp and iconv beside them.
//   build/bench/synthesis/tvxserver_utility_bench --benchmark_repetitions=10
//     --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <strings.h>

#include <string>
#include <vector>

#include "ratio_main.h"

#include "tvxserver/tvx_locale.h"
#include "tvxserver/tvx_unicode.h"

// The floor library beside the conversions (call_floor.c).
extern "C" int NerovaBenchDecodeFloor(UNICODE* out, const char* text);
extern "C" int NerovaBenchEncodeFloor(char* out, UNICODE cp);

namespace {

// ASCII texts of different case, the whole length compared: equal, or differing in their
// last letter only.
template <int (*Compare)(const char*, const char*), bool kLastDiffers>
void StricmpAscii(benchmark::State& state) {
  const std::string a(state.range(0), 'a');
  std::string b(state.range(0), 'A');
  if (kLastDiffers) b.back() = 'B';
  for (auto _ : state) benchmark::DoNotOptimize(Compare(a.c_str(), b.c_str()));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
void BM_StricmpAsciiOurs(benchmark::State& state) { StricmpAscii<STRICMP, false>(state); }
void BM_StricmpAsciiReference(benchmark::State& state) { StricmpAscii<strcasecmp, false>(state); }
BENCHMARK(BM_StricmpAsciiOurs)->Arg(8)->Arg(64)->Arg(1024);
BENCHMARK(BM_StricmpAsciiReference)->Arg(8)->Arg(64)->Arg(1024);

void BM_StricmpAsciiLastDiffersOurs(benchmark::State& state) {
  StricmpAscii<STRICMP, true>(state);
}
void BM_StricmpAsciiLastDiffersReference(benchmark::State& state) {
  StricmpAscii<strcasecmp, true>(state);
}
BENCHMARK(BM_StricmpAsciiLastDiffersOurs)->Arg(8)->Arg(64)->Arg(1024);
BENCHMARK(BM_StricmpAsciiLastDiffersReference)->Arg(8)->Arg(64)->Arg(1024);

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

// 1 MB of text in one of three mixes: 0 ASCII, 1 Latin and Cyrillic, 2 CJK and Hangul.
std::string MixedText(int mix) {
  const char* pieces[3][4] = {
      {"The quick brown fox ", "jumps over the lazy dog. ", "0123456789 ", "Hello, world! "},
      {"Stra\xC3\x9F" "e ", "\xC3\xA9t\xC3\xA9 ", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 ",
       "\xC4\x8D\xC5\xA1\xC5\xBE "},
      {"\xE4\xBD\xA0\xE5\xA5\xBD", "\xED\x95\x9C\xEA\xB8\x80", "\xE6\x97\xA5\xE6\x9C\xAC",
       "\xEC\x95\x88\xEB\x85\x95"},
  };
  std::string text;
  for (size_t i = 0; text.size() < (1u << 20); ++i) text += pieces[mix][i * 7 % 4];
  return text;
}

std::vector<UNICODE> CodePoints(const std::string& text) {
  std::vector<UNICODE> cps;
  for (const char* p = text.c_str(); *p != '\0';) {
    UNICODE cp = 0;
    p += UTF8_to_UNICODE(&cp, p);
    cps.push_back(cp);
  }
  return cps;
}

// A caller's loop over the text, one character per call.
template <int (*Decode)(UNICODE*, const char*)>
void DecodeByCharacter(benchmark::State& state) {
  const std::string text = MixedText(static_cast<int>(state.range(0)));
  std::vector<UNICODE> out(text.size());
  for (auto _ : state) {
    size_t n = 0;
    for (const char* p = text.c_str(); *p != '\0'; ++n) p += Decode(&out[n], p);
    benchmark::DoNotOptimize(out.data());
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
void BM_Utf8DecodeOurs(benchmark::State& state) { DecodeByCharacter<UTF8_to_UNICODE>(state); }
BENCHMARK(BM_Utf8DecodeOurs)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The same loop calling a shared library's function that only copies the byte: the floor of
// one exported call per character (ASCII only, one byte a character).
void BM_Utf8DecodeFloor(benchmark::State& state) { DecodeByCharacter<NerovaBenchDecodeFloor>(state); }
BENCHMARK(BM_Utf8DecodeFloor)->Arg(0)->Unit(benchmark::kMicrosecond);

void Iconv(benchmark::State& state, const char* to, const char* from, const char* in, size_t inBytes,
           char* out, size_t outBytes) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    state.SkipWithError("iconv_open failed");
    return;
  }
  for (auto _ : state) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* source = const_cast<char*>(in);
    size_t left = inBytes;
    char* target = out;
    size_t room = outBytes;
    if (iconv(cd, &source, &left, &target, &room) == static_cast<size_t>(-1)) {
      state.SkipWithError("iconv failed");
      break;
    }
    benchmark::DoNotOptimize(out);
  }
  iconv_close(cd);
}

void BM_Utf8DecodeReference(benchmark::State& state) {
  const std::string text = MixedText(static_cast<int>(state.range(0)));
  std::vector<UNICODE> out(text.size());
  Iconv(state, "UCS-4LE", "UTF-8", text.data(), text.size(), reinterpret_cast<char*>(out.data()),
        out.size() * sizeof(UNICODE));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Utf8DecodeReference)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The library's own walk over the whole text: the size of every character, each decoded and
// checked (UTF8_GetSizesOfCharacters), beside iconv decoding the same text.
void BM_Utf8WalkOurs(benchmark::State& state) {
  const std::string text = MixedText(static_cast<int>(state.range(0)));
  std::vector<int> sizes(text.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(UTF8_GetSizesOfCharacters(sizes.data(), text.c_str(), static_cast<int>(text.size())));
    benchmark::DoNotOptimize(sizes.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Utf8WalkOurs)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_Utf8WalkReference(benchmark::State& state) { BM_Utf8DecodeReference(state); }
BENCHMARK(BM_Utf8WalkReference)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The same 1 MB back from code points to UTF-8, one character per call.
template <int (*Encode)(char*, UNICODE)>
void EncodeByCharacter(benchmark::State& state) {
  const std::string text = MixedText(static_cast<int>(state.range(0)));
  const std::vector<UNICODE> cps = CodePoints(text);
  std::string out(text.size() + 8, '\0');
  for (auto _ : state) {
    size_t pos = 0;
    for (UNICODE cp : cps) pos += Encode(&out[pos], cp);
    benchmark::DoNotOptimize(out.data());
    benchmark::DoNotOptimize(pos);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
void BM_Utf8EncodeOurs(benchmark::State& state) { EncodeByCharacter<UNICODE_to_UTF8>(state); }
BENCHMARK(BM_Utf8EncodeOurs)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The floor: a bare exported call per character writing the byte and the terminator.
void BM_Utf8EncodeFloor(benchmark::State& state) { EncodeByCharacter<NerovaBenchEncodeFloor>(state); }
BENCHMARK(BM_Utf8EncodeFloor)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_Utf8EncodeReference(benchmark::State& state) {
  const std::string text = MixedText(static_cast<int>(state.range(0)));
  const std::vector<UNICODE> cps = CodePoints(text);
  std::string out(text.size() + 8, '\0');
  Iconv(state, "UTF-8", "UCS-4LE", reinterpret_cast<const char*>(cps.data()), cps.size() * sizeof(UNICODE),
        &out[0], out.size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Utf8EncodeReference)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace

NEROVA_BENCHMARK_MAIN_WITH_RATIOS()

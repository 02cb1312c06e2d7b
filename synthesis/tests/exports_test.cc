// The shared library exports exactly the synthesis C interface and the utility layer's
// functions and tables.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

namespace {

// Every name the library is expected to define in its dynamic symbol table, data as well as
// functions. The test checks the set in both directions, so a symbol added to or removed from the
// library's exports has to be added to or removed from this list as well.
const char* const kExported[] = {
    // Exported data
    "gTemporaryBuffer", "gsBuffer", "gpBuffer_BYTE", "gpBuffer_CHAR", "gpBuffer_WORD",
    "gpBuffer_int", "gpBuffer_UINT", "gpBuffer_long", "gpBuffer_float", "gpBuffer_pVoid",
    "gpBuffer_pChar", "gJSON_fp", "gXML_fp", "gXML_fp_costs", "gPhonemeLabel_fp",
    "gWordLabel_fp", "gpszOutputDirName", "gsszOutputDirName",
    "gOption_bDoNotILanguageUtteranceBreak",
    "Hangul_pInitialConsonants", "Hangul_nInitialConsonants", "Hangul_pVowels",
    "Hangul_nVowels", "Hangul_pFinalConsonants", "Hangul_nFinalConsonants",
    // Files, position record, numbers, arrays
    "FOPEN_S", "FCLOSE", "FILEGetSize", "FRead", "FSeekRead", "FGETS", "FRead_Line",
    "ORIGIN_Initialize", "ORIGIN_Set", "ORIGIN_Copy", "ORIGIN_Modify_Begin", "ORIGIN_Compare",
    "SetDecimal", "ITOA", "SetToUINT_String", "SetToString_UINT", "Inverse",
    "Set_WordToFloatInfo", "WordToFloat", "ALLOCMATRIX", "FREEMATRIX",
    // Strings, mask, hash
    "SPRINTF", "STRLEN", "STRLCHR", "STRLCHAR", "STRRCHR", "STRCMP", "STRNCMP", "_STRSTR",
    "STRCPY", "STRNCPY", "WSTRCPY", "WSTRNCPY", "STRCAT", "STRNCAT", "NSTRCMP", "STRTOK",
    "STRTOKEX", "STRTOK2", "STRDUP", "STRNDUP", "STRDUP_MERGE", "WZNDUP", "MEMSET_01",
    "MEMCMP", "XOR_MASK", "Hash32",
    // Linked list
    "LinkedList_Initialize", "LinkedList_Add", "LinkedList_Finalize", "LinkedList_RemoveAll",
    "LinkedList_Iterator_Initialize", "LinkedList_Iterator_SetNext",
    "LinkedList_Iterator_GetData",
    // UTF-8, Unicode, Hangul, sort
    "UTF8_GetCharacterSize", "UTF8_to_UNICODE", "UNICODE_to_UTF8", "UTF8_GetNumberOfUnicodes",
    "UTF8_CopyCharacter_Forward", "UTF8_CopyCharacter_Backward", "UTF8_GetSizesOfCharacters",
    "UTF8_GetStringInfo", "SURROGATES_to_UTF32", "UTF32_to_SURROGATES", "bHANGUL_SYLLABLES",
    "UNICODE_GetLowerCase", "UTF8_GetLowerCase_ISO8859", "UNICODE_STRCMP", "STRICMP",
    "STRNICMP", "STRILSTR", "STRIRSTR", "UNICODE_GetType", "UNICODE_AnalyzeComponents",
    "HANGUL_SyllableToJaso", "HANGUL_Utf8ToJaso", "HANGUL_JasoToSyllable",
    "UNICODE_GetUTF8_DIGIT", "UNICODE_GetUTF8_BASICLATIN_UpperCase",
    "UNICODE_GetUTF8_BASICLATIN_LowerCase", "UNICODE_GetUTF8_HANGUL_InitialConsonant",
    "UNICODE_GetUTF8_HANGUL_Vowel", "UNICODE_GetUTF8_HANGUL_FinalConsonsnt",
    "UNICODE_GetUTF8_HANGUL_SimpleConsonant", "UNICODE_GetUTF8_HANGUL_SimpleSyllable",
    "Sort_tree",
    // Locale tables
    "LOCALE_GetNumberOfTTSLangauges", "LOCALE_GetTTSLanguage", "LOCALE_GetSupported",
    "LOCALE_GetDefaultLocales", "LOCALE_GetLanguageName", "LOCALE_GetContryName",
    "LOCALE_SetLocale",
    // The synthesis client: its object, its lock and its C interface
    "pServer", "gThreadLock", "TvxServer_Initialize", "TvxServer_Finalize",
    "TvxServer_GetSamplingRate", "TvxServer_SetLanguage", "TvxServer_SetVoice",
    "TvxServer_CheckVoiceAvailable", "TvxServer_SetConfig", "TvxServer_SetQOSLevel",
    "TvxServer_SetQOSTimeOut", "TvxServer_SetSpeechSpeed", "TvxServer_SynthesizeStart",
    "TvxServer_GetSynthesizedData", "TvxServer_Stop",
};

// Names of the symbols that the library defines in its dynamic symbol table.
std::set<std::string> DefinedDynamicSymbols(const std::string& library) {
  // --defined-only leaves out the undefined symbols the library imports, so only what it provides
  // is listed. The path is placed between single quotes in the shell command.
  std::string command = "nm -D --defined-only '" + library + "'";
  FILE* pipe = popen(command.c_str(), "r");
  std::set<std::string> names;
  // If nm cannot be started, the result is an empty set, and the test's assertion on emptiness
  // turns that into a failure.
  if (pipe == nullptr) return names;
  char line[512];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::istringstream fields(line);
    std::string address, type, name;
    // Each line holds address, type and name. A line that does not split into three fields is
    // skipped.
    if (fields >> address >> type >> name) names.insert(name);
  }
  // A non-zero exit status, such as nm failing on a missing file, is reported as a failure while
  // the names read so far are still returned.
  EXPECT_EQ(pclose(pipe), 0) << command;
  return names;
}

TEST(Exports, LibraryDefinesExactlyTheSynthesisInterfaceAndUtilityLayer) {
  // TVXSERVER_LIBRARY_PATH is a macro and must be defined when this file is compiled.
  std::set<std::string> defined = DefinedDynamicSymbols(TVXSERVER_LIBRARY_PATH);
  // Without this, an unreadable library would pass the extra-symbol loop with nothing checked and
  // flood the report with missing names.
  ASSERT_FALSE(defined.empty());
  std::set<std::string> expected(std::begin(kExported), std::end(kExported));
  // The first loop finds expected names the library lacks. The second finds names the library
  // exports beyond the list.
  for (const std::string& name : expected) EXPECT_TRUE(defined.count(name)) << "missing " << name;
  for (const std::string& name : defined) EXPECT_TRUE(expected.count(name)) << "extra " << name;
  // The internal tables and helpers stay hidden.
  for (const char* hidden : {"kTvxLowerCasePairs", "kTvxCharTypeRows", "kTvxLanguageNames",
                             "kTvxCountryNames", "TvxLookUpPair", "TvxNextCharacter",
                             "gSupportedLocales", "kVoiceTable", "_TvxServer"}) {
    // These names would also fail the extra check above. Naming them gives an explicit message for
    // each internal table or helper that must stay out of the dynamic symbol table.
    EXPECT_FALSE(defined.count(hidden)) << hidden;
  }
}

}  // namespace

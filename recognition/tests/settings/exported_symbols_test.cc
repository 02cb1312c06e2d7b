// The shared library's dynamic symbol table: the object interface is exported, and of
// Config nothing but its public members.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <memory>
#include <set>
#include <string>

#ifndef ZR9ASR_SHARED_LIBRARY
#error "ZR9ASR_SHARED_LIBRARY must name the built shared library"
#endif

namespace {

// The demangled names of the library's defined dynamic symbols, one per line.
std::string DynamicSymbols() {
  // -D --defined-only lists only symbols the library itself defines in its dynamic table, and -C
  // demangles them. stderr is discarded, so a failing nm yields empty output, which each test
  // asserts against. Single quotes keep a path containing spaces as one argument.
  const std::string command =
      std::string("nm -D --defined-only -C '") + ZR9ASR_SHARED_LIBRARY + "' 2>/dev/null";
  // pclose as the deleter closes the pipe on every return path; a null from popen yields empty
  // output.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  if (!pipe) return out;
  // Reads in 4096-byte blocks until fread returns 0, appending exactly the bytes read.
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
  return out;
}

// Names of the member functions of `cls` that appear in the table (constructors too): each
// "cls::name(" or "cls::name[abi:tag](" preceded by a blank or a colon.
std::set<std::string> MembersOf(const std::string& symbols, const std::string& cls) {
  std::set<std::string> names;
  const std::string prefix = cls + "::";
  // The character before each match must be a blank or a colon. This rejects longer names such as
  // "MyConfig::", and still accepts a namespace-qualified "ns::Config::".
  for (size_t at = symbols.find(prefix); at != std::string::npos;
       at = symbols.find(prefix, at + 1)) {
    if (at == 0 || (symbols[at - 1] != ' ' && symbols[at - 1] != ':')) continue;
    size_t end = at + prefix.size();
    // A leading '~' is kept in the name, so a destructor shows as "~Config"; a bare "~" is
    // discarded below.
    if (end < symbols.size() && symbols[end] == '~') ++end;
    while (end < symbols.size() && (std::isalnum(static_cast<unsigned char>(symbols[end])) ||
                                    symbols[end] == '_'))
      ++end;
    const std::string name = symbols.substr(at + prefix.size(), end - at - prefix.size());
    // An ABI tag between name and "(" is skipped, so "Config::getLocale[abi:cxx11]()" still yields
    // "getLocale".
    if (symbols.compare(end, 5, "[abi:") == 0) {
      const size_t close = symbols.find(']', end);
      if (close == std::string::npos) continue;
      end = close + 1;
    }
    // Only names directly followed by "(" count, which excludes data symbols. E.g. "
    // Config::Config(Config const&)" adds "Config".
    if (end < symbols.size() && symbols[end] == '(' && !name.empty() && name != "~")
      names.insert(name);
  }
  return names;
}

}  // namespace

TEST(ExportedSymbols, ConfigExportsExactlyItsPublicMembers) {
  const std::string symbols = DynamicSymbols();
  ASSERT_FALSE(symbols.empty()) << "nm gave nothing for " << ZR9ASR_SHARED_LIBRARY;
  // "Config" covers the constructors, and no destructor is listed, so an exported "~Config" counts
  // as extra.
  const std::set<std::string> expected = {
      "Config",
      // setters
      "setIsEncodingRequired", "setLocale", "setSamplingRate", "setIsRecordingRequired",
      "setIsNoiseSeparationRequired", "setIsSpeechDetectionRequired", "setIsPartialResultsRequired",
      "setIsRMSRequired", "setIsSpeechDetectionNotificationRequired", "setSPDThresholdDuration",
      "setEPDThresholdDuration", "setServerDetails", "setTOSAccepted", "setUsePLM",
      "setASRDictationModel", "setUniqueDeviceIdentifier", "setIsEPDSessionEnd", "setASRMode",
      "setASRrampcode", "setModelName", "setConversationId", "setRequestId", "setDeviceProfile",
      "setLatitude", "setLongitude", "setIsWakeUpWord", "setWakeUpWordText",
      "setAcousticEchoCancellationEnabled",
      // getters
      "getIsEncodingRequired", "getIsByteOrderLittleEndian", "getLocale", "getSamplingRate",
      "getIsRecordingRequired", "getIsEnableNoiseSeparation", "getIsSpeechDetectionRequired",
      "getIsRMSrequired", "getIsSpeechDetectionNotificationRequired", "getSPDThresholdDuration",
      "getEPDThresholdDuration", "getServerIP", "getPortNumber", "getWebProxyIP",
      "getWebProxyPort", "getUseWebProxy", "getIsTLSUsed", "getCertificatePath",
      "getIsRecordedBufferNeeded", "getIsTOSAccepted", "getIsTOSOptionAccepted",
      "getIsUsePLMRequired", "getASRDictationModel", "getUniqueDeviceIdentifier",
      "getIsEPDSessionEnd", "getASRMode", "getASRrampcode", "getModelName", "getLatitude",
      "getLongitude", "getConversationId", "getRequestId", "getDeviceProfile", "getIsWakeUpWord",
      "getWakeUpWordText", "getAcousticEchoCancellationEnabled",
      // compound operations
      "getAsrParams", "getAudioMimeType", "getConfig", "getSetRecoStateJSONObject",
      "_getDeviceInfo", "copy", "_insertParam"};
  const std::set<std::string> exported = MembersOf(symbols, "Config");
  // Checked both ways: every listed member must be exported, and every exported member must be
  // listed.
  for (const auto& name : expected) EXPECT_EQ(1u, exported.count(name)) << "missing Config::" << name;
  for (const auto& name : exported) EXPECT_EQ(1u, expected.count(name)) << "extra Config::" << name;
}

TEST(ExportedSymbols, HelpersDeviceInfoAndSchemaAreExported) {
  const std::string symbols = DynamicSymbols();
  ASSERT_FALSE(symbols.empty());
  // Needles are plain substrings. Those ending in "(" accept any parameter list, while the others
  // spell out the demangled signature, ABI tags included.
  for (const char* needle : {
           "Base64::base64_encode[abi:cxx11](unsigned char const*, unsigned int)",
           "Base64::base64_encode_utterance(",
           "Base64::base64_encode_padding(",
           "Base64::base64_decode(",
           "SHL_Log::shl_log_print(shl_log_priority, char const*, char const*, ...)",
           "DeviceInfo::DeviceInfo(IEngineRetrieveDeviceData*)",
           "DeviceInfo::getVoiceEnrollGroundTruth[abi:cxx11]()",
           "DeviceInfo::isTestMode()",
           "typeinfo for DeviceInfo",
           "IEngineRetrieveDeviceData::getDeviceSystemData()",
           "IEngineRetrieveDeviceQuilloData::getMdeClientMode()",
           "IEngineRetrieveDeviceLocationData::getLocale[abi:cxx11]()",
           "typeinfo for IEngineRetrieveDeviceAccountData",
           "dict::Asr2Request::Asr2Request(",
           "dict::DictService::NewStub(",
       }) {
    EXPECT_NE(std::string::npos, symbols.find(needle)) << needle;
  }
}

TEST(ExportedSymbols, RecognizerFactoryIsExported) {
  const std::string symbols = DynamicSymbols();
  ASSERT_FALSE(symbols.empty());
  // The leading blank and trailing newline match the whole symbol: a member such as
  // "X::createSpeechRecognizerObject(Config)" fails, and so does anything after the ")".
  EXPECT_NE(std::string::npos, symbols.find(" createSpeechRecognizerObject(Config)\n"));
}

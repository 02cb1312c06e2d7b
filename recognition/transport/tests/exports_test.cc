// The transport build's dynamic symbol table lists exactly the Config
// constructor, its twenty setters and createSpeechRecognizerObject.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#ifndef ZR9ASR_TRANSPORT_LIBRARY
#error "ZR9ASR_TRANSPORT_LIBRARY must name the built transport library"
#endif

namespace {

// The names (demangled, without their parameter lists) of the library's
// defined dynamic symbols.
std::multiset<std::string> DefinedNames() {
  // nm -D --defined-only -C lists just the symbols the library defines in its dynamic table,
  // demangled; stderr is dropped, so a failed run gives an empty set and a mismatch.
  const std::string command =
      std::string("nm -D --defined-only -C '") + ZR9ASR_TRANSPORT_LIBRARY + "' 2>/dev/null";
  // pclose runs when the function returns; a failed popen leaves a null pointer, which the loop
  // tests before each fread.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  char buffer[4096];
  size_t n;
  while (pipe && (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
  std::multiset<std::string> names;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    // "<address> <type> <name(params)>"
    const size_t name = line.find(' ', line.find(' ') + 1);
    if (name == std::string::npos) continue;
    std::string symbol = line.substr(name + 1);
    // Cutting at '(' drops the parameter list, so "X::f(int)" becomes "X::f"; overloads share one
    // name and are counted once per symbol.
    names.insert(symbol.substr(0, symbol.find('(')));
  }
  return names;
}

TEST(TransportExports, OnlyTheConfigSurfaceAndTheFactory) {
  // A multiset keeps duplicates, so the constructor must appear exactly twice.
  const std::multiset<std::string> expected = {
      "Config::Config",  // the complete and the base object constructor
      "Config::Config",
      "Config::setASRDictationModel",
      "Config::setASRMode",
      "Config::setASRrampcode",
      "Config::setEPDThresholdDuration",
      "Config::setIsEPDSessionEnd",
      "Config::setIsEncodingRequired",
      "Config::setIsNoiseSeparationRequired",
      "Config::setIsPartialResultsRequired",
      "Config::setIsRMSRequired",
      "Config::setIsRecordingRequired",
      "Config::setIsSpeechDetectionNotificationRequired",
      "Config::setIsSpeechDetectionRequired",
      "Config::setLocale",
      "Config::setModelName",
      "Config::setSPDThresholdDuration",
      "Config::setSamplingRate",
      "Config::setServerDetails",
      "Config::setTOSAccepted",
      "Config::setUniqueDeviceIdentifier",
      "Config::setUsePLM",
      "createSpeechRecognizerObject",
  };
  // Exact equality fails on an extra export as well as on a missing one.
  EXPECT_EQ(DefinedNames(), expected);
}

}  // namespace

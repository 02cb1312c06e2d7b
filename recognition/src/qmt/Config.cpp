/*
 * Implements Config as a map of text values. Each setter turns its argument into text under a
 * fixed key through the Store helpers. Each getter finds the key and parses the text back through
 * the Read helpers, returning a per-key default when the key is absent. The compound operations
 * build transport session parameters, a json-glib object, a copy of the map and guarded insertions
 * into another map; none of them changes the stored settings.
 */
#include "Config.h"

#include <json-glib/json-glib.h>

#include <utility>

#include "ClientLog.h"
#include "ConfigConstants.h"

using namespace zr9asr;

namespace {

constexpr char kAudioMimeType[] = "audio/x-opus-with-header-byte";
constexpr char kRecoStateName[] = "Zr9 Global";

}  // namespace

// The device-information pointer starts null, and no member of this class ever sets it.
Config::Config() : deviceInfo_(nullptr) {}

// ---- storing and reading value texts ------------------------------------------------

namespace {

using ParamMap = std::map<std::string, std::string>;

void StoreText(ParamMap& params, const char* key, std::string value) {
  // operator[] inserts or overwrites, so the last setter call for a key wins.
  params[key] = std::move(value);
}

void StoreFlag(ParamMap& params, const char* key, bool value) {
  // Booleans are stored as "1" or "0" so that ReadFlag can parse them back with std::stoi.
  StoreText(params, key, std::to_string(static_cast<int>(value)));
}

void StoreInt(ParamMap& params, const char* key, int value) {
  StoreText(params, key, std::to_string(value));
}

// The stored text of key, or null when the key was never set.
const std::string* Find(const ParamMap& params, const char* key) {
  // Only absence selects a default: a key stored with an empty text is found, and a numeric read
  // of it throws std::invalid_argument.
  auto it = params.find(key);
  return it == params.end() ? nullptr : &it->second;
}

std::string ReadText(const ParamMap& params, const char* key) {
  const std::string* text = Find(params, key);
  return text ? *text : std::string();
}

// Flags and integers parse as std::stoi does; a flag is true when the number is not 0.
bool ReadFlag(const ParamMap& params, const char* key, bool absent) {
  const std::string* text = Find(params, key);
  // Any non-zero number counts as true, so a stored "2" reads as true; a word such as "true" is
  // not a number and throws.
  return text ? std::stoi(*text) != 0 : absent;
}

int ReadInt(const ParamMap& params, const char* key, int absent) {
  const std::string* text = Find(params, key);
  return text ? std::stoi(*text) : absent;
}

double ReadReal(const ParamMap& params, const char* key) {
  const std::string* text = Find(params, key);
  // Reals round-trip only to six decimals; for example, setLatitude(37.1234567) stores "37.123457"
  // and reads back 37.123457.
  return text ? std::stod(*text) : 0.0;
}

}  // namespace

// ---- audio and processing -------------------------------------------------------------

void Config::setIsEncodingRequired(bool required) { StoreFlag(params_, KEY_NEED_ENCODING, required); }
bool Config::getIsEncodingRequired() const { return ReadFlag(params_, KEY_NEED_ENCODING, false); }
bool Config::getIsByteOrderLittleEndian() const {
  // No setter of this class stores this key, so a Config filled through its setters returns the
  // default true.
  return ReadFlag(params_, KEY_BYTE_ORDER_LITTLE_ENDIAN, true);
}

void Config::setLocale(std::string locale) { StoreText(params_, KEY_LOCALE, std::move(locale)); }
std::string Config::getLocale() const { return ReadText(params_, KEY_LOCALE); }

void Config::setSamplingRate(int hertz) { StoreInt(params_, KEY_SAMPLING_RATE, hertz); }
// The default of 16000 is one of the two rates the Opus encoder is set up for.
int Config::getSamplingRate() const { return ReadInt(params_, KEY_SAMPLING_RATE, 16000); }

void Config::setIsRecordingRequired(bool required) {
  StoreFlag(params_, KEY_CLIENT_OWNS_RECORDER, required);
}
bool Config::getIsRecordingRequired() const { return ReadFlag(params_, KEY_CLIENT_OWNS_RECORDER, false); }

void Config::setIsNoiseSeparationRequired(bool required) {
  StoreFlag(params_, KEY_CLIENT_OWNS_NOISE_SEPARATION, required);
}
bool Config::getIsEnableNoiseSeparation() const {
  return ReadFlag(params_, KEY_CLIENT_OWNS_NOISE_SEPARATION, false);
}

void Config::setIsSpeechDetectionRequired(bool required) {
  StoreFlag(params_, KEY_CLIENT_OWNS_SPEECH_DETECTOR, required);
}
bool Config::getIsSpeechDetectionRequired() const {
  // This flag defaults to true, so an unset Config reports that speech detection is required.
  return ReadFlag(params_, KEY_CLIENT_OWNS_SPEECH_DETECTOR, true);
}

void Config::setIsPartialResultsRequired(bool required) {
  StoreFlag(params_, KEY_CLIENT_NEEDS_SASR, required);
}

void Config::setIsRMSRequired(bool required) { StoreFlag(params_, KEY_CLIENT_NEEDS_RMS, required); }
bool Config::getIsRMSrequired() const { return ReadFlag(params_, KEY_CLIENT_NEEDS_RMS, true); }

void Config::setIsSpeechDetectionNotificationRequired(bool required) {
  StoreFlag(params_, KEY_REQUIRE_SPEECH_DETECTION, required);
}
bool Config::getIsSpeechDetectionNotificationRequired() const {
  return ReadFlag(params_, KEY_REQUIRE_SPEECH_DETECTION, true);
}

void Config::setSPDThresholdDuration(int duration) {
  StoreInt(params_, KEY_SPD_DURATION_THRESHOLD, duration);
}
int Config::getSPDThresholdDuration() const { return ReadInt(params_, KEY_SPD_DURATION_THRESHOLD, 1); }

void Config::setEPDThresholdDuration(int milliseconds) {
  StoreInt(params_, KEY_EPD_DURATION_THRESHOLD, milliseconds);
}
// The default is 750, in milliseconds as the setter's parameter names it.
int Config::getEPDThresholdDuration() const { return ReadInt(params_, KEY_EPD_DURATION_THRESHOLD, 750); }

bool Config::getIsRecordedBufferNeeded() const { return ReadFlag(params_, KEY_BUFFER_NEEDED, false); }

void Config::setIsEPDSessionEnd(bool end) { StoreFlag(params_, KEY_EPD_SPEECH_SESSION_END, end); }
bool Config::getIsEPDSessionEnd() const { return ReadFlag(params_, KEY_EPD_SPEECH_SESSION_END, false); }

// ---- server ---------------------------------------------------------------------------

void Config::setServerDetails(std::string server, int port, bool useTLS, std::string certPath,
                              std::string webProxyIP, int webProxyPort, bool useWebProxy) {
  // The log line is written before the std::move calls below, which may leave server, webProxyIP
  // and certPath empty.
  ZR9ASR_LOGW("setServerDetails %s %d : %s %d %d %s", server.c_str(), port, webProxyIP.c_str(),
              webProxyPort, useWebProxy ? 1 : 0, certPath.c_str());
  StoreText(params_, KEY_SERVER_ADDRESS, std::move(server));
  StoreInt(params_, KEY_PORT_NUMBER, port);
  StoreText(params_, KEY_WEB_PROXY_IP, std::move(webProxyIP));
  StoreInt(params_, KEY_WEB_PROXY_PORT, webProxyPort);
  // Stored as a word rather than a flag, which is why getUseWebProxy returns the raw text instead
  // of going through ReadFlag.
  StoreText(params_, KEY_USE_WEB_PROXY, useWebProxy ? "true" : "false");
  StoreFlag(params_, KEY_USE_TLS, useTLS);
  StoreText(params_, KEY_CERT_PATH, std::move(certPath));
}

std::string Config::getServerIP() const { return ReadText(params_, KEY_SERVER_ADDRESS); }
// Port 443, like TLS on, is the default when setServerDetails was never called.
int Config::getPortNumber() const { return ReadInt(params_, KEY_PORT_NUMBER, 443); }
std::string Config::getWebProxyIP() const { return ReadText(params_, KEY_WEB_PROXY_IP); }
int Config::getWebProxyPort() const { return ReadInt(params_, KEY_WEB_PROXY_PORT, 8080); }
std::string Config::getUseWebProxy() const {
  // Read directly because ReadFlag would throw std::invalid_argument on the word "true".
  const std::string* text = Find(params_, KEY_USE_WEB_PROXY);
  return text ? *text : std::string("false");
}
bool Config::getIsTLSUsed() const { return ReadFlag(params_, KEY_USE_TLS, true); }
std::string Config::getCertificatePath() const { return ReadText(params_, KEY_CERT_PATH); }

// ---- consent and models ---------------------------------------------------------------

void Config::setTOSAccepted(bool full, bool optional) {
  StoreFlag(params_, KEY_TOS_FULL, full);
  StoreFlag(params_, KEY_TOS_OPTIONAL, optional);
}
// Consent defaults to true for both parts when setTOSAccepted was never called.
bool Config::getIsTOSAccepted() const { return ReadFlag(params_, KEY_TOS_FULL, true); }
bool Config::getIsTOSOptionAccepted() const { return ReadFlag(params_, KEY_TOS_OPTIONAL, true); }

void Config::setUsePLM(bool use) { StoreFlag(params_, KEY_USE_PLM, use); }
bool Config::getIsUsePLMRequired() const { return ReadFlag(params_, KEY_USE_PLM, false); }

void Config::setASRDictationModel(std::string models) {
  StoreText(params_, KEY_ASR_DICT_MODELS, std::move(models));
}
std::string Config::getASRDictationModel() const { return ReadText(params_, KEY_ASR_DICT_MODELS); }

void Config::setUniqueDeviceIdentifier(std::string id) { StoreText(params_, KEY_DEVICE_ID, std::move(id)); }
std::string Config::getUniqueDeviceIdentifier() const { return ReadText(params_, KEY_DEVICE_ID); }

void Config::setASRMode(std::string recognitionType) {
  StoreText(params_, KEY_ASR_MODE, std::move(recognitionType));
}
std::string Config::getASRMode() const { return ReadText(params_, KEY_ASR_MODE); }

void Config::setASRrampcode(std::string rampcode) { StoreText(params_, KEY_RAMPCODE, std::move(rampcode)); }
std::string Config::getASRrampcode() const { return ReadText(params_, KEY_RAMPCODE); }

void Config::setModelName(std::string name) { StoreText(params_, KEY_MODEL_NAME, std::move(name)); }
std::string Config::getModelName() const { return ReadText(params_, KEY_MODEL_NAME); }

// ---- session --------------------------------------------------------------------------

void Config::setLatitude(double latitude) { StoreText(params_, KEY_LATITUDE, std::to_string(latitude)); }
double Config::getLatitude() const { return ReadReal(params_, KEY_LATITUDE); }

void Config::setLongitude(double longitude) {
  StoreText(params_, KEY_LONGITUDE, std::to_string(longitude));
}
double Config::getLongitude() const { return ReadReal(params_, KEY_LONGITUDE); }

void Config::setConversationId(std::string id) { StoreText(params_, KEY_CONVERSATION_ID, std::move(id)); }
std::string Config::getConversationId() const { return ReadText(params_, KEY_CONVERSATION_ID); }

void Config::setRequestId(long id) { StoreText(params_, KEY_REQUEST_ID, std::to_string(id)); }
long Config::getRequestId() const {
  const std::string* text = Find(params_, KEY_REQUEST_ID);
  // std::stol keeps the full long range that std::to_string wrote, where std::stoi could overflow
  // on large ids.
  return text ? std::stol(*text) : 0L;
}

void Config::setDeviceProfile(std::string profile) {
  StoreText(params_, KEY_DEVICE_PROFILE, std::move(profile));
}
std::string Config::getDeviceProfile() const { return ReadText(params_, KEY_DEVICE_PROFILE); }

void Config::setIsWakeUpWord(bool isWakeUpWord) { StoreFlag(params_, KEY_IS_WAKE_UP_WORD, isWakeUpWord); }
// Defaults to true when never set.
bool Config::getIsWakeUpWord() const { return ReadFlag(params_, KEY_IS_WAKE_UP_WORD, true); }

void Config::setWakeUpWordText(std::string text) {
  StoreText(params_, KEY_WAKE_UP_WORD_TEXT, std::move(text));
}
std::string Config::getWakeUpWordText() const { return ReadText(params_, KEY_WAKE_UP_WORD_TEXT); }

void Config::setAcousticEchoCancellationEnabled(bool enabled) {
  StoreFlag(params_, KEY_ACOUSTIC_ECHO_CANCELLATION, enabled);
}
bool Config::getAcousticEchoCancellationEnabled() const {
  return ReadFlag(params_, KEY_ACOUSTIC_ECHO_CANCELLATION, false);
}

// ---- compound operations --------------------------------------------------------------

std::map<std::string, std::string> Config::getAsrParams(int sampleRateHertz,
                                                        std::string locale) const {
  std::map<std::string, std::string> params;
  // For example, a rate of 16000 gives "audio/x-opus-with-header-byte;rate=16000".
  params["contenttype"] = getAudioMimeType() + ";rate=" + std::to_string(sampleRateHertz);
  // The locale is taken as given; the stored "locale" key is not consulted.
  params["locale"] = std::move(locale);
  params["rampcode"] = getASRrampcode();
  params["getmetadata"] = "true";
  return params;
}

std::string Config::getAudioMimeType() const { return kAudioMimeType; }

// A full copy by value, so changes to the returned map do not reach this Config.
std::map<std::string, std::string> Config::getConfig() const { return params_; }

JsonObject* Config::getSetRecoStateJSONObject() const {
  JsonObject* object = json_object_new();
  // The new object holds one reference, which passes to the caller.
  json_object_set_string_member(object, "name", kRecoStateName);
  return object;
}

DeviceInfo* Config::_getDeviceInfo() const {
  if (deviceInfo_ == nullptr) {
    // Logged on every call while the pointer is null.
    ZR9ASR_LOGW("Caution!!! device info is NULL");
  }
  return deviceInfo_;
}

Config* Config::copy() const {
  Config* duplicate = new Config();
  // Only the map is copied, entry by entry; the duplicate's device pointer stays null from its
  // constructor.
  for (const auto& entry : params_) {
    duplicate->params_[entry.first] = entry.second;
  }
  return duplicate;
}

void Config::_insertParam(std::map<std::string, std::string>* params, const std::string& key,
                          const std::string& value) const {
  // Empty values are dropped with a log line rather than stored as empty entries.
  if (value.empty()) {
    ZR9ASR_LOGW("value is empty for key[%s]", key.c_str());
    return;
  }
  // emplace leaves an existing entry untouched, so the first non-empty value inserted for a key is
  // kept.
  params->emplace(key, value);
}

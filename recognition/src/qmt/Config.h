// Config: the settings of one recognizer.
//
// A Config is a map from key text to value text (the keys are the KEY_ constants of
// ConfigConstants.h). The caller fills it through typed setters and hands it by value
// to createSpeechRecognizerObject; the library keeps its own copy and reads it through
// typed getters, which parse the text back and return the key's default when the key
// was never set.
//
// Value texts: flags are stored as "1" or "0"; integers as printf "%d" / "%ld" writes
// them; reals as printf "%f" writes them (six decimals); texts unchanged. The web-proxy
// switch alone is stored as the word "true" or "false".
//
// A numeric or flag getter over a text that does not begin with a number throws
// std::invalid_argument, and over a number out of range std::out_of_range (messages
// "stoi", "stol" or "stod"); a Config filled only through its setters never does.
//
// Config holds no lock: fill it on one thread; once filled, any number of threads may
// read it as long as nobody writes it.
#ifndef ZR9ASR_CONFIG_H
#define ZR9ASR_CONFIG_H

#include <map>
#include <string>

#include "zr9asr_export.h"

class DeviceInfo;
typedef struct _JsonObject JsonObject;  // json-glib object

class ZR9ASR_EXPORT Config {
 public:
  // An empty map: every getter returns its default.
  Config();

  // ---- Audio and processing ---------------------------------------------------------
  void setIsEncodingRequired(bool required);          // "needEncoding", default false
  bool getIsEncodingRequired() const;
  bool getIsByteOrderLittleEndian() const;            // "isByteOrderLittleEndian", default true
  void setLocale(std::string locale);                 // "locale", default empty
  std::string getLocale() const;
  void setSamplingRate(int hertz);                    // "samplingRate", default 16000
  int getSamplingRate() const;
  void setIsRecordingRequired(bool required);         // "clientOwnsRecorder", default false
  bool getIsRecordingRequired() const;
  void setIsNoiseSeparationRequired(bool required);   // "clientOwnsNoiseSeparation", default false
  bool getIsEnableNoiseSeparation() const;
  void setIsSpeechDetectionRequired(bool required);   // "clientOwnsSpeechDetector", default true
  bool getIsSpeechDetectionRequired() const;
  void setIsPartialResultsRequired(bool required);    // "clientNeedsSASR" (no getter)
  void setIsRMSRequired(bool required);               // "clientNeedsRMS", default true
  bool getIsRMSrequired() const;
  void setIsSpeechDetectionNotificationRequired(bool required);  // "requireSpeechDetection", default true
  bool getIsSpeechDetectionNotificationRequired() const;
  void setSPDThresholdDuration(int duration);         // "spdDurationThreshHold", default 1
  int getSPDThresholdDuration() const;
  void setEPDThresholdDuration(int milliseconds);     // "epdDurationThreshHold", default 750
  int getEPDThresholdDuration() const;
  bool getIsRecordedBufferNeeded() const;             // "bufferNeeded", default false
  void setIsEPDSessionEnd(bool end);                  // "epdSpeechSessionEnd", default false
  bool getIsEPDSessionEnd() const;

  // ---- Server -----------------------------------------------------------------------
  // Stores, in this order: "serverAddress", "portNumber", "webproxyip", "webproxyport",
  // "usewebproxy" ("true"/"false"), "useTLS" ("1"/"0") and "certPath"; empty texts are
  // stored as empty values.
  void setServerDetails(std::string server, int port, bool useTLS, std::string certPath,
                        std::string webProxyIP, int webProxyPort, bool useWebProxy);
  std::string getServerIP() const;                    // default empty
  int getPortNumber() const;                          // default 443
  std::string getWebProxyIP() const;                  // default empty
  int getWebProxyPort() const;                        // default 8080
  std::string getUseWebProxy() const;                 // "true"/"false", default "false"
  bool getIsTLSUsed() const;                          // default true
  std::string getCertificatePath() const;             // default empty

  // ---- Consent and models -----------------------------------------------------------
  // Stores "tos_full" and "tos_optional" as flags (both default true).
  void setTOSAccepted(bool full, bool optional);
  bool getIsTOSAccepted() const;
  bool getIsTOSOptionAccepted() const;
  void setUsePLM(bool use);                           // "usePLM", default false
  bool getIsUsePLMRequired() const;
  void setASRDictationModel(std::string models);      // "asrDictModels", default empty
  std::string getASRDictationModel() const;
  void setUniqueDeviceIdentifier(std::string id);     // "deviceId", default empty
  std::string getUniqueDeviceIdentifier() const;
  void setASRMode(std::string recognitionType);       // "asrMode", a RECOGNITION_TYPE_ text
  std::string getASRMode() const;
  void setASRrampcode(std::string rampcode);          // "rampcode", default empty
  std::string getASRrampcode() const;
  void setModelName(std::string name);                // "modelname", default empty
  std::string getModelName() const;

  // ---- Session ----------------------------------------------------------------------
  void setLatitude(double latitude);                  // "latitude", default 0.0
  double getLatitude() const;
  void setLongitude(double longitude);                // "longitude", default 0.0
  double getLongitude() const;
  void setConversationId(std::string id);             // "conversationId", default empty
  std::string getConversationId() const;
  void setRequestId(long id);                         // "requestId", default 0
  long getRequestId() const;
  void setDeviceProfile(std::string profile);         // "deviceProfile", default empty
  std::string getDeviceProfile() const;
  void setIsWakeUpWord(bool isWakeUpWord);            // "isWakeUpWord", default true
  bool getIsWakeUpWord() const;
  void setWakeUpWordText(std::string text);           // "wakeUpWordText", default empty
  std::string getWakeUpWordText() const;
  void setAcousticEchoCancellationEnabled(bool enabled);  // default false
  bool getAcousticEchoCancellationEnabled() const;

  // ---- Compound operations ----------------------------------------------------------
  // The session parameters of a transport session, exactly four entries:
  // "contenttype" = getAudioMimeType() + ";rate=" + rate, "locale" = locale (unchanged,
  // also when empty), "rampcode" = getASRrampcode(), "getmetadata" = "true".
  std::map<std::string, std::string> getAsrParams(int sampleRateHertz, std::string locale) const;

  // "audio/x-opus-with-header-byte": Opus packets each led by the encoder's two-byte
  // header; the same whatever "needEncoding" holds.
  std::string getAudioMimeType() const;

  // A copy of the whole parameter map: exactly the keys that were set.
  std::map<std::string, std::string> getConfig() const;

  // A new json-glib object {"name": "Zr9 Global"}; the caller owns its one reference
  // (release it with json_object_unref).
  JsonObject* getSetRecoStateJSONObject() const;

  // The device-information pointer; nothing attaches one, so this logs a caution line
  // and returns null.
  DeviceInfo* _getDeviceInfo() const;

  // A new Config on the heap, owned by the caller, with the same key/value pairs and
  // no device-information pointer.
  Config* copy() const;

  // Inserts key/value into *params unless value is empty (then it logs) or the key is
  // already there (then the old value stays). Does not touch this object.
  void _insertParam(std::map<std::string, std::string>* params, const std::string& key,
                    const std::string& value) const;

 private:
  std::map<std::string, std::string> params_;
  DeviceInfo* deviceInfo_;  // not owned; never set by the library
};

#endif  // ZR9ASR_CONFIG_H

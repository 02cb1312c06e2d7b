// DeviceInfo: a read-only facade over the device data a caller supplies.
//
// The constructor takes the six data objects from an IEngineRetrieveDeviceData and
// reads the country once; every other getter asks its data object afresh on each call
// and returns the result unchanged. The data objects are borrowed: the caller keeps
// them alive as long as the DeviceInfo. A data object the caller does not supply (null)
// reads as the default bodies of its interface.
//
// A few getters write a log line on every call (app version, enrollment ground truth,
// stage index, last-stage flag, MDE client mode); account values never reach the log.
#ifndef ZR9ASR_DEVICE_INFO_H
#define ZR9ASR_DEVICE_INFO_H

#include <cstdint>
#include <string>

#include "IEngineRetrieveDeviceData.h"
#include "zr9asr_export.h"

class ZR9ASR_EXPORT DeviceInfo {
 public:
  // Throws std::invalid_argument when `data` or its location data object is null:
  // the country is read at once.
  explicit DeviceInfo(IEngineRetrieveDeviceData* data);
  virtual ~DeviceInfo();

  DeviceInfo(const DeviceInfo&) = delete;
  DeviceInfo& operator=(const DeviceInfo&) = delete;

  // Return `value` unchanged (the text as a copy) and write nothing.
  static bool __dlogDump(const char* name, int line, const bool& value);
  static int __dlogDump(const char* name, int line, const int& value);
  static std::string __dlogDump(const char* name, int line, const std::string& value);

  virtual double getLatitude();
  virtual double getLongitude();
  virtual std::string getCountry();  // the country read at construction
  virtual std::string getCurrentTime();
  virtual std::string getLocale();
  virtual bool getIsLocationDisabled();
  virtual bool getIs24HourFormat();
  virtual std::string getTimeZone();
  virtual std::string getAsrRampCode();
  virtual std::string getNluRampCode();
  virtual std::string getRampCode();
  virtual bool getServerTtsEnabled();
  virtual std::string getServerTtsSpeaker();
  virtual bool getQuilloEnabled();
  virtual std::string getQuilloAppVersion();
  virtual std::string getQuilloPlmSyncVersion();
  virtual std::string getQuilloServiceId();
  virtual std::string getQuilloXJaxoHost();
  virtual std::string getQuilloCanRevision();
  virtual std::string getQuilloCanLang();
  virtual std::string getQuilloJaxoDeviceId();
  virtual std::string getQuilloJaxoDeviceType();
  virtual std::string getQuilloGrpcCertPath();
  virtual std::string getQuilloClientVersion();
  virtual std::string getQuilloClientId();
  virtual std::string getQuilloRegion();
  virtual std::string getQuilloOAuthCallback();
  virtual bool getQuilloWaitForAppContext();
  virtual std::string getQuilloJaxoServerUrl();
  virtual std::string getQuilloJaxoServerPort();
  virtual std::string getQuilloDeviceModel();
  virtual std::string getStoreCountry();
  virtual std::string getQuilloConversationId();
  virtual int64_t getQuilloRequestId();
  virtual int64_t getQuilloPriorRequestId();
  virtual std::string getQuilloCapabilities();
  virtual std::string getQuilloTTSFeedbackVoiceStyle();
  virtual std::string getQuilloCanWorkSpaceID();
  virtual std::string getDeviceContext();
  virtual std::string getDeviceProfile();
  virtual bool getSavingAudio();
  virtual std::string getExecutionContext();
  virtual std::string getInputSourceType();
  virtual std::string getDomoraDeviceId();
  virtual std::string getKpqToken();
  virtual std::string getDeviceSubType();
  virtual std::string getVoiceEnrollGroundTruth();
  virtual std::string getVoiceEnrollmentStageIndex();
  virtual bool getVoiceEnrollmentIsLastStage();
  virtual bool getQuilloIsAutoEndPointSupported();
  virtual bool getQuilloIsVoiceRecognitionTriggered();
  virtual bool getQuilloIsWakeupWordIncluded();
  virtual std::string getQuilloWakeupWordText();
  virtual bool getQuilloIsAcousticEchoCancellationEnabled();
  virtual std::string getQuilloWakeupServiceVersion();
  virtual std::string getAccountAccessToken();
  virtual std::string getAccountId();
  virtual std::string getAccountPassword();
  virtual std::string getAccountProvider();
  virtual std::string getDeviceOwnerOauthToken();
  virtual std::string getAccountAuthAccessToken();
  virtual std::string getAccountAuthId();
  virtual std::string getAccountAuthServerUrl();
  virtual std::string getAccountAuthServerApiUrl();
  virtual std::string getAccountAuthServerRegion();
  virtual std::string getProxyUri();
  virtual std::string getMetaHeaderData();
  virtual int getMdeClientMode();
  virtual bool isTestMode();

 private:
  IEngineRetrieveDeviceAccountData* account();
  IEngineRetrieveDeviceQuilloData* quillo();
  IEngineRetrieveDeviceConfigData* config();
  IEngineRetrieveDeviceLocationData* location();
  IEngineRetrieveDeviceServerTtsData* serverTts();
  IEngineRetrieveDeviceSystemData* system();

  std::string country_;
  IEngineRetrieveDeviceAccountData* account_;
  IEngineRetrieveDeviceQuilloData* quillo_;
  IEngineRetrieveDeviceConfigData* config_;
  IEngineRetrieveDeviceLocationData* location_;
  IEngineRetrieveDeviceServerTtsData* serverTts_;
  IEngineRetrieveDeviceSystemData* system_;
};

#endif  // ZR9ASR_DEVICE_INFO_H

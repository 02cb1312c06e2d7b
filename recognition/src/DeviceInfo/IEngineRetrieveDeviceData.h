// Device data that a caller of the recognition client library supplies to DeviceInfo.
//
// The caller implements IEngineRetrieveDeviceData, which hands out six data objects,
// each behind an interface of its own. Every operation has a default body (noted
// beside it); an implementation overrides what it supplies. Results are returned by
// value.
#ifndef ZR9ASR_IENGINE_RETRIEVE_DEVICE_DATA_H
#define ZR9ASR_IENGINE_RETRIEVE_DEVICE_DATA_H

#include <cstdint>
#include <string>

#include "zr9asr_export.h"

// Account data of the device owner.
class ZR9ASR_EXPORT IEngineRetrieveDeviceAccountData {
 public:
  virtual ~IEngineRetrieveDeviceAccountData();
  virtual std::string getAccountAccessToken();  // empty
  virtual std::string getAccountId();  // empty
  virtual std::string getAccountPassword();  // empty
  virtual std::string getAccountProvider();  // empty
  virtual std::string getAccountAuthAccessToken();  // empty
  virtual std::string getAccountAuthId();  // empty
  virtual std::string getAccountAuthServerUrl();  // empty
  virtual std::string getAccountAuthServerApiUrl();  // empty
  virtual std::string getDeviceOwnerOauthToken();  // empty
  virtual std::string getAccountAuthServerRegion();  // empty
};

// Data of the Quillo assistant client.
class ZR9ASR_EXPORT IEngineRetrieveDeviceQuilloData {
 public:
  virtual ~IEngineRetrieveDeviceQuilloData();
  virtual bool getQuilloEnabled();  // false
  virtual std::string getQuilloAppVersion();  // empty
  virtual std::string getQuilloPlmSyncVersion();  // empty
  virtual std::string getQuilloServiceId();  // empty
  virtual std::string getQuilloCanRevision();  // empty
  virtual std::string getQuilloCanLang();  // empty
  virtual std::string getQuilloJaxoDeviceId();  // empty
  virtual std::string getQuilloJaxoDeviceType();  // empty
  virtual std::string getQuilloGrpcCertPath();  // empty
  virtual std::string getQuilloClientVersion();  // empty
  virtual std::string getQuilloClientId();  // empty
  virtual std::string getMetaHeaderData();  // empty
  virtual std::string getQuilloRegion();  // empty
  virtual std::string getQuilloOAuthCallback();  // empty
  virtual std::string getQuilloJaxoServerUrl();  // empty
  virtual std::string getQuilloJaxoServerPort();  // empty
  virtual std::string getQuilloDeviceModel();  // empty
  virtual std::string getStoreCountry();  // empty
  virtual bool getQuilloWaitForAppContext();  // false
  virtual std::string getQuilloConversationId();  // empty
  virtual int64_t getQuilloRequestId();  // 1
  virtual int64_t getQuilloPriorRequestId();  // 1
  virtual std::string getQuilloXJaxoHost();  // empty
  virtual std::string getQuilloCapabilities();  // empty
  virtual std::string getQuilloTTSFeedbackVoiceStyle();  // empty
  virtual std::string getQuilloCanWorkSpaceID();  // empty
  virtual std::string getDomoraDeviceId();  // empty
  virtual std::string getKpqToken();  // empty
  virtual std::string getDeviceSubType();  // empty
  virtual std::string getVoiceEnrollGroundTruth();  // empty
  virtual std::string getVoiceEnrollmentStageIndex();  // empty
  virtual bool getVoiceEnrollmentIsLastStage();  // false
  virtual bool getQuilloIsVoiceRecognitionTriggered();  // false
  virtual bool getQuilloIsWakeupWordIncluded();  // false
  virtual std::string getQuilloWakeupWordText();  // empty
  virtual bool getQuilloIsAcousticEchoCancellationEnabled();  // false
  virtual std::string getQuilloWakeupServiceVersion();  // empty
  virtual bool getQuilloIsAutoEndPointSupported();  // false
  virtual bool getIs24HourFormat();  // false
  virtual std::string getDeviceContext();  // empty
  virtual std::string getDeviceProfile();  // empty
  virtual bool getSavingAudio();  // false
  virtual std::string getExecutionContext();  // empty
  virtual std::string getInputSourceType();  // empty
  virtual std::string getQuilloReservedText();  // empty  // not called by the library
  virtual bool getQuilloReservedFlag();  // false  // not called by the library
  virtual int getMdeClientMode();  // 0
  virtual bool isTestMode();  // false
};

// Rampcodes of the device configuration.
class ZR9ASR_EXPORT IEngineRetrieveDeviceConfigData {
 public:
  virtual ~IEngineRetrieveDeviceConfigData();
  virtual std::string getAsrRampCode();  // empty
  virtual std::string getNluRampCode();  // empty
  virtual std::string getRampCode();  // empty
};

// Where the device is.
class ZR9ASR_EXPORT IEngineRetrieveDeviceLocationData {
 public:
  virtual ~IEngineRetrieveDeviceLocationData();
  virtual std::string getCountry();  // empty
  virtual std::string getCurrentTime();  // empty
  virtual double getLatitude();  // 0.0
  virtual std::string getLocale();  // "en-US"
  virtual double getLongitude();  // 0.0
  virtual bool getIsLocationDisabled();  // false
};

// Server speech synthesis settings.
class ZR9ASR_EXPORT IEngineRetrieveDeviceServerTtsData {
 public:
  virtual ~IEngineRetrieveDeviceServerTtsData();
  virtual bool getEnabled();  // false
  virtual std::string getTeller();  // empty
};

// System settings.
class ZR9ASR_EXPORT IEngineRetrieveDeviceSystemData {
 public:
  virtual ~IEngineRetrieveDeviceSystemData();
  virtual std::string getTimezone();  // "-0800"
  virtual std::string getProxyUri();  // empty
};

// Hands out the caller's six data objects (each null by default). The objects stay
// owned by the caller and must outlive every DeviceInfo made from them.
class ZR9ASR_EXPORT IEngineRetrieveDeviceData {
 public:
  virtual ~IEngineRetrieveDeviceData();
  virtual IEngineRetrieveDeviceAccountData* getDeviceAccountData();
  virtual IEngineRetrieveDeviceQuilloData* getDeviceQuilloData();
  virtual IEngineRetrieveDeviceConfigData* getDeviceConfigData();
  virtual IEngineRetrieveDeviceLocationData* getDeviceLocationData();
  virtual IEngineRetrieveDeviceServerTtsData* getDeviceServerTtsData();
  virtual IEngineRetrieveDeviceSystemData* getDeviceSystemData();
};

#endif  // ZR9ASR_IENGINE_RETRIEVE_DEVICE_DATA_H

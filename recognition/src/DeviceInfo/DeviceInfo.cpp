/*
 * Reads device settings through six borrowed data interfaces, taken once from an
 * IEngineRetrieveDeviceData. The constructor stores the six pointers and caches the country. Each
 * getter then goes through a private accessor, which swaps a null pointer for a shared default
 * object of that interface, and asks that object on every call. A handful of getters also write a
 * warning log line and then return the same value through __dlogDump, which passes it back
 * unchanged.
 */
#include "DeviceInfo.h"

#include <stdexcept>

#include "ClientLog.h"
#include "ClientUtils.h"

namespace {

// The data object, or a stateless object that answers with the interface's defaults.
template <typename Data>
Data* OrDefaults(Data* data) {
  // One default object per interface type, built on the first call for that type and shared by
  // every DeviceInfo. Because it is a function-local static, it is created only once even when
  // threads race.
  static Data* const defaults = new Data();  // never freed: read until the process ends
  return data != nullptr ? data : defaults;
}

}  // namespace

// All six objects are fetched before the location check, so when location is missing the
// constructor throws only after the other getters of `data` have already been called.
DeviceInfo::DeviceInfo(IEngineRetrieveDeviceData* data) {
  if (data == nullptr) throw std::invalid_argument("DeviceInfo: no device data");
  account_ = data->getDeviceAccountData();
  quillo_ = data->getDeviceQuilloData();
  config_ = data->getDeviceConfigData();
  location_ = data->getDeviceLocationData();
  serverTts_ = data->getDeviceServerTtsData();
  system_ = data->getDeviceSystemData();
  // Location alone is required, because the country is read from it here. The other five objects
  // may be null and fall back to defaults.
  if (location_ == nullptr) throw std::invalid_argument("DeviceInfo: no location data");
  // Read once, so later changes to the country in the location data do not show through
  // getCountry().
  country_ = location_->getCountry();
}

// Frees nothing, because the data objects are borrowed.
DeviceInfo::~DeviceInfo() = default;

// Identity functions that return their argument and write no log, so wrapping a getter's return
// value in them has no effect.
bool DeviceInfo::__dlogDump(const char*, int, const bool& value) { return value; }
int DeviceInfo::__dlogDump(const char*, int, const int& value) { return value; }
std::string DeviceInfo::__dlogDump(const char*, int, const std::string& value) { return value; }

// Null is resolved at call time, so a getter on a missing object returns whatever the interface's
// default body returns.
IEngineRetrieveDeviceAccountData* DeviceInfo::account() { return OrDefaults(account_); }
IEngineRetrieveDeviceQuilloData* DeviceInfo::quillo() { return OrDefaults(quillo_); }
IEngineRetrieveDeviceConfigData* DeviceInfo::config() { return OrDefaults(config_); }
// location_ is non-null once the constructor has succeeded, so this accessor never falls back to
// the default object.
IEngineRetrieveDeviceLocationData* DeviceInfo::location() { return OrDefaults(location_); }
IEngineRetrieveDeviceServerTtsData* DeviceInfo::serverTts() { return OrDefaults(serverTts_); }
IEngineRetrieveDeviceSystemData* DeviceInfo::system() { return OrDefaults(system_); }

std::string DeviceInfo::getCountry() { return country_; }

// ---- getters that log -----------------------------------------------------------------

std::string DeviceInfo::getQuilloAppVersion() {
  std::string version = quillo()->getQuilloAppVersion();
  // Written at warning level on every call, with the value itself in the line.
  ZR9ASR_LOGW("Have to remove : appVersion[%s]", version.c_str());
  return version;
}

std::string DeviceInfo::getVoiceEnrollGroundTruth() {
  std::string truth = quillo()->getVoiceEnrollGroundTruth();
  // Only the base64 form of the ground truth goes to the log; the caller still gets the plain
  // text.
  const std::string encoded = Base64::base64_encode_utterance(truth.c_str());
  ZR9ASR_LOGW("groundTruth[%s]", encoded.c_str());
  return __dlogDump(__func__, __LINE__, truth);
}

std::string DeviceInfo::getVoiceEnrollmentStageIndex() {
  std::string index = quillo()->getVoiceEnrollmentStageIndex();
  ZR9ASR_LOGW("stageIndex[%s]", index.c_str());
  return __dlogDump(__func__, __LINE__, index);
}

bool DeviceInfo::getVoiceEnrollmentIsLastStage() {
  const bool last = quillo()->getVoiceEnrollmentIsLastStage();
  // The flag is written as 1 or 0, since the format takes an int.
  ZR9ASR_LOGW("isLastStage[%d]", last ? 1 : 0);
  return __dlogDump(__func__, __LINE__, last);
}

int DeviceInfo::getMdeClientMode() {
  const int mode = quillo()->getMdeClientMode();
  ZR9ASR_LOGW("RemoveMe retv [%d]", mode);
  // Returns the mode unchanged; the log line above carries the same number.
  return __dlogDump(__func__, __LINE__, mode);
}

// ---- plain getters --------------------------------------------------------------------

double DeviceInfo::getLatitude() { return location()->getLatitude(); }
double DeviceInfo::getLongitude() { return location()->getLongitude(); }
std::string DeviceInfo::getCurrentTime() { return location()->getCurrentTime(); }
std::string DeviceInfo::getLocale() { return location()->getLocale(); }
bool DeviceInfo::getIsLocationDisabled() { return location()->getIsLocationDisabled(); }
bool DeviceInfo::getIs24HourFormat() { return quillo()->getIs24HourFormat(); }
// The facade's name differs from the interface's: the time zone is read through getTimezone on the
// system data.
std::string DeviceInfo::getTimeZone() { return system()->getTimezone(); }
std::string DeviceInfo::getAsrRampCode() { return config()->getAsrRampCode(); }
std::string DeviceInfo::getNluRampCode() { return config()->getNluRampCode(); }
std::string DeviceInfo::getRampCode() { return config()->getRampCode(); }
bool DeviceInfo::getServerTtsEnabled() { return serverTts()->getEnabled(); }
// The speaker comes from the interface's getTeller.
std::string DeviceInfo::getServerTtsSpeaker() { return serverTts()->getTeller(); }
bool DeviceInfo::getQuilloEnabled() { return quillo()->getQuilloEnabled(); }
std::string DeviceInfo::getQuilloPlmSyncVersion() { return quillo()->getQuilloPlmSyncVersion(); }
std::string DeviceInfo::getQuilloServiceId() { return quillo()->getQuilloServiceId(); }
std::string DeviceInfo::getQuilloXJaxoHost() { return quillo()->getQuilloXJaxoHost(); }
std::string DeviceInfo::getQuilloCanRevision() { return quillo()->getQuilloCanRevision(); }
std::string DeviceInfo::getQuilloCanLang() { return quillo()->getQuilloCanLang(); }
std::string DeviceInfo::getQuilloJaxoDeviceId() { return quillo()->getQuilloJaxoDeviceId(); }
std::string DeviceInfo::getQuilloJaxoDeviceType() { return quillo()->getQuilloJaxoDeviceType(); }
std::string DeviceInfo::getQuilloGrpcCertPath() { return quillo()->getQuilloGrpcCertPath(); }
std::string DeviceInfo::getQuilloClientVersion() { return quillo()->getQuilloClientVersion(); }
std::string DeviceInfo::getQuilloClientId() { return quillo()->getQuilloClientId(); }
std::string DeviceInfo::getQuilloRegion() { return quillo()->getQuilloRegion(); }
std::string DeviceInfo::getQuilloOAuthCallback() { return quillo()->getQuilloOAuthCallback(); }
bool DeviceInfo::getQuilloWaitForAppContext() { return quillo()->getQuilloWaitForAppContext(); }
std::string DeviceInfo::getQuilloJaxoServerUrl() { return quillo()->getQuilloJaxoServerUrl(); }
std::string DeviceInfo::getQuilloJaxoServerPort() { return quillo()->getQuilloJaxoServerPort(); }
std::string DeviceInfo::getQuilloDeviceModel() { return quillo()->getQuilloDeviceModel(); }
std::string DeviceInfo::getStoreCountry() { return quillo()->getStoreCountry(); }
std::string DeviceInfo::getQuilloConversationId() { return quillo()->getQuilloConversationId(); }
// Request ids pass through as 64-bit values, unchanged.
int64_t DeviceInfo::getQuilloRequestId() { return quillo()->getQuilloRequestId(); }
int64_t DeviceInfo::getQuilloPriorRequestId() { return quillo()->getQuilloPriorRequestId(); }
std::string DeviceInfo::getQuilloCapabilities() { return quillo()->getQuilloCapabilities(); }
std::string DeviceInfo::getQuilloTTSFeedbackVoiceStyle() { return quillo()->getQuilloTTSFeedbackVoiceStyle(); }
std::string DeviceInfo::getQuilloCanWorkSpaceID() { return quillo()->getQuilloCanWorkSpaceID(); }
std::string DeviceInfo::getDeviceContext() { return quillo()->getDeviceContext(); }
std::string DeviceInfo::getDeviceProfile() { return quillo()->getDeviceProfile(); }
bool DeviceInfo::getSavingAudio() { return quillo()->getSavingAudio(); }
std::string DeviceInfo::getExecutionContext() { return quillo()->getExecutionContext(); }
std::string DeviceInfo::getInputSourceType() { return quillo()->getInputSourceType(); }
std::string DeviceInfo::getDomoraDeviceId() { return quillo()->getDomoraDeviceId(); }
std::string DeviceInfo::getKpqToken() { return quillo()->getKpqToken(); }
std::string DeviceInfo::getDeviceSubType() { return quillo()->getDeviceSubType(); }
bool DeviceInfo::getQuilloIsAutoEndPointSupported() { return quillo()->getQuilloIsAutoEndPointSupported(); }
bool DeviceInfo::getQuilloIsVoiceRecognitionTriggered() { return quillo()->getQuilloIsVoiceRecognitionTriggered(); }
bool DeviceInfo::getQuilloIsWakeupWordIncluded() { return quillo()->getQuilloIsWakeupWordIncluded(); }
std::string DeviceInfo::getQuilloWakeupWordText() { return quillo()->getQuilloWakeupWordText(); }
bool DeviceInfo::getQuilloIsAcousticEchoCancellationEnabled() { return quillo()->getQuilloIsAcousticEchoCancellationEnabled(); }
std::string DeviceInfo::getQuilloWakeupServiceVersion() { return quillo()->getQuilloWakeupServiceVersion(); }
// Account values pass straight through and, unlike the logging getters above, write nothing to the
// log.
std::string DeviceInfo::getAccountAccessToken() { return account()->getAccountAccessToken(); }
std::string DeviceInfo::getAccountId() { return account()->getAccountId(); }
std::string DeviceInfo::getAccountPassword() { return account()->getAccountPassword(); }
std::string DeviceInfo::getAccountProvider() { return account()->getAccountProvider(); }
std::string DeviceInfo::getDeviceOwnerOauthToken() { return account()->getDeviceOwnerOauthToken(); }
std::string DeviceInfo::getAccountAuthAccessToken() { return account()->getAccountAuthAccessToken(); }
std::string DeviceInfo::getAccountAuthId() { return account()->getAccountAuthId(); }
std::string DeviceInfo::getAccountAuthServerUrl() { return account()->getAccountAuthServerUrl(); }
std::string DeviceInfo::getAccountAuthServerApiUrl() { return account()->getAccountAuthServerApiUrl(); }
std::string DeviceInfo::getAccountAuthServerRegion() { return account()->getAccountAuthServerRegion(); }
// The proxy address comes from the system data, not the config data.
std::string DeviceInfo::getProxyUri() { return system()->getProxyUri(); }
std::string DeviceInfo::getMetaHeaderData() { return quillo()->getMetaHeaderData(); }
bool DeviceInfo::isTestMode() { return quillo()->isTestMode(); }

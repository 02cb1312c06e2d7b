/*
 * Gives every device-data interface a default body, so an implementation overrides only the
 * getters it can answer. The getters take no arguments, keep no state and return fresh values:
 * empty strings, false, zero coordinates, a few fixed values, and null from every getter of the
 * top-level interface. A reader therefore gets each data object from IEngineRetrieveDeviceData,
 * checks it for null, and then calls its getters; the base bodies do not depend on call order.
 */
#include "IEngineRetrieveDeviceData.h"

// Defined here rather than inline, so the exported class has an out-of-line virtual member; being
// virtual, it lets an implementation be deleted through this interface pointer with its own
// destructor run.
IEngineRetrieveDeviceAccountData::~IEngineRetrieveDeviceAccountData() = default;
// Each account getter builds and returns a new empty std::string, so the caller owns the result
// and holds no reference into the interface object.
std::string IEngineRetrieveDeviceAccountData::getAccountAccessToken() { return std::string(); }
std::string IEngineRetrieveDeviceAccountData::getAccountId() { return std::string(); }
std::string IEngineRetrieveDeviceAccountData::getAccountPassword() { return std::string(); }
std::string IEngineRetrieveDeviceAccountData::getAccountProvider() { return std::string(); }
std::string IEngineRetrieveDeviceAccountData::getAccountAuthAccessToken() { return std::string(); }
std::string IEngineRetrieveDeviceAccountData::getAccountAuthId() { return std::string(); }
std::string IEngineRetrieveDeviceAccountData::getAccountAuthServerUrl() { return std::string(); }
std::string IEngineRetrieveDeviceAccountData::getAccountAuthServerApiUrl() { return std::string(); }
std::string IEngineRetrieveDeviceAccountData::getDeviceOwnerOauthToken() { return std::string(); }
std::string IEngineRetrieveDeviceAccountData::getAccountAuthServerRegion() { return std::string(); }

// Same virtual, out-of-line destructor as the account interface, so a Quillo implementation
// deleted through this base pointer is torn down fully.
IEngineRetrieveDeviceQuilloData::~IEngineRetrieveDeviceQuilloData() = default;
// An object that overrides nothing reports the Quillo client as not enabled, and every other bool
// getter of this interface below likewise starts false.
bool IEngineRetrieveDeviceQuilloData::getQuilloEnabled() { return false; }
std::string IEngineRetrieveDeviceQuilloData::getQuilloAppVersion() { return std::string(); }
std::string IEngineRetrieveDeviceQuilloData::getQuilloPlmSyncVersion() { return std::string(); }
std::string IEngineRetrieveDeviceQuilloData::getQuilloServiceId() { return std::string(); }
std::string IEngineRetrieveDeviceQuilloData::getQuilloCanRevision() { return std::string(); }
std::string IEngineRetrieveDeviceQuilloData::getQuilloCanLang() { return std::string(); }
std::string IEngineRetrieveDeviceQuilloData::getQuilloJaxoDeviceId() { return std::string(); }
std::string IEngineRetrieveDeviceQuilloData::getQuilloJaxoDeviceType() { return std::string(); }
std::string IEngineRetrieveDeviceQuilloData::getQuilloGrpcCertPath() { return std::string(); }
std::string IEngineRetrieveDeviceQuilloData::getQuilloClientVersion() { return std::string(); }
std::string IEngineRetrieveDeviceQuilloData::getQuilloClientId() { return std::string(); }
std::string IEngineRetrieveDeviceQuilloData::getMetaHeaderData() { return std::string(); }
std::string IEngineRetrieveDeviceQuilloData::getQuilloRegion() { return std::string(); }
std::string IEngineRetrieveDeviceQuilloData::getQuilloOAuthCallback() { return std::string(); }
std::string IEngineRetrieveDeviceQuilloData::getQuilloJaxoServerUrl() { return std::string(); }
std::string IEngineRetrieveDeviceQuilloData::getQuilloJaxoServerPort() { return std::string(); }
std::string IEngineRetrieveDeviceQuilloData::getQuilloDeviceModel() { return std::string(); }
std::string IEngineRetrieveDeviceQuilloData::getStoreCountry() { return std::string(); }
bool IEngineRetrieveDeviceQuilloData::getQuilloWaitForAppContext() { return false; }
std::string IEngineRetrieveDeviceQuilloData::getQuilloConversationId() { return std::string(); }
// Both request ids default to 1, not 0, so an object that overrides neither returns the same value
// for the current and the prior request.
int64_t IEngineRetrieveDeviceQuilloData::getQuilloRequestId() { return 1; }
int64_t IEngineRetrieveDeviceQuilloData::getQuilloPriorRequestId() { return 1; }
std::string IEngineRetrieveDeviceQuilloData::getQuilloXJaxoHost() { return std::string(); }
std::string IEngineRetrieveDeviceQuilloData::getQuilloCapabilities() { return std::string(); }
std::string IEngineRetrieveDeviceQuilloData::getQuilloTTSFeedbackVoiceStyle() { return std::string(); }
std::string IEngineRetrieveDeviceQuilloData::getQuilloCanWorkSpaceID() { return std::string(); }
std::string IEngineRetrieveDeviceQuilloData::getDomoraDeviceId() { return std::string(); }
std::string IEngineRetrieveDeviceQuilloData::getKpqToken() { return std::string(); }
std::string IEngineRetrieveDeviceQuilloData::getDeviceSubType() { return std::string(); }
std::string IEngineRetrieveDeviceQuilloData::getVoiceEnrollGroundTruth() { return std::string(); }
std::string IEngineRetrieveDeviceQuilloData::getVoiceEnrollmentStageIndex() { return std::string(); }
bool IEngineRetrieveDeviceQuilloData::getVoiceEnrollmentIsLastStage() { return false; }
bool IEngineRetrieveDeviceQuilloData::getQuilloIsVoiceRecognitionTriggered() { return false; }
bool IEngineRetrieveDeviceQuilloData::getQuilloIsWakeupWordIncluded() { return false; }
std::string IEngineRetrieveDeviceQuilloData::getQuilloWakeupWordText() { return std::string(); }
bool IEngineRetrieveDeviceQuilloData::getQuilloIsAcousticEchoCancellationEnabled() { return false; }
std::string IEngineRetrieveDeviceQuilloData::getQuilloWakeupServiceVersion() { return std::string(); }
bool IEngineRetrieveDeviceQuilloData::getQuilloIsAutoEndPointSupported() { return false; }
bool IEngineRetrieveDeviceQuilloData::getIs24HourFormat() { return false; }
std::string IEngineRetrieveDeviceQuilloData::getDeviceContext() { return std::string(); }
std::string IEngineRetrieveDeviceQuilloData::getDeviceProfile() { return std::string(); }
bool IEngineRetrieveDeviceQuilloData::getSavingAudio() { return false; }
std::string IEngineRetrieveDeviceQuilloData::getExecutionContext() { return std::string(); }
std::string IEngineRetrieveDeviceQuilloData::getInputSourceType() { return std::string(); }
std::string IEngineRetrieveDeviceQuilloData::getQuilloReservedText() { return std::string(); }
bool IEngineRetrieveDeviceQuilloData::getQuilloReservedFlag() { return false; }
int IEngineRetrieveDeviceQuilloData::getMdeClientMode() { return 0; }
bool IEngineRetrieveDeviceQuilloData::isTestMode() { return false; }

// The three rampcode defaults are all empty, and an implementation may override any one of them
// alone.
IEngineRetrieveDeviceConfigData::~IEngineRetrieveDeviceConfigData() = default;
std::string IEngineRetrieveDeviceConfigData::getAsrRampCode() { return std::string(); }
std::string IEngineRetrieveDeviceConfigData::getNluRampCode() { return std::string(); }
std::string IEngineRetrieveDeviceConfigData::getRampCode() { return std::string(); }

IEngineRetrieveDeviceLocationData::~IEngineRetrieveDeviceLocationData() = default;
std::string IEngineRetrieveDeviceLocationData::getCountry() { return std::string(); }
std::string IEngineRetrieveDeviceLocationData::getCurrentTime() { return std::string(); }
// Latitude and longitude default to 0.0 while getIsLocationDisabled defaults to false, so an
// object that overrides none of them reports location enabled at coordinates 0,0, which these
// defaults alone cannot tell apart from a real position.
double IEngineRetrieveDeviceLocationData::getLatitude() { return 0.0; }
// One of only two non-empty string defaults in this file: the locale falls back to the tag en-US
// rather than to an empty string.
std::string IEngineRetrieveDeviceLocationData::getLocale() { return "en-US"; }
double IEngineRetrieveDeviceLocationData::getLongitude() { return 0.0; }
bool IEngineRetrieveDeviceLocationData::getIsLocationDisabled() { return false; }

IEngineRetrieveDeviceServerTtsData::~IEngineRetrieveDeviceServerTtsData() = default;
// An object that overrides nothing reports server TTS off, with an empty teller.
bool IEngineRetrieveDeviceServerTtsData::getEnabled() { return false; }
std::string IEngineRetrieveDeviceServerTtsData::getTeller() { return std::string(); }

IEngineRetrieveDeviceSystemData::~IEngineRetrieveDeviceSystemData() = default;
// The timezone defaults to the fixed offset -0800 in sign-hours-minutes form, eight hours behind
// UTC, not to the device's own zone.
std::string IEngineRetrieveDeviceSystemData::getTimezone() { return "-0800"; }
std::string IEngineRetrieveDeviceSystemData::getProxyUri() { return std::string(); }

// Virtual and out of line like the others, so the caller's implementation can be deleted through
// this interface.
IEngineRetrieveDeviceData::~IEngineRetrieveDeviceData() = default;
// All six getters return nullptr unless overridden, so code reading device data must check each
// pointer before calling through it.
IEngineRetrieveDeviceAccountData* IEngineRetrieveDeviceData::getDeviceAccountData() { return nullptr; }
IEngineRetrieveDeviceQuilloData* IEngineRetrieveDeviceData::getDeviceQuilloData() { return nullptr; }
IEngineRetrieveDeviceConfigData* IEngineRetrieveDeviceData::getDeviceConfigData() { return nullptr; }
IEngineRetrieveDeviceLocationData* IEngineRetrieveDeviceData::getDeviceLocationData() { return nullptr; }
IEngineRetrieveDeviceServerTtsData* IEngineRetrieveDeviceData::getDeviceServerTtsData() { return nullptr; }
IEngineRetrieveDeviceSystemData* IEngineRetrieveDeviceData::getDeviceSystemData() { return nullptr; }

// The whole dict schema as the generated pool holds it: every message and enumeration of
// the nine files, in declaration order, with each field's number, name, type, label,
// oneof and deprecation mark, and each enumerator's name, number and deprecation mark.
// A field whose type or number drifts changes what goes on the wire even where the
// wire tests happen to pass, so the listing is compared in full.
#include <gtest/gtest.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>  // options of descriptors

#include <string>
#include <utility>
#include <vector>

using google::protobuf::Descriptor;
using google::protobuf::EnumDescriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;

namespace {

// (full name, "1 name type [repeated] [oneof o] [deprecated]; ..." or "NAME 0; ...").
using Entry = std::pair<std::string, std::string>;

// Joins the parts with "; " between them: {"a", "b"} gives "a; b", and no parts give "", which is
// the text listed for fieldless messages such as dict.AsrFinished.
std::string Join(const std::vector<std::string>& parts) {
  std::string out;
  // out.empty() is the first-part test, so the separator goes only between parts.
  for (const auto& p : parts) out += (out.empty() ? "" : "; ") + p;
  return out;
}

// Produces "number name type" plus optional suffixes, as in "6 transcriptionCompleted bool" or "1
// services dict.ServiceType repeated".
std::string FieldText(const FieldDescriptor* f) {
  std::string text = std::to_string(f->number()) + " " + f->name() + " ";
  // Message and enum fields list the full name of the type they refer to, so repointing a field at
  // a same-named type in another scope shows as a change.
  if (f->message_type() != nullptr) {
    text += f->message_type()->full_name();
  } else if (f->enum_type() != nullptr) {
    text += f->enum_type()->full_name();
  } else {
    // Scalars use the schema type name, so int32 and sint32, which share a C++ type but encode
    // differently on the wire, are told apart.
    text += f->type_name();
  }
  // The suffixes come in the fixed order repeated, oneof, deprecated, and every expected string
  // follows that order.
  if (f->is_repeated()) text += " repeated";
  // real_containing_oneof skips the synthetic oneof of a proto3 optional field, so only declared
  // oneofs such as type or enrollmentMethod are named.
  if (f->real_containing_oneof() != nullptr) text += " oneof " + f->real_containing_oneof()->name();
  // The mark comes from the field's options, so it reflects [deprecated = true] in the schema, as
  // on TranscriptionResult.text.
  if (f->options().deprecated()) text += " deprecated";
  return text;
}

// Values are listed in declaration order, not sorted by number, so GrpcErrorCode reads
// UNAUTHENTICATED 16 before RESOURCE_EXHAUSTED 8, and a reordering in the schema shows up.
void ListEnum(const EnumDescriptor* e, std::vector<Entry>* out) {
  std::vector<std::string> values;
  for (int i = 0; i < e->value_count(); ++i) {
    const auto* v = e->value(i);
    // Each value becomes "NAME number", with " deprecated" appended when it is marked, as in
    // "ASR_UNAVAILABLE 2012 deprecated".
    values.push_back(v->name() + " " + std::to_string(v->number()) +
                     (v->options().deprecated() ? " deprecated" : ""));
  }
  // There is one entry per enum, keyed by full name, so a nested enum carries its message path, as
  // in dict.Asr2Request.Init.ServerEPDMode.
  out->emplace_back(e->full_name(), Join(values));
}

// The message's own entry comes first, then its nested enums, then its nested messages with their
// children, so dict.Asr2Request.Init is followed by Init.ServerEPDMode before
// dict.Asr2Request.AudioParams.
void ListMessage(const Descriptor* m, std::vector<Entry>* out) {
  std::vector<std::string> fields;
  // m->field(i) walks declaration order, which need not match number order, so moving a
  // declaration changes the string even if the numbers stay.
  for (int i = 0; i < m->field_count(); ++i) fields.push_back(FieldText(m->field(i)));
  out->emplace_back(m->full_name(), Join(fields));
  // All nested enums go before any nested messages, whatever their interleaving in the schema
  // text.
  for (int i = 0; i < m->enum_type_count(); ++i) ListEnum(m->enum_type(i), out);
  // The recursion follows the schema's nesting; the deepest expected names here have three levels,
  // such as dict.TranscriptionResult.FormattedTranscription.Transcription.
  for (int i = 0; i < m->nested_type_count(); ++i) ListMessage(m->nested_type(i), out);
}

// Messages depth-first in declaration order, then the file's top-level enumerations.
std::vector<Entry> ListFile(const FileDescriptor* file) {
  // A file that only imports others, like index.proto, yields an empty list.
  std::vector<Entry> out;
  for (int i = 0; i < file->message_type_count(); ++i) ListMessage(file->message_type(i), &out);
  for (int i = 0; i < file->enum_type_count(); ++i) ListEnum(file->enum_type(i), &out);
  return out;
}

// Full name of the nested TimeRange message, used both as an entry key and as the type of the
// Metrics timing fields.
constexpr char kTimeRange[] = "dict.MetricsRequest.Metrics.TimeRange";

// Expands (number, name) pairs into the text FieldText gives a singular TimeRange field: {2,
// "connection"} becomes "2 connection dict.MetricsRequest.Metrics.TimeRange". No " repeated" is
// added, so the repeated fields 9 and 14 are written out by hand in the table.
std::string TimeRanges(std::vector<std::pair<int, const char*>> fields) {
  std::vector<std::string> parts;
  for (const auto& f : fields) {
    parts.push_back(std::to_string(f.first) + " " + f.second + " " + kTimeRange);
  }
  // This yields only a middle stretch of the Metrics string; the caller puts "; " on each side.
  return Join(parts);
}

}  // namespace

// Holds the expected listing per file, in the order ListFile produces: the key is the full name
// and the value the joined fields or enumerators, with "" for an empty message.
TEST(DictSchemaListing, EveryMessageAndEnumerationOfTheNineFiles) {
  // The Metrics value is assembled from pieces: the leading literal concatenates because
  // TimeRanges returns std::string, and the pieces meet with "; " so the result equals one Join
  // over all fourteen fields.
  const std::vector<std::pair<std::string, std::vector<Entry>>> files = {
      {"analytics.proto",
       {{"dict.AnalyticsRequest",
         "1 JSONEvent dict.JSONEvent oneof type; 10 clientVersion string deprecated"},
        {"dict.JSONEvent", "1 data string"},
        {"dict.AnalyticsResponse", "1 ok bool; 2 analyticsReqId string"}}},
      {"asr2.proto",
       {{"dict.Asr2Request",
         "1 InitEvent dict.Asr2Request.Init oneof type; "
         "2 AudioDataEvent dict.Asr2Request.AudioData oneof type; "
         "3 AbortSessionEvent dict.Asr2Request.AbortSession oneof type"},
        {"dict.Asr2Request.Init",
         "1 conversationId string; 2 requestId uint64; 3 language string; 4 rampcode string; "
         "5 deviceProfile string; 6 disableSavingAudio bool deprecated; "
         "7 enableSavingAudio bool; 8 clientLogJson string; 9 profanityFilter bool; "
         "10 serverEpdMode dict.Asr2Request.Init.ServerEPDMode; "
         "20 SpeechToText dict.Asr2Request.SpeechToText oneof type; "
         "21 VoiceEnrollment dict.Asr2Request.VoiceEnrollment oneof type"},
        {"dict.Asr2Request.Init.ServerEPDMode",
         "SERVER_EPD_UNSPECIFIED 0; SERVER_EPD_TURN_ON 1; SERVER_EPD_TURN_OFF 2"},
        {"dict.Asr2Request.AudioParams", "1 codec dict.AudioCodec; 2 sampleRateHertz int32"},
        {"dict.Asr2Request.AudioData", "1 audioData bytes; 2 end bool"},
        {"dict.Asr2Request.SpeechToText",
         "1 audioParams dict.Asr2Request.AudioParams; "
         "2 wakeup dict.Asr2Request.SpeechToText.Wakeup; 3 triggerVoiceRecognition bool; "
         "4 geo dict.GeoPosition; 5 deviceOwnerOauthToken string"},
        {"dict.Asr2Request.SpeechToText.Wakeup",
         "1 isWakeupWord bool; 2 wakeupWordText string; 3 acousticEchoCancellationEnabled bool"},
        {"dict.Asr2Request.VoiceEnrollment",
         "1 newEnrollment dict.Asr2Request.VoiceEnrollment.Enrollment oneof enrollmentMethod; "
         "2 enrollmentResult dict.Asr2Request.VoiceEnrollment.Enrollment oneof enrollmentMethod; "
         "3 resetEnrollment dict.Asr2Request.VoiceEnrollment.ResetEnrollment oneof "
         "enrollmentMethod"},
        {"dict.Asr2Request.VoiceEnrollment.Enrollment",
         "1 audioParams dict.Asr2Request.AudioParams; 2 enrollmentSampleText string"},
        {"dict.Asr2Request.VoiceEnrollment.ResetEnrollment", ""},
        {"dict.Asr2Request.AbortSession", "1 reason string"},
        {"dict.Asr2Response",
         "1 AsrReady dict.AsrReady oneof type; "
         "2 TranscriptionResult dict.TranscriptionResult oneof type; "
         "3 VoiceRecognitionInvalid dict.VoiceRecognitionInvalid oneof type; "
         "4 VoiceEnrollmentResult dict.VoiceEnrollmentResult oneof type; "
         "5 VoiceModelDeletedResult dict.VoiceModelDeletedResult oneof type; "
         "6 AsrFinished dict.AsrFinished oneof type"},
        {"dict.AsrFinished", ""},
        {"dict.AsrReady", "1 cesVersion string; 2 protoDefsVersion string; 3 cesReqId string"},
        {"dict.VoiceRecognitionInvalid", "1 accountId string"},
        {"dict.TranscriptionResult",
         "1 text string deprecated; 2 tokenizedText string deprecated; "
         "3 textAnimationTimings string deprecated; 4 invalidWakeup bool; "
         "5 formattedTranscription dict.TranscriptionResult.FormattedTranscription; "
         "6 transcriptionCompleted bool"},
        {"dict.TranscriptionResult.FormattedTranscription",
         "1 utteranceMarked dict.TranscriptionResult.FormattedTranscription.Transcription; "
         "2 forNlExecution dict.TranscriptionResult.FormattedTranscription.Transcription; "
         "3 forClientDisplay dict.TranscriptionResult.FormattedTranscription.Transcription"},
        {"dict.TranscriptionResult.FormattedTranscription.Transcription",
         "1 text string; 2 timingInfo string; 3 tokenizedText string"},
        {"dict.VoiceEnrollmentResult",
         "1 AsrResultStatus dict.AsrResultStatus; "
         "10 validUtterance dict.VoiceEnrollmentResult.ValidUtterance oneof type; "
         "11 enrollmentFinished dict.VoiceEnrollmentResult.EnrollmentFinished oneof type"},
        {"dict.VoiceEnrollmentResult.ValidUtterance", "1 isValid bool"},
        {"dict.VoiceEnrollmentResult.EnrollmentFinished", "1 isFinished bool"},
        {"dict.VoiceModelDeletedResult", "1 AsrResultStatus dict.AsrResultStatus; 2 deleted bool"},
        {"dict.AsrResultStatus", "1 statusCode int32; 2 statusMsg string"}}},
      {"codec.proto",
       {{"dict.AudioCodec",
         "UNSPECIFIED 0; LINEAR16 1; OGG_OPUS 2; FLAC 3; SPEEX 4; ORVANE_OPUS 5; WAV 6"}}},
      {"healthcheck.proto",
       {{"dict.ServiceParams", "1 rampcode string; 2 language string"},
        {"dict.HealthCheckRequest", "1 ConnectionTestRequest dict.ConnectionTestRequest oneof type"},
        {"dict.ConnectionTestRequest",
         "1 services dict.ServiceType repeated; 2 params dict.ServiceParams"},
        {"dict.HealthCheckResponse",
         "1 ConnectionTestResponse dict.ConnectionTestResponse oneof type"},
        {"dict.ConnectionTestResponse",
         "1 connectionTestId string; "
         "2 results dict.ConnectionTestResponse.ConnectionResult repeated"},
        {"dict.ConnectionTestResponse.ConnectionResult",
         "1 ConnectionResultError dict.ConnectionTestResponse.ConnectionResultError oneof type; "
         "2 ConnectionResultResponse dict.ConnectionTestResponse.ConnectionResultResponse oneof "
         "type"},
        {"dict.ConnectionTestResponse.ConnectionResultError",
         "1 service dict.ServiceType; 2 code dict.GrpcErrorCode; 3 details string; "
         "4 errId string; 5 errExtended string"},
        {"dict.ConnectionTestResponse.ConnectionResultResponse",
         "1 service dict.ServiceType; 2 ok bool; 3 errId string; 4 errExtended string"},
        {"dict.ServiceType", "ALL 0; CES 1; ASR 2; AUTH 3; PDSS 4; NL 5; TTS 6"}}},
      {"index.proto", {}},
      {"metrics.proto",
       {{"dict.MetricsRequest",
         "1 conversationId string; 2 requestId uint64; 3 metrics dict.MetricsRequest.Metrics; "
         "4 requestIdStr string deprecated"},
        {"dict.MetricsRequest.Metrics",
         "1 requestStartTimeEpochMs uint64; " +
             TimeRanges({{2, "connection"},
                         {3, "audioInit"},
                         {4, "audioDataSend"},
                         {5, "asrFirstAudioDataToFirstPartial"},
                         {6, "asrLastAudioDataToFinal"},
                         {7, "appContext"},
                         {8, "requestToFirstPlatformEvent"}}) +
             "; 9 clientFunctionCalls " + kTimeRange + " repeated; " +
             TimeRanges({{10, "webviewInit"},
                         {11, "webviewLoad"},
                         {12, "webviewSendEvents"},
                         {13, "webviewLastEventToOnReady"}}) +
             "; 14 ttsReceive " + kTimeRange + " repeated"},
        {kTimeRange, "1 startTimeMs uint32; 2 durationMs uint32; 3 incomplete bool"},
        {"dict.MetricsResponse", "1 ok bool"}}},
      {"serverinfo.proto",
       {{"dict.ServerInfoRequest", ""},
        {"dict.ServerInfoResponse",
         "1 serverVersion string; 2 protobufDefVersion string; 3 commitHash string"}}},
      {"shared.proto",
       {{"dict.GeoPosition",
         "1 latitude double; 2 longitude double; 3 accuracy double; 4 locationDisabled bool"}}},
      {"status.proto",
       {{"dict.GrpcErrorCode",
         "OK 0; CANCELLED 1; UNKNOWN 2; INVALID_ARGUMENT 3; DEADLINE_EXCEEDED 4; NOT_FOUND 5; "
         "ALREADY_EXISTS 6; PERMISSION_DENIED 7; UNAUTHENTICATED 16; RESOURCE_EXHAUSTED 8; "
         "FAILED_PRECONDITION 9; ABORTED 10; OUT_OF_RANGE 11; UNIMPLEMENTED 12; INTERNAL 13; "
         "UNAVAILABLE 14; DATA_LOSS 15"},
        {"dict.JaxoErrorCode",
         "UNKNOWN_FAILURE 0; HOST_NOT_FOUND 1; GRPC_SERIALIZATION_FAILURE 10; "
         "GRPC_DESERIALIZATION_FAILURE 11; INVALID_QUILLO_CLIENT_ID 12; "
         "INVALID_QUILLO_CLIENT_VERSION 13; UNSUPPORTED_QUILLO_CLIENT 14; "
         "JAXO_REQ_UNKNOWN_EVENT 1000; APP_CONTEXT_ALREADY_SENT 1010; "
         "APP_CONTEXT_VALIDATION_FAIL 1011; "
         "ASR_FAIL 2000; ASR_METADATA_ALREADY_SENT 2001; ASR_METADATA_NOT_SENT 2002; "
         "ASR_TIMEOUT 2003; ASR_VALIDATION_FAIL 2004; ASR_TRANSCRIBED_AS_EMPTY_TEXT 2005; "
         "ASR_AUDIO_DATA_INCOMPLETE 2006; ASR_REQ_UNKNOWN_EVENT 2007; ASR_INIT_ALREADY_SENT 2008; "
         "ASR_INIT_NOT_SENT 2009; ASR_MATCH_FAIL_GUEST_NOT_DEFINED 2010; "
         "ASR_VOICE_ENROLLMENT_REQUIRED 2011; ASR_UNAVAILABLE 2012 deprecated; "
         "ASR_AUDIO_TOO_NOISY 2013; "
         "AUTH_CHECK_FAILED 3000; AUTH_INTERNAL_FAIL 3001; AUTH_REGION_INVALID 3002; "
         "AUTH_TIMEOUT 3003; AUTH_TOKEN_PARSE_FAILURE 3004; AUTH_UNAVAILABLE 3005; "
         "AUTH_SERVICE_ID_BLOCKED 3006; AUTH_ACCOUNT_LOCKED_PENDING_DATA_CLEAR 3007; "
         "AUTH_ACCOUNT_NOT_FOUND 3008; "
         "GRPC_METADATA_VALIDATION_FAIL 4000; "
         "METADATA_EVENT_ALREADY_SENT 5000; METADATA_EVENT_NOT_SENT 5001; "
         "METADATA_EVENT_VALIDATION_FAIL 5002; "
         "ZEM_PLATFORM_ERROR 6000; ZEM_PLATFORM_FUNC_RESPONSE_FAIL 6001; "
         "ZEM_PLATFORM_TIMEOUT 6002; ZEM_PLATFORM_VALIDATION_FAIL 6003; "
         "ZEM_PLATFORM_CREATE_CONVO_FAIL 6004; CAPSULE_CONTEXT_NOT_SPECIFIED 6005; "
         "CAPSULE_EXECUTION_NOT_AUTHORIZED 6006; CAPSULE_ID_INVALID 6007; "
         "CAN_REVISION_EXECUTION_NOT_AUTHORIZED 6008; CAN_REVISION_ID_INVALID 6009; "
         "CAPSULE_RUNTIME_VERSION_INCOMPATIBLE 6010; ORG_DOES_NOT_EXIST 6011; "
         "CAPSULE_DOES_NOT_EXIST 6012; "
         "TTS_FAIL 7000; TTS_TIMEOUT 7001; TTS_VALIDATION_FAIL 7002; "
         "OBSERVATION_PARSE_FAIL 8000; PERF_FAIL 8010; ANALYTICS_FAIL 8015; PDSS_FAIL 8020; "
         "DEV_CENTER_API_FAIL 8025"}}},
  };
  // generated_pool holds the descriptors compiled into this binary. FindFileByName needs the exact
  // name each file was compiled under, so a file built from another relative path is not found and
  // the ASSERT ends the test.
  const auto* pool = google::protobuf::DescriptorPool::generated_pool();
  for (const auto& f : files) {
    SCOPED_TRACE(f.first);
    const FileDescriptor* file = pool->FindFileByName(f.first);
    ASSERT_NE(nullptr, file);
    const std::vector<Entry> listed = ListFile(file);
    // Sizes are asserted first so the loop never indexes past the shorter vector; a missing or
    // extra entry stops the test here, before the per-entry comparison.
    ASSERT_EQ(f.second.size(), listed.size());
    for (size_t i = 0; i < listed.size(); ++i) {
      // Keys are compared apart from values, so a renamed or reordered message shows as its own
      // failure.
      EXPECT_EQ(f.second[i].first, listed[i].first);
      // Streaming the listed name labels a value mismatch with its message or enum, which
      // SCOPED_TRACE gives only per file.
      EXPECT_EQ(f.second[i].second, listed[i].second) << listed[i].first;
    }
  }
}

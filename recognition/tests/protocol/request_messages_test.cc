// Requests of the Asr2Stream call: what goes on the wire, ownership of the event,
// what survives a parse, and the JSON text the client logs.
#include <gtest/gtest.h>
#include <google/protobuf/util/json_util.h>

#include <functional>
#include <string>
#include <vector>

#include "asr2.pb.h"
#include "wire_bytes.h"

using dict::Asr2Request;
using wire::Bytes;
using wire::Hex;
using wire::Serialize;

namespace {

// The first request of a stream as the client fills it.
Asr2Request MakeInitRequest(uint64_t requestId) {
  // Each sub-message is allocated and passed to a set_allocated_* call, which gives the parent
  // ownership, so nothing is deleted here and the returned request owns the whole tree.
  auto* audioParams = new dict::Asr2Request_AudioParams();
  audioParams->set_codec(dict::ORVANE_OPUS);
  audioParams->set_sampleratehertz(16000);
  auto* geo = new dict::GeoPosition();
  geo->set_latitude(37.5);
  geo->set_longitude(127.0);
  auto* stt = new dict::Asr2Request_SpeechToText();
  stt->set_allocated_audioparams(audioParams);
  stt->set_allocated_geo(geo);
  stt->set_deviceowneroauthtoken("token");
  // false is proto3's default for this field and is not written on the wire.
  stt->set_triggervoicerecognition(false);
  auto* init = new dict::Asr2Request_Init();
  init->set_conversationid("c1");
  init->set_requestid(requestId);
  init->set_language("en-US");
  init->set_rampcode("mobile");
  init->set_deviceprofile("watch");
  init->set_enablesavingaudio(false);
  // Setting SpeechToText selects it in Init's oneof, which the round-trip test checks through
  // type_case.
  init->set_allocated_speechtotext(stt);
  Asr2Request request;
  request.set_allocated_initevent(init);
  return request;
}

// An empty packet with end set to true is the closing message of a stream.
Asr2Request AudioRequest(const std::string& packet, bool end) {
  auto* audio = new dict::Asr2Request_AudioData();
  audio->set_audiodata(packet);
  audio->set_end(end);
  Asr2Request request;
  request.set_allocated_audiodataevent(audio);
  return request;
}

// `build` makes a fresh request for each case, so no two cases share heap objects.
struct WireCase {
  const char* name;
  std::function<Asr2Request()> build;
  std::string expected;
};

}  // namespace

TEST(Asr2RequestWire, SerializesToTheBytesOfTheProtocol) {
  // For the 100-byte packet the inner message is 102 bytes (tag, one length byte and the data),
  // below 128, so the outer length fits in one byte. A 126-byte packet makes a 128-byte inner
  // message, which needs two.
  const std::string packet100(100, '\x5A');
  const std::string packet126(126, '\x01');
  const std::vector<WireCase> cases = {
      {"no event", [] { return Asr2Request(); }, ""},
      {"closing audio data", [] { return AudioRequest("", true); }, Bytes({0x12, 0x02, 0x10, 0x01})},
      {"100-byte packet", [&] { return AudioRequest(packet100, false); },
       Bytes({0x12, 0x66, 0x0A, 0x64}) + packet100},
      {"126-byte packet needs a two-byte outer length",
       [&] { return AudioRequest(packet126, false); },
       Bytes({0x12, 0x80, 0x01, 0x0A, 0x7E}) + packet126},
      {"init holding an empty SpeechToText",
       [] {
         // A message field that has been set is written even when it is empty, so the empty
         // SpeechToText still appears as a zero-length entry.
         auto* init = new dict::Asr2Request_Init();
         init->set_allocated_speechtotext(new dict::Asr2Request_SpeechToText());
         Asr2Request r;
         r.set_allocated_initevent(init);
         return r;
       },
       Bytes({0x0A, 0x03, 0xA2, 0x01, 0x00})},
      {"false flags leave no trace",
       [] {
         // Both flags are false, proto3's default, so the bytes match the empty-SpeechToText case.
         auto* stt = new dict::Asr2Request_SpeechToText();
         stt->set_triggervoicerecognition(false);
         auto* init = new dict::Asr2Request_Init();
         init->set_enablesavingaudio(false);
         init->set_allocated_speechtotext(stt);
         Asr2Request r;
         r.set_allocated_initevent(init);
         return r;
       },
       Bytes({0x0A, 0x03, 0xA2, 0x01, 0x00})},
      {"a millisecond time stamp as requestId takes six varint bytes",
       [] {
         auto* init = new dict::Asr2Request_Init();
         // 1765500000000 needs 41 bits and a varint carries 7 bits per byte, so it takes six
         // bytes.
         init->set_requestid(1765500000000ULL);
         Asr2Request r;
         r.set_allocated_initevent(init);
         return r;
       },
       Bytes({0x0A, 0x07, 0x10, 0x80, 0xAE, 0x80, 0x80, 0xB1, 0x33})},
      {"audio params and geo of the SpeechToText",
       [] {
         auto* params = new dict::Asr2Request_AudioParams();
         params->set_codec(dict::ORVANE_OPUS);
         params->set_sampleratehertz(16000);
         auto* geo = new dict::GeoPosition();
         // Only longitude is set, so latitude at 0 is omitted, and the double is written as eight
         // fixed bytes.
         geo->set_longitude(1.5);
         auto* stt = new dict::Asr2Request_SpeechToText();
         stt->set_allocated_audioparams(params);
         stt->set_allocated_geo(geo);
         auto* init = new dict::Asr2Request_Init();
         init->set_allocated_speechtotext(stt);
         Asr2Request r;
         r.set_allocated_initevent(init);
         return r;
       },
       Bytes({0x0A, 0x15, 0xA2, 0x01, 0x12,                      // Init, SpeechToText
              0x0A, 0x05, 0x08, 0x05, 0x10, 0x80, 0x7D,          // audioParams
              0x22, 0x09, 0x11, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F})},  // geo
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = Serialize(c.build());
    // Comparing hex text makes a mismatch readable in the failure output.
    EXPECT_EQ(Hex(c.expected), Hex(bytes));
  }
}

TEST(Asr2RequestWire, FullInitRoundTripsAndKeepsEveryValue) {
  // MakeInitRequest fills every field checked below, so the parse can show whether any was lost.
  const Asr2Request sent = MakeInitRequest(1765500000000ULL);
  Asr2Request received;
  ASSERT_TRUE(received.ParseFromString(Serialize(sent)));
  ASSERT_EQ(Asr2Request::kInitEvent, received.type_case());
  const auto& init = received.initevent();
  EXPECT_EQ("c1", init.conversationid());
  EXPECT_EQ(1765500000000ULL, init.requestid());
  EXPECT_EQ("en-US", init.language());
  EXPECT_EQ("mobile", init.rampcode());
  EXPECT_EQ("watch", init.deviceprofile());
  ASSERT_EQ(dict::Asr2Request_Init::kSpeechToText, init.type_case());
  EXPECT_EQ(dict::ORVANE_OPUS, init.speechtotext().audioparams().codec());
  EXPECT_EQ(16000, init.speechtotext().audioparams().sampleratehertz());
  EXPECT_DOUBLE_EQ(37.5, init.speechtotext().geo().latitude());
  EXPECT_DOUBLE_EQ(127.0, init.speechtotext().geo().longitude());
  EXPECT_EQ("token", init.speechtotext().deviceowneroauthtoken());
  // Wakeup was never set, so it is absent after the parse.
  EXPECT_FALSE(init.speechtotext().has_wakeup());
  // serverEpdMode was never set, so it reads as the enumeration's zero value.
  EXPECT_EQ(dict::Asr2Request_Init::SERVER_EPD_UNSPECIFIED, init.serverepdmode());
}

TEST(Asr2RequestOwnership, HandingAudioDataToARequestFreesItsInit) {
  Asr2Request request = MakeInitRequest(7);
  auto* audio = new dict::Asr2Request_AudioData();
  audio->set_end(true);
  request.set_allocated_audiodataevent(audio);  // the Init is freed here (checked by ASan)
  // Setting another member of the oneof replaces the Init in it.
  EXPECT_EQ(Asr2Request::kAudioDataEvent, request.type_case());
  EXPECT_FALSE(request.has_initevent());
  // The bytes equal those of the closing-audio case, which shows that nothing of the Init remains.
  EXPECT_EQ(Hex(Bytes({0x12, 0x02, 0x10, 0x01})), Hex(Serialize(request)));
}

// Inputs that must come out of a parse and a new serialization byte for byte.
TEST(Asr2RequestParse, KeepsWhatItDoesNotInterpret) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // proto3 keeps unknown fields and enum values it does not know, and it writes them out again on
  // serialization. Bytes fields are not checked for UTF-8. A negative enum value is written as a
  // sign-extended ten-byte varint.
  const std::vector<Case> cases = {
      {"serverEpdMode outside the enumeration", Bytes({0x0A, 0x02, 0x50, 0x07})},
      {"deprecated disableSavingAudio", Bytes({0x0A, 0x02, 0x30, 0x01})},
      {"unknown field at the top level, after the event",
       Bytes({0x12, 0x02, 0x10, 0x01, 0x78, 0x2A})},
      {"unknown length-delimited field inside Init", Bytes({0x0A, 0x06, 0x1A, 0x01, 0x41, 0x62, 0x01, 0x41})},
      {"audio bytes that are not UTF-8", Bytes({0x12, 0x04, 0x0A, 0x02, 0xC3, 0x28})},
      {"negative serverEpdMode in ten bytes",
       Bytes({0x0A, 0x0B, 0x50, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Asr2Request request;
    ASSERT_TRUE(request.ParseFromString(c.bytes));
    EXPECT_EQ(Hex(c.bytes), Hex(Serialize(request)));
  }
}

TEST(Asr2RequestParse, OutOfRangeServerEpdModeIsKeptButNotValid) {
  Asr2Request request;
  ASSERT_TRUE(request.ParseFromString(Bytes({0x0A, 0x02, 0x50, 0x07})));
  EXPECT_EQ(7, request.initevent().serverepdmode());
  // Only 0 to 2 are valid, yet the field still holds 7.
  for (int v : {0, 1, 2}) EXPECT_TRUE(dict::Asr2Request_Init_ServerEPDMode_IsValid(v)) << v;
  for (int v : {-1, 3, 7}) EXPECT_FALSE(dict::Asr2Request_Init_ServerEPDMode_IsValid(v)) << v;
}

TEST(Asr2RequestParse, RejectsAStringThatIsNotUtf8) {
  // Init.language holding C3 28.
  Asr2Request request;
  // proto3 string fields are checked for UTF-8 on parse, unlike the bytes field in the parse cases
  // above.
  EXPECT_FALSE(request.ParseFromString(Bytes({0x0A, 0x04, 0x1A, 0x02, 0xC3, 0x28})));
  // ParseFromString clears the message before parsing, so the earlier failure has no effect on
  // this one.
  EXPECT_FALSE(request.ParseFromString(Bytes({0x12, 0x03})));  // truncated
}

TEST(Asr2RequestSchema, FieldNamesNumbersAndOptions) {
  struct Field {
    const google::protobuf::Descriptor* message;
    const char* name;
    int number;
    const char* oneof;  // nullptr when not in a oneof
    bool deprecated;
  };
  const auto* req = Asr2Request::descriptor();
  const auto* init = dict::Asr2Request_Init::descriptor();
  const auto* enrollment = dict::Asr2Request_VoiceEnrollment::descriptor();
  const std::vector<Field> fields = {
      {req, "InitEvent", 1, "type", false},
      {req, "AudioDataEvent", 2, "type", false},
      {req, "AbortSessionEvent", 3, "type", false},
      {init, "conversationId", 1, nullptr, false},
      {init, "disableSavingAudio", 6, nullptr, true},
      {init, "enableSavingAudio", 7, nullptr, false},
      {init, "serverEpdMode", 10, nullptr, false},
      {init, "SpeechToText", 20, "type", false},
      {init, "VoiceEnrollment", 21, "type", false},
      {enrollment, "newEnrollment", 1, "enrollmentMethod", false},
      {enrollment, "resetEnrollment", 3, "enrollmentMethod", false},
      {dict::Asr2Request_SpeechToText_Wakeup::descriptor(), "acousticEchoCancellationEnabled", 3,
       nullptr, false},
  };
  for (const auto& f : fields) {
    SCOPED_TRACE(f.name);
    const auto* field = f.message->FindFieldByName(f.name);
    ASSERT_NE(nullptr, field);
    EXPECT_EQ(f.number, field->number());
    EXPECT_EQ(f.name, field->json_name());  // JSON keeps the declared case
    EXPECT_EQ(f.deprecated, field->options().deprecated());
    if (f.oneof) {
      ASSERT_NE(nullptr, field->containing_oneof());
      EXPECT_EQ(f.oneof, field->containing_oneof()->name());
    } else {
      // real_containing_oneof ignores the synthetic oneof that proto3 gives an optional field, so
      // such a field would also pass this check.
      EXPECT_EQ(nullptr, field->real_containing_oneof());
    }
  }
  // Checks the file's name, package, imports and Java options as they are declared.
  const auto* file = req->file();
  EXPECT_EQ("asr2.proto", file->name());
  EXPECT_EQ("dict", file->package());
  ASSERT_EQ(2, file->dependency_count());
  EXPECT_EQ("codec.proto", file->dependency(0)->name());
  EXPECT_EQ("shared.proto", file->dependency(1)->name());
  EXPECT_EQ("com.orvane.dict.asr2", file->options().java_package());
  EXPECT_TRUE(file->options().java_multiple_files());
  // The count includes both file-level enums and the enums nested in Init.
  EXPECT_EQ(1, file->enum_type_count() + init->enum_type_count());  // only ServerEPDMode
}

TEST(Asr2RequestJson, LogTextUsesTheDeclaredFieldNames) {
  std::string json;
  // Under the JSON mapping the uint64 requestId comes out as the string "42", fields at their
  // defaults such as the false flags are left out, and the enum appears by its name.
  ASSERT_TRUE(google::protobuf::util::MessageToJsonString(MakeInitRequest(42), &json).ok());
  // longitude 127.0 is printed as 127.
  EXPECT_EQ(
      "{\"InitEvent\":{\"conversationId\":\"c1\",\"requestId\":\"42\",\"language\":\"en-US\","
      "\"rampcode\":\"mobile\",\"deviceProfile\":\"watch\",\"SpeechToText\":{\"audioParams\":"
      "{\"codec\":\"ORVANE_OPUS\",\"sampleRateHertz\":16000},\"geo\":{\"latitude\":37.5,"
      "\"longitude\":127},\"deviceOwnerOauthToken\":\"token\"}}}",
      json);
}

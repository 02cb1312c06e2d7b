// Responses of the Asr2Stream call: parsing what the service sends, the fields the
// client reads, and what a parse keeps or rejects.
#include <gtest/gtest.h>
#include <google/protobuf/util/json_util.h>

#include <string>
#include <vector>

#include "asr2.pb.h"
#include "wire_bytes.h"

using dict::Asr2Response;
using wire::Bytes;
using wire::Hex;
using wire::Serialize;

namespace {

// Length-delimited record: tag, length, payload (payloads here stay under 128 bytes).
std::string Record(int tag, const std::string& payload) {
  // Tag and length become the two leading bytes: Record(0x0A, "1.0") gives 0A 03 followed by the
  // three characters, and an empty payload gives the tag and a 00 length.
  return Bytes({tag, static_cast<int>(payload.size())}) + payload;
}

}  // namespace

// Each outer tag is the field number times eight plus wire type 2 (length-delimited), so 0x0A
// through 0x32 select fields 1 to 6 of the type oneof. 0x3A is field 7, which the schema lacks, so
// the parser keeps it as unknown and type_case() stays TYPE_NOT_SET. The empty string parses to
// the default message.
TEST(Asr2ResponseParse, EventCases) {
  struct Case {
    const char* name;
    std::string bytes;
    Asr2Response::TypeCase expected;
  };
  const std::vector<Case> cases = {
      {"zero-length message", "", Asr2Response::TYPE_NOT_SET},
      {"AsrReady", Record(0x0A, Record(0x0A, "1.0")), Asr2Response::kAsrReady},
      {"TranscriptionResult", Record(0x12, ""), Asr2Response::kTranscriptionResult},
      {"VoiceRecognitionInvalid", Record(0x1A, ""), Asr2Response::kVoiceRecognitionInvalid},
      {"VoiceEnrollmentResult", Record(0x22, ""), Asr2Response::kVoiceEnrollmentResult},
      {"VoiceModelDeletedResult", Record(0x2A, ""), Asr2Response::kVoiceModelDeletedResult},
      {"AsrFinished", Bytes({0x32, 0x00}), Asr2Response::kAsrFinished},
      {"only an event number outside 1 to 6", Record(0x3A, ""), Asr2Response::TYPE_NOT_SET},
      {"the later of two events wins", Record(0x0A, "") + Bytes({0x32, 0x00}),
       Asr2Response::kAsrFinished},
  };
  // When one buffer carries two oneof members, setting the second clears the first, so AsrReady
  // followed by AsrFinished reads as AsrFinished.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Asr2Response response;
    // A failed parse ends the whole test here, not just this case; SCOPED_TRACE adds the case name
    // to the failure.
    ASSERT_TRUE(response.ParseFromString(c.bytes));
    EXPECT_EQ(c.expected, response.type_case());
  }
}

TEST(Asr2ResponseParse, ReadsTheDisplayTranscription) {
  // The message is built from the inside out: display is one Transcription with text (field 1, tag
  // 0x0A), timingInfo (2, 0x12) and tokenizedText (3, 0x1A).
  const std::string display =
      Record(0x0A, "hello world") + Record(0x12, "0:500 500:900") + Record(0x1A, "hello|world");
  // A Transcription holding only HELLO goes at utteranceMarked (field 1) and display at
  // forClientDisplay (field 3); forNlExecution (field 2) is never written.
  const std::string formatted = Record(0x0A, Record(0x0A, "HELLO")) + Record(0x1A, display);
  // 0x20 0x01 sets invalidWakeup (field 4, varint) and 0x30 0x01 sets transcriptionCompleted
  // (field 6), with formattedTranscription as field 5 (0x2A) between them.
  const std::string result = Bytes({0x20, 0x01}) + Record(0x2A, formatted) + Bytes({0x30, 0x01});

  Asr2Response response;
  ASSERT_TRUE(response.ParseFromString(Record(0x12, result)));
  ASSERT_EQ(Asr2Response::kTranscriptionResult, response.type_case());
  const auto& tr = response.transcriptionresult();
  EXPECT_TRUE(tr.transcriptioncompleted());
  EXPECT_TRUE(tr.invalidwakeup());
  const auto& shown = tr.formattedtranscription().forclientdisplay();
  EXPECT_EQ("hello world", shown.text());
  EXPECT_EQ("0:500 500:900", shown.timinginfo());
  EXPECT_EQ("hello|world", shown.tokenizedtext());
  EXPECT_EQ("HELLO", tr.formattedtranscription().utterancemarked().text());
  // has_ is false because field 2 never appeared; its getter would still return an empty default
  // instance.
  EXPECT_FALSE(tr.formattedtranscription().has_fornlexecution());
}

TEST(Asr2ResponseParse, CompletedResultWithoutFormattedTranscriptionReadsAsEmpty) {
  Asr2Response response;
  // 0x12 0x02 wraps only 0x30 0x01, so transcriptionCompleted is true and formattedTranscription
  // never arrives; its getters then return default instances whose strings are empty.
  ASSERT_TRUE(response.ParseFromString(Bytes({0x12, 0x02, 0x30, 0x01})));
  const auto& tr = response.transcriptionresult();
  EXPECT_TRUE(tr.transcriptioncompleted());
  EXPECT_EQ("", tr.formattedtranscription().forclientdisplay().text());
  EXPECT_EQ("", tr.formattedtranscription().forclientdisplay().tokenizedtext());
  EXPECT_EQ("", tr.formattedtranscription().forclientdisplay().timinginfo());
  // Reserializing shows that reading an absent submessage through const getters does not create
  // it: only the two bytes of the completed flag come back.
  EXPECT_EQ(Hex(Bytes({0x30, 0x01})), Hex(Serialize(tr)));

  // Another case: the transcription accessors give the default instance.
  ASSERT_TRUE(response.ParseFromString(Bytes({0x32, 0x00})));
  // ParseFromString clears the message before reading, so the earlier TranscriptionResult is gone.
  // With AsrFinished set, transcriptionresult() yields the default instance, whose bool reads
  // false.
  EXPECT_FALSE(response.transcriptionresult().transcriptioncompleted());
  EXPECT_EQ("", response.transcriptionresult().formattedtranscription().forclientdisplay().text());
}

// Inputs that must come out of a parse and a new serialization byte for byte.
TEST(Asr2ResponseParse, RoundTripsUnchanged) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The deprecated fields 1 to 3 still parse and reserialize. 0x48 0x05 is field 9 as a varint,
  // unknown to TranscriptionResult, so it survives among the unknown fields. An int32 of -1 is
  // written as ten bytes sign-extended to 64 bits, followed by deleted = true (0x10 0x01).
  const std::vector<Case> cases = {
      {"AsrFinished", Bytes({0x32, 0x00})},
      {"the three deprecated transcription fields",
       Record(0x12, Record(0x0A, "t") + Record(0x12, "k") + Record(0x1A, "a"))},
      {"unknown field inside a TranscriptionResult", Record(0x12, Bytes({0x30, 0x01, 0x48, 0x05}))},
      {"AsrReady with its three texts",
       Record(0x0A, Record(0x0A, "1") + Record(0x12, "2") + Record(0x1A, "3"))},
      {"VoiceModelDeletedResult with a negative status code",
       Record(0x2A, Record(0x0A, Bytes({0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                        0xFF, 0x01})) +
                        Bytes({0x10, 0x01}))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Asr2Response response;
    ASSERT_TRUE(response.ParseFromString(c.bytes));
    // Byte equality holds because each input already lists known fields in ascending number with
    // unknown ones last, which is the order the serializer writes.
    EXPECT_EQ(Hex(c.bytes), Hex(Serialize(response)));
  }
}

TEST(Asr2ResponseParse, RejectsInvalidUtf8AtAnyDepth) {
  // C3 opens a two-byte UTF-8 sequence, but 28 is not a continuation byte (10xxxxxx), so the pair
  // is invalid; proto3 string fields are checked on parse at every nesting depth, deprecated
  // fields included.
  const std::string bad = Bytes({0xC3, 0x28});
  // Each name maps to a tag path: statusMsg, for example, is 0x22 VoiceEnrollmentResult, then 0x0A
  // AsrResultStatus, then 0x12 statusMsg. The last case fails for a different reason: it declares
  // five bytes but only one follows.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"AsrReady.cesVersion", Record(0x0A, Record(0x0A, bad))},
      {"VoiceRecognitionInvalid.accountId", Record(0x1A, Record(0x0A, bad))},
      {"deprecated TranscriptionResult.text", Record(0x12, Record(0x0A, bad))},
      {"utteranceMarked.text", Record(0x12, Record(0x2A, Record(0x0A, Record(0x0A, bad))))},
      {"forClientDisplay.timingInfo", Record(0x12, Record(0x2A, Record(0x1A, Record(0x12, bad))))},
      {"AsrResultStatus.statusMsg", Record(0x22, Record(0x0A, Record(0x12, bad)))},
      {"malformed: length past the end", Bytes({0x12, 0x05, 0x30})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    Asr2Response response;
    EXPECT_FALSE(response.ParseFromString(c.second));
  }
}

TEST(Asr2ResponseParse, RepeatedMembersAndFields) {
  // validUtterance, then enrollmentFinished: the later member wins, the status stays.
  const std::string enrollment = Record(0x0A, Bytes({0x08, 0x07})) + Record(0x52, Bytes({0x08, 0x01})) +
                                 Record(0x5A, Bytes({0x08, 0x01}));
  dict::VoiceEnrollmentResult result;
  ASSERT_TRUE(result.ParseFromString(enrollment));
  EXPECT_EQ(dict::VoiceEnrollmentResult::kEnrollmentFinished, result.type_case());
  EXPECT_FALSE(result.has_validutterance());
  EXPECT_TRUE(result.enrollmentfinished().isfinished());
  EXPECT_EQ(7, result.asrresultstatus().statuscode());

  // A message field that arrives twice is merged; a scalar takes the last value.
  dict::TranscriptionResult tr;
  // Two formattedTranscription records each carry a forClientDisplay with one string, and merging
  // keeps text "a" from the first and timingInfo "t" from the second. transcriptionCompleted
  // arrives as 1 and then 0, so it ends false.
  ASSERT_TRUE(tr.ParseFromString(Record(0x2A, Record(0x1A, Record(0x0A, "a"))) +
                                 Record(0x2A, Record(0x1A, Record(0x12, "t"))) +
                                 Bytes({0x30, 0x01, 0x30, 0x00})));
  EXPECT_EQ("a", tr.formattedtranscription().forclientdisplay().text());
  EXPECT_EQ("t", tr.formattedtranscription().forclientdisplay().timinginfo());
  EXPECT_FALSE(tr.transcriptioncompleted());
}

TEST(Asr2ResponseSchema, NamesNumbersAndDeprecation) {
  struct Field {
    const google::protobuf::Descriptor* message;
    const char* name;
    int number;
    bool inTypeOneof;
    bool deprecated;
  };
  const auto* tr = dict::TranscriptionResult::descriptor();
  // real_containing_oneof ignores the synthetic oneofs of proto3 optional fields, so inTypeOneof
  // is true only for members of a declared oneof. json_name must equal the declared name, so JSON
  // shows the names as written.
  const std::vector<Field> fields = {
      {Asr2Response::descriptor(), "AsrReady", 1, true, false},
      {Asr2Response::descriptor(), "TranscriptionResult", 2, true, false},
      {Asr2Response::descriptor(), "AsrFinished", 6, true, false},
      {tr, "text", 1, false, true},
      {tr, "tokenizedText", 2, false, true},
      {tr, "textAnimationTimings", 3, false, true},
      {tr, "invalidWakeup", 4, false, false},
      {tr, "transcriptionCompleted", 6, false, false},
      {dict::VoiceEnrollmentResult::descriptor(), "AsrResultStatus", 1, false, false},
      {dict::VoiceEnrollmentResult::descriptor(), "validUtterance", 10, true, false},
      {dict::VoiceEnrollmentResult::descriptor(), "enrollmentFinished", 11, true, false},
      {dict::VoiceModelDeletedResult::descriptor(), "AsrResultStatus", 1, false, false},
  };
  for (const auto& f : fields) {
    SCOPED_TRACE(f.name);
    const auto* field = f.message->FindFieldByName(f.name);
    ASSERT_NE(nullptr, field);
    EXPECT_EQ(f.number, field->number());
    EXPECT_EQ(f.name, field->json_name());
    EXPECT_EQ(f.deprecated, field->options().deprecated());
    EXPECT_EQ(f.inTypeOneof, field->real_containing_oneof() != nullptr);
  }
  // Declaration order of the response messages in asr2.proto, after Asr2Request.
  const auto* file = Asr2Response::descriptor()->file();
  const std::vector<std::string> order = {
      "Asr2Request",         "Asr2Response",          "AsrFinished",
      "AsrReady",            "VoiceRecognitionInvalid", "TranscriptionResult",
      "VoiceEnrollmentResult", "VoiceModelDeletedResult", "AsrResultStatus"};
  // message_type_count counts only top-level messages, so nested types such as Asr2Request.Init
  // are not among these nine.
  ASSERT_EQ(static_cast<int>(order.size()), file->message_type_count());
  for (int i = 0; i < file->message_type_count(); ++i) {
    EXPECT_EQ(order[i], file->message_type(i)->name());
  }
}

TEST(Asr2ResponseJson, ShowsEveryFieldThatIsSet) {
  Asr2Response response;
  // The mutable_ chain creates each message on the path and marks it present, so the intermediate
  // objects appear in the JSON even though only text is set.
  auto* display = response.mutable_transcriptionresult()
                      ->mutable_formattedtranscription()
                      ->mutable_forclientdisplay();
  display->set_text("hi");
  response.mutable_transcriptionresult()->set_transcriptioncompleted(true);
  std::string json;
  // By default MessageToJsonString drops fields that hold default values and writes keys by JSON
  // name in field-number order, so only the set fields show.
  ASSERT_TRUE(google::protobuf::util::MessageToJsonString(response, &json).ok());
  EXPECT_EQ(
      "{\"TranscriptionResult\":{\"formattedTranscription\":{\"forClientDisplay\":"
      "{\"text\":\"hi\"}},\"transcriptionCompleted\":true}}",
      json);
}

// Messages of the four unary methods: health check, metrics, analytics, server info.
#include <gtest/gtest.h>
#include <google/protobuf/util/message_differencer.h>

#include <functional>
#include <string>
#include <vector>

#include "analytics.pb.h"
#include "healthcheck.pb.h"
#include "metrics.pb.h"
#include "serverinfo.pb.h"
#include "wire_bytes.h"

using google::protobuf::Message;
using wire::Bytes;
using wire::Hex;
using wire::Serialize;

namespace {

// One table row: the name shown by SCOPED_TRACE, a function that builds and serializes the message
// only when called, and the exact bytes it must produce. Serialization is deferred so that it runs
// inside the loop, under that row's trace.
struct WireCase {
  const char* name;
  std::function<std::string()> serialize;
  std::string expected;
};

// Turns a filler for message type M into a row's serializer. Each call default-constructs a fresh
// M, lets fill set its fields, and returns the wire bytes. M cannot be deduced from a lambda, so
// every use names it, as in Of<dict::MetricsRequest>. The generic auto& lambdas convert to
// std::function<void(M&)>.
template <typename M>
std::function<std::string()> Of(std::function<void(M&)> fill) {
  // fill is captured by value, so the returned function stays valid after Of returns and the
  // temporary lambda is gone.
  return [fill] {
    M message;
    fill(message);
    return Serialize(message);
  };
}

}  // namespace

// The rows pin down proto3 output. A scalar at its default is not written, so ok false and an
// untouched message give empty bytes. A submessage touched through mutable_, or a repeated
// element, is written even when it is empty or zero, as its tag plus length 00. An enum of -1 is
// sign-extended to 64 bits, so its varint needs ten bytes: nine FF and a final 01.
TEST(UnaryMessagesWire, SerializeToTheProtocolBytes) {
  using dict::ConnectionTestResponse_ConnectionResultError;
  using dict::ConnectionTestResponse_ConnectionResultResponse;
  using TimeRange = dict::MetricsRequest_Metrics_TimeRange;
  // Tag bytes follow the protobuf rule tag = field number × 8 + wire type. For example, 0x0A is
  // field 1 length-delimited, 0x10 is field 2 varint, and 0x12 is field 2 length-delimited.
  const std::vector<WireCase> cases = {
      {"empty HealthCheckRequest", Of<dict::HealthCheckRequest>([](auto&) {}), ""},
      {"HealthCheckRequest holding an empty ConnectionTestRequest",
       Of<dict::HealthCheckRequest>([](auto& m) { m.mutable_connectiontestrequest(); }),
       Bytes({0x0A, 0x00})},
      {"services [ALL] is written although every element is 0",
       Of<dict::ConnectionTestRequest>([](auto& m) { m.add_services(dict::ALL); }),
       Bytes({0x0A, 0x01, 0x00})},
      {"ConnectionResultResponse with ok false",
       Of<ConnectionTestResponse_ConnectionResultResponse>([](auto& m) { m.set_ok(false); }), ""},
      {"ConnectionResultResponse with ok true",
       Of<ConnectionTestResponse_ConnectionResultResponse>([](auto& m) { m.set_ok(true); }),
       Bytes({0x10, 0x01})},
      {"code -1 takes ten bytes",
       Of<ConnectionTestResponse_ConnectionResultError>(
           [](auto& m) { m.set_code(static_cast<dict::GrpcErrorCode>(-1)); }),
       Bytes({0x10, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01})},
      {"results in list order",
       Of<dict::ConnectionTestResponse>([](auto& m) {
         // Each add_results appends one ConnectionResult. They are written in the order added,
         // each as its own length-delimited entry holding whichever oneof member was set.
         m.set_connectiontestid("x");
         m.add_results()->mutable_connectionresultresponse()->set_ok(true);
         // Only service is set on this error, so that one varint is its whole body.
         m.add_results()->mutable_connectionresulterror()->set_service(dict::TTS);
       }),
       Bytes({0x0A, 0x01, 'x', 0x12, 0x04, 0x12, 0x02, 0x10, 0x01, 0x12, 0x04, 0x0A, 0x02, 0x08,
              0x06})},
      {"AnalyticsRequest with only clientVersion",
       Of<dict::AnalyticsRequest>([](auto& m) {
         // The field is reached through reflection, by its declared name "clientVersion", rather
         // than through a generated setter. It is the only field set, so the output is that one
         // string field.
         m.GetReflection()->SetString(&m, m.GetDescriptor()->FindFieldByName("clientVersion"),
                                      "v1");
       }),
       Bytes({0x52, 0x02, 'v', '1'})},
      {"AnalyticsRequest with a JSON event",
       Of<dict::AnalyticsRequest>([](auto& m) { m.mutable_jsonevent()->set_data("{}"); }),
       Bytes({0x0A, 0x04, 0x0A, 0x02, '{', '}'})},
      {"TimeRange at its defaults", Of<TimeRange>([](auto&) {}), ""},
      {"Metrics with two clientFunctionCalls and one ttsReceive",
       Of<dict::MetricsRequest_Metrics>([](auto& m) {
         // An element that is added and left empty is still written as tag 4A with length 00, so
         // the element count survives a round trip.
         m.add_clientfunctioncalls();
         // durationms 5 fits in one varint byte, giving the two-byte body 10 05.
         m.add_clientfunctioncalls()->set_durationms(5);
         m.add_ttsreceive();
       }),
       Bytes({0x4A, 0x00, 0x4A, 0x02, 0x10, 0x05, 0x72, 0x00})},
      {"MetricsRequest with a request id",
       Of<dict::MetricsRequest>([](auto& m) {
         m.set_conversationid("c");
         // 300 needs two varint bytes. Its low seven bits, 0x2C, plus the continuation bit 0x80
         // give 0xAC, and 300 >> 7 = 2 gives the final 0x02.
         m.set_requestid(300);
         // metrics is only touched, so it appears as the empty submessage 1A 00 after the two
         // scalars.
         m.mutable_metrics();
       }),
       Bytes({0x0A, 0x01, 'c', 0x10, 0xAC, 0x02, 0x1A, 0x00})},
      {"empty ServerInfoRequest", Of<dict::ServerInfoRequest>([](auto&) {}), ""},
      {"empty ServerInfoResponse", Of<dict::ServerInfoResponse>([](auto&) {}), ""},
      {"ServerInfoResponse with a one-character commitHash",
       Of<dict::ServerInfoResponse>([](auto& m) { m.set_commithash("f"); }),
       Bytes({0x1A, 0x01, 'f'})},
  };
  // Hex turns both sides into spaced hex text, so a mismatch prints readable bytes under the
  // failing row's name.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Hex(c.expected), Hex(c.serialize()));
  }
}

// The parser accepts a repeated enum sent as separate varints (tag 08) and appends each one in
// arrival order. Serializing writes the packed form (tag 0A, one length, all values), so the
// output differs from the input. ASR and TTS are values 2 and 6, by their positions in
// ServiceType.
TEST(HealthCheckParse, ServicesPackedOrNotAreAppendedInOrder) {
  dict::ConnectionTestRequest request;
  ASSERT_TRUE(request.ParseFromString(Bytes({0x08, 0x02, 0x08, 0x06})));
  ASSERT_EQ(2, request.services_size());
  EXPECT_EQ(dict::ASR, request.services(0));
  EXPECT_EQ(dict::TTS, request.services(1));
  EXPECT_EQ(Hex(Bytes({0x0A, 0x02, 0x02, 0x06})), Hex(Serialize(request)));

  // A mix of packed and single values, and a value outside the enumeration.
  ASSERT_TRUE(request.ParseFromString(Bytes({0x0A, 0x02, 0x01, 0x03, 0x08, 0x09})));
  // The packed 01 03 and then the single 09 make three elements, in arrival order, after the
  // earlier contents are replaced.
  ASSERT_EQ(3, request.services_size());
  // 9 is no ServiceType value, yet it is kept as a plain number and written back inside the packed
  // list.
  EXPECT_EQ(9, request.services(2));
  EXPECT_FALSE(dict::ServiceType_IsValid(9));
  EXPECT_EQ(Hex(Bytes({0x0A, 0x03, 0x01, 0x03, 0x09})), Hex(Serialize(request)));
}

// ConnectionResult holds one member at a time. A later, different member replaces an earlier one,
// while the same member arriving twice is merged field by field.
TEST(HealthCheckParse, ConnectionResultKeepsTheLastMemberAndMergesRepeats) {
  dict::ConnectionTestResponse_ConnectionResult result;
  // error (service CES), then response (ok): the response wins.
  ASSERT_TRUE(result.ParseFromString(Bytes({0x0A, 0x02, 0x08, 0x01, 0x12, 0x02, 0x10, 0x01})));
  // The error read first is discarded once the response arrives.
  EXPECT_EQ(dict::ConnectionTestResponse_ConnectionResult::kConnectionResultResponse,
            result.type_case());
  EXPECT_TRUE(result.connectionresultresponse().ok());
  // the same member twice: merged into one message.
  ASSERT_TRUE(result.ParseFromString(Bytes({0x0A, 0x02, 0x08, 0x01, 0x0A, 0x03, 0x1A, 0x01, 'd'})));
  // The two error parts combine: service from the first and details "d" from the second.
  ASSERT_EQ(dict::ConnectionTestResponse_ConnectionResult::kConnectionResultError,
            result.type_case());
  EXPECT_EQ(dict::CES, result.connectionresulterror().service());
  EXPECT_EQ("d", result.connectionresulterror().details());
}

// C3 opens a two-byte UTF-8 sequence but 28 is not a continuation byte, so a string field holding
// these bytes makes ParseFromString return false.
TEST(UnaryMessagesParse, RejectsInvalidUtf8InEveryTextField) {
  const std::string bad = Bytes({0x0A, 0x02, 0xC3, 0x28});  // field 1 holding C3 28
  // The same bytes placed in field 3, used for the two messages whose checked text field is field
  // 3.
  const std::string bad3 = Bytes({0x1A, 0x02, 0xC3, 0x28});  // field 3 holding C3 28
  dict::ServiceParams params;
  EXPECT_FALSE(params.ParseFromString(bad));
  dict::ConnectionTestResponse response;
  EXPECT_FALSE(response.ParseFromString(bad));
  dict::ConnectionTestResponse_ConnectionResultError error;
  EXPECT_FALSE(error.ParseFromString(bad3));
  dict::ServerInfoResponse info;
  EXPECT_FALSE(info.ParseFromString(bad3));
  dict::JSONEvent event;
  EXPECT_FALSE(event.ParseFromString(bad));
  dict::MetricsRequest metrics;
  EXPECT_FALSE(metrics.ParseFromString(bad));
}

// Parsing does not depend on field order, and serialization writes fields in number order. Fields
// a message does not know are kept and written back unchanged.
TEST(ServerInfoParse, FieldOrderDoesNotMatterAndUnknownFieldsSurvive) {
  dict::ServerInfoResponse ordered, reversed;
  ASSERT_TRUE(ordered.ParseFromString(Bytes({0x0A, 0x01, 's', 0x12, 0x01, 'p'})));
  ASSERT_TRUE(reversed.ParseFromString(Bytes({0x12, 0x01, 'p', 0x0A, 0x01, 's'})));
  EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(ordered, reversed));
  // reversed was read with field 2 first, but it is written back with field 1 first.
  EXPECT_EQ(Hex(Bytes({0x0A, 0x01, 's', 0x12, 0x01, 'p'})), Hex(Serialize(reversed)));

  // A varint field 1 with value 5 and a string field 4 holding "z" must come back byte for byte
  // after a round trip.
  const std::string unknown = Bytes({0x08, 0x05, 0x22, 0x01, 'z'});
  dict::ServerInfoRequest request;
  ASSERT_TRUE(request.ParseFromString(unknown));
  EXPECT_EQ(Hex(unknown), Hex(Serialize(request)));
}

// Checks each compiled-in .proto file: its name, its package "dict", its Java options, its
// top-level messages in declaration order, and its imports.
TEST(UnaryMessagesSchema, FilesNamesAndOptions) {
  struct File {
    const google::protobuf::FileDescriptor* file;
    const char* name;
    const char* javaPackage;
    std::vector<std::string> messages;  // top-level, in declaration order
    std::vector<std::string> dependencies;
  };
  const std::vector<File> files = {
      {dict::HealthCheckRequest::descriptor()->file(), "healthcheck.proto",
       "com.orvane.dict.healthCheck",
       {"ServiceParams", "HealthCheckRequest", "ConnectionTestRequest", "HealthCheckResponse",
        "ConnectionTestResponse"},
       {"status.proto"}},
      {dict::MetricsRequest::descriptor()->file(), "metrics.proto", "com.orvane.dict.metrics",
       {"MetricsRequest", "MetricsResponse"}, {}},
      {dict::AnalyticsRequest::descriptor()->file(), "analytics.proto",
       "com.orvane.dict.analytics", {"AnalyticsRequest", "JSONEvent", "AnalyticsResponse"}, {}},
      {dict::ServerInfoRequest::descriptor()->file(), "serverinfo.proto",
       "com.orvane.dict.serverInfo", {"ServerInfoRequest", "ServerInfoResponse"}, {}},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(f.name, f.file->name());
    EXPECT_EQ("dict", f.file->package());
    EXPECT_EQ(f.javaPackage, f.file->options().java_package());
    EXPECT_TRUE(f.file->options().java_multiple_files());
    // Asserting the count first keeps f.messages[i] in range in the loop below. EXPECT would carry
    // on and index past the end.
    ASSERT_EQ(static_cast<int>(f.messages.size()), f.file->message_type_count());
    for (int i = 0; i < f.file->message_type_count(); ++i) {
      EXPECT_EQ(f.messages[i], f.file->message_type(i)->name());
    }
    // The same guard applies before indexing f.dependencies. Only healthcheck.proto lists an
    // import.
    ASSERT_EQ(static_cast<int>(f.dependencies.size()), f.file->dependency_count());
    for (int i = 0; i < f.file->dependency_count(); ++i) {
      EXPECT_EQ(f.dependencies[i], f.file->dependency(i)->name());
    }
  }
  // The nested result types must appear in this declaration order.
  const auto* result = dict::ConnectionTestResponse::descriptor();
  ASSERT_EQ(3, result->nested_type_count());
  EXPECT_EQ("ConnectionResult", result->nested_type(0)->name());
  EXPECT_EQ("ConnectionResultError", result->nested_type(1)->name());
  EXPECT_EQ("ConnectionResultResponse", result->nested_type(2)->name());

  const auto* metrics = dict::MetricsRequest_Metrics::descriptor();
  EXPECT_TRUE(metrics->FindFieldByName("clientFunctionCalls")->is_repeated());
  EXPECT_TRUE(metrics->FindFieldByName("ttsReceive")->is_repeated());
  // The deprecated flags are read from the descriptors, so these fields must still be in the
  // schema.
  EXPECT_TRUE(
      dict::MetricsRequest::descriptor()->FindFieldByName("requestIdStr")->options().deprecated());
  EXPECT_TRUE(
      dict::AnalyticsRequest::descriptor()->FindFieldByName("clientVersion")->options().deprecated());
  // json_name is the name JSON conversion uses. These two checks fix the exact spelling for field
  // 1 of each message.
  EXPECT_EQ("JSONEvent", dict::AnalyticsRequest::descriptor()->FindFieldByNumber(1)->json_name());
  EXPECT_EQ("connectionTestId", result->FindFieldByNumber(1)->json_name());
}

// ServiceType numbers run from 0 to 6 in declaration order, so each name and number follow from
// position. IsValid accepts exactly that range and rejects 7 and -1.
TEST(UnaryMessagesSchema, ServiceTypeValues) {
  const auto* type = dict::ServiceType_descriptor();
  const std::vector<std::string> names = {"ALL", "CES", "ASR", "AUTH", "PDSS", "NL", "TTS"};
  ASSERT_EQ(static_cast<int>(names.size()), type->value_count());
  for (int i = 0; i < type->value_count(); ++i) {
    EXPECT_EQ(names[i], type->value(i)->name());
    EXPECT_EQ(i, type->value(i)->number());
    EXPECT_TRUE(dict::ServiceType_IsValid(i));
  }
  EXPECT_FALSE(dict::ServiceType_IsValid(7));
  EXPECT_FALSE(dict::ServiceType_IsValid(-1));
}

// The rules-model schema: descriptor shape, field table and proto2 parsing rules.
//
// The engine's classes are generated for the lite runtime and carry no descriptor: the shape of the
// schema is read from the descriptor set protoc writes from the schema file (SCHEMA_DESCRIPTOR_SET),
// and the parsing rules are checked on the engine's own classes.
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

#include "mech_desc.pb.h"

namespace {

using google::protobuf::Descriptor;
using google::protobuf::DescriptorProto;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;
using google::protobuf::FileDescriptorProto;

// Depth-first and parent before its nested types, which is the order the expected list below
// follows.
void collect_messages(const Descriptor* message, std::vector<std::string>* names) {
  names->push_back(message->full_name());
  for (int i = 0; i < message->nested_type_count(); ++i) {
    collect_messages(message->nested_type(i), names);
  }
}

// protoc adds the JSON names it derives to a descriptor set; generated code embeds the file
// without them.
void drop_json_names(DescriptorProto* message) {
  // Clears json_name on each field of this message, then recurses into every nested message.
  for (auto& field : *message->mutable_field()) field.clear_json_name();
  for (auto& nested : *message->mutable_nested_type()) drop_json_names(&nested);
}

// The schema file as protoc reads it, in a pool of the test's own.
class SchemaTest : public ::testing::Test {
 protected:
  // An ASSERT failing here ends SetUp, and gtest then skips the test body, so no test reads a null
  // file_.
  void SetUp() override {
    std::ifstream in(SCHEMA_DESCRIPTOR_SET, std::ios::binary);
    std::stringstream bytes;
    // A missing file gives empty bytes, which parse as an empty set; the failure then shows up as
    // a file count of 0.
    bytes << in.rdbuf();
    google::protobuf::FileDescriptorSet set;
    ASSERT_TRUE(set.ParseFromString(bytes.str())) << SCHEMA_DESCRIPTOR_SET;
    ASSERT_EQ(set.file_size(), 1);
    FileDescriptorProto proto = set.file(0);
    for (auto& message : *proto.mutable_message_type()) drop_json_names(&message);
    // The test's own pool keeps the generated pool untouched. The schema has no imports, so
    // BuildFile needs no other file, and it returns null if the file does not build.
    file_ = pool_.BuildFile(proto);
    ASSERT_NE(file_, nullptr);
  }

  google::protobuf::DescriptorPool pool_;
  const FileDescriptor* file_ = nullptr;
};

TEST_F(SchemaTest, FileDescriptorHasTheDocumentedSizeAndMessages) {
  EXPECT_EQ(file_->name(), "mech_desc.proto");
  EXPECT_EQ(file_->package(), "machines");
  EXPECT_EQ(file_->dependency_count(), 0);

  FileDescriptorProto proto;
  file_->CopyTo(&proto);
  // Any change to the schema, even renaming a field, changes this byte count.
  EXPECT_EQ(proto.ByteSizeLong(), 1347u);

  std::vector<std::string> names;
  for (int i = 0; i < file_->message_type_count(); ++i) {
    collect_messages(file_->message_type(i), &names);
  }
  const std::vector<std::string> expected = {
      "machines.Signature",          "machines.Token",
      "machines.Token.Feature",      "machines.Pattern",
      "machines.Regexp_patterns",    "machines.Plaintext_patterns",
      "machines.Automaton",          "machines.Automaton.Transition",
      "machines.Automaton.State",    "machines.SemanticExtractor",
      "machines.SemanticExtractor.Mapper", "machines.DebugInfo",
      "machines.DebugInfo.Symbol_to_name", "machines.DebugInfo.Attribute_pos_to_name",
      "machines.Rules_set_description"};
  // The order matters: messages follow the file, and nested types come right after their parent.
  EXPECT_EQ(names, expected);
}

// The engine's classes register nothing with the runtime: a process that holds them (this test
// program) has no file of the schema's name in the process-wide descriptor pool, so a second copy
// of the plug-in, or a host that registers a schema file of that name itself, meets nothing.
TEST_F(SchemaTest, TheEnginesClassesLeaveTheProcessWideDescriptorPoolAlone) {
  machines::Rules_set_description rules;
  // Only one required field is set, so the message is written with SerializePartialAsString.
  rules.mutable_signature()->set_n_attributes(1);
  EXPECT_FALSE(rules.SerializePartialAsString().empty());
  EXPECT_EQ(google::protobuf::DescriptorPool::generated_pool()->FindFileByName("mech_desc.proto"),
            nullptr);
  // Getting the type name needs no descriptor, so it works with lite classes.
  EXPECT_EQ(rules.GetTypeName(), "machines.Rules_set_description");
}

struct FieldRow {
  const char* message;
  const char* field;
  int number;
  FieldDescriptor::Label label;
  FieldDescriptor::Type type;
};

TEST_F(SchemaTest, FieldsKeepTheirNamesNumbersLabelsAndTypes) {
  const FieldDescriptor::Label REQ = FieldDescriptor::LABEL_REQUIRED;
  const FieldDescriptor::Label OPT = FieldDescriptor::LABEL_OPTIONAL;
  const FieldDescriptor::Label REP = FieldDescriptor::LABEL_REPEATED;
  const FieldDescriptor::Type I32 = FieldDescriptor::TYPE_INT32;
  const FieldDescriptor::Type STR = FieldDescriptor::TYPE_STRING;
  const FieldDescriptor::Type MSG = FieldDescriptor::TYPE_MESSAGE;
  const std::vector<FieldRow> rows = {
      {"machines.Signature", "n_attributes", 1, REQ, I32},
      {"machines.Signature", "id_attribute_index", 2, REQ, I32},
      {"machines.Signature", "any_symbol", 3, REQ, I32},
      {"machines.Token", "features", 1, REP, MSG},
      {"machines.Token", "type", 2, REQ, STR},
      {"machines.Token.Feature", "symbols", 1, REP, I32},
      {"machines.Pattern", "pattern", 1, REQ, STR},
      {"machines.Pattern", "exit_symbols", 2, REP, MSG},
      {"machines.Regexp_patterns", "patterns", 1, REP, MSG},
      {"machines.Plaintext_patterns", "patterns", 1, REP, MSG},
      {"machines.Automaton", "states", 1, REP, MSG},
      {"machines.Automaton.Transition", "symbol", 1, REQ, I32},
      {"machines.Automaton.Transition", "destination_state", 2, REQ, I32},
      {"machines.Automaton.State", "transitions", 1, REP, MSG},
      {"machines.Automaton.State", "exit_tokens", 2, REP, MSG},
      {"machines.SemanticExtractor", "for_token", 1, REQ, I32},
      {"machines.SemanticExtractor", "type", 2, REQ, STR},
      {"machines.SemanticExtractor", "mappers", 4, REP, MSG},
      {"machines.SemanticExtractor.Mapper", "output", 1, REP, STR},
      {"machines.SemanticExtractor.Mapper", "expression_symbols", 2, REP, STR},
      {"machines.DebugInfo", "symbol_mappings", 1, REP, MSG},
      {"machines.DebugInfo", "symbol_positiion_meaning", 2, REP, MSG},
      {"machines.DebugInfo.Symbol_to_name", "symbol", 1, REQ, I32},
      {"machines.DebugInfo.Symbol_to_name", "symbol_name", 2, REQ, STR},
      {"machines.DebugInfo.Attribute_pos_to_name", "attribute_pos", 1, REQ, I32},
      {"machines.DebugInfo.Attribute_pos_to_name", "position_name", 2, REQ, STR},
      {"machines.Rules_set_description", "signature", 1, REQ, MSG},
      {"machines.Rules_set_description", "regexp_patterns", 2, OPT, MSG},
      {"machines.Rules_set_description", "plaintext_patterns", 3, OPT, MSG},
      {"machines.Rules_set_description", "automatons", 4, REP, MSG},
      {"machines.Rules_set_description", "extractors", 5, REP, MSG},
      {"machines.Rules_set_description", "debug_info", 6, OPT, MSG},
  };
  std::map<std::string, int> fields_per_message;
  for (const FieldRow& row : rows) {
    // Rows are counted per message so that the loop at the end can detect a field in the schema
    // that has no row here.
    ++fields_per_message[row.message];
    SCOPED_TRACE(std::string(row.message) + "." + row.field);
    const Descriptor* message = pool_.FindMessageTypeByName(row.message);
    // Reaching the count check at the end means each of these ASSERTs passed, so the lookup there
    // finds every message.
    ASSERT_NE(message, nullptr);
    const FieldDescriptor* field = message->FindFieldByName(row.field);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->number(), row.number);
    EXPECT_EQ(field->label(), row.label);
    EXPECT_EQ(field->type(), row.type);
    EXPECT_FALSE(field->has_default_value());
    // Not packed fits what the parsing test below shows: repeated int32 values are written as one
    // entry each.
    EXPECT_FALSE(field->is_packed());
  }
  // No field beyond those of the table.
  for (const auto& entry : fields_per_message) {
    EXPECT_EQ(pool_.FindMessageTypeByName(entry.first)->field_count(), entry.second) << entry.first;
  }
}

std::string bytes(std::initializer_list<int> values) {
  std::string out;
  // Each value becomes one byte, so 0xFF is stored as byte 255.
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

TEST(SchemaParsingTest, FeatureSymbolsParsePackedAndUnpackedAlikeAndNegativesTakeTenBytes) {
  machines::Token_Feature unpacked;
  // The first input holds the symbols as three separate entries, the second as one packed block;
  // both parse to 5, 7, 5.
  ASSERT_TRUE(unpacked.ParseFromString(bytes({0x08, 0x05, 0x08, 0x07, 0x08, 0x05})));
  machines::Token_Feature packed;
  ASSERT_TRUE(packed.ParseFromString(bytes({0x0A, 0x03, 0x05, 0x07, 0x05})));
  ASSERT_EQ(packed.symbols_size(), 3);
  EXPECT_EQ(std::vector<int>(packed.symbols().begin(), packed.symbols().end()),
            std::vector<int>({5, 7, 5}));
  EXPECT_EQ(packed.SerializeAsString(), unpacked.SerializeAsString());  // written unpacked

  machines::Token_Feature wildcard;
  wildcard.add_symbols(-1);
  // Protobuf writes a negative int32 sign-extended to 64 bits, so -1 takes a ten-byte varint.
  EXPECT_EQ(wildcard.SerializeAsString(),
            bytes({0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}));
}

TEST(SchemaParsingTest, RequiredFieldsAnywhereInTheTreeDecideWhetherParsingSucceeds) {
  struct Case {
    const char* name;
    std::function<void(machines::Rules_set_description*)> fill;
    bool parses;
  };
  // Sets all three required Signature fields; the cases below add to it.
  auto signature = [](machines::Rules_set_description* r) {
    r->mutable_signature()->set_n_attributes(7);
    r->mutable_signature()->set_id_attribute_index(0);
    r->mutable_signature()->set_any_symbol(-1);
  };
  const std::vector<Case> cases = {
      {"empty", [](machines::Rules_set_description*) {}, false},
      {"signature only", signature, true},
      {"signature without any_symbol",
       [](machines::Rules_set_description* r) {
         r->mutable_signature()->set_n_attributes(7);
         r->mutable_signature()->set_id_attribute_index(0);
       },
       false},
      {"transition without destination",
       [&](machines::Rules_set_description* r) {
         signature(r);
         r->add_automatons()->add_states()->add_transitions()->set_symbol(4);
       },
       false},
      {"token without type",
       [&](machines::Rules_set_description* r) {
         signature(r);
         r->add_automatons()->add_states()->add_exit_tokens()->add_features()->add_symbols(1);
       },
       false},
      {"complete transition",
       [&](machines::Rules_set_description* r) {
         signature(r);
         machines::Automaton_Transition* t = r->add_automatons()->add_states()->add_transitions();
         t->set_symbol(4);
         t->set_destination_state(1);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    machines::Rules_set_description source;
    c.fill(&source);
    // SerializePartialAsString writes messages whose required fields are missing; ParseFromString
    // then fails if any required field anywhere in the tree is unset.
    const std::string wire = source.SerializePartialAsString();
    machines::Rules_set_description parsed;
    EXPECT_EQ(parsed.ParseFromString(wire), c.parses);
  }
}

TEST(SchemaParsingTest, UnknownFieldThreeOfAnExtractorIsKeptAndRepeatedEntriesStaySeparate) {
  // for_token 12, type "t", field 3 = 5 (unused number), a mapper.
  const std::string extractor = bytes({0x08, 0x0C, 0x12, 0x01, 't', 0x18, 0x05, 0x22, 0x00});
  machines::SemanticExtractor parsed;
  ASSERT_TRUE(parsed.ParseFromString(extractor));
  EXPECT_EQ(parsed.for_token(), 12);
  EXPECT_EQ(parsed.mappers_size(), 1);
  // The re-serialized size equals the input's 9 bytes, so field 3 is kept as an unknown field
  // rather than dropped.
  EXPECT_EQ(parsed.SerializeAsString().size(), extractor.size());

  machines::Rules_set_description rules;
  rules.mutable_signature()->set_n_attributes(1);
  rules.mutable_signature()->set_id_attribute_index(0);
  rules.mutable_signature()->set_any_symbol(-1);
  *rules.add_extractors() = parsed;
  *rules.add_extractors() = parsed;
  machines::Rules_set_description reparsed;
  ASSERT_TRUE(reparsed.ParseFromString(rules.SerializeAsString()));
  // Two identical extractors stay two entries: a repeated field does not merge equal elements.
  EXPECT_EQ(reparsed.extractors_size(), 2);
}

TEST(SchemaParsingTest, SecondSingularMessageFieldIsMergedIntoTheFirst) {
  machines::Rules_set_description first;
  first.mutable_signature()->set_n_attributes(3);
  first.mutable_signature()->set_id_attribute_index(0);
  machines::Rules_set_description second;
  second.mutable_signature()->set_any_symbol(-1);
  machines::Rules_set_description merged;
  // Each half alone lacks a required Signature field. Because signature appears twice, the parser
  // merges the second into the first, giving all three fields: 3, 0 and -1.
  ASSERT_TRUE(merged.ParseFromString(first.SerializePartialAsString() +
                                     second.SerializePartialAsString()));
  EXPECT_EQ(merged.signature().n_attributes(), 3);
  EXPECT_EQ(merged.signature().any_symbol(), -1);
}

}  // namespace

// Order of the virtual operations of the engine's polymorphic classes. Hosts and plug-ins call
// these classes through their vtables, so the slot of each operation is part of the interface.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AutomatonsCascade/AutomatonRunner.h"
#include "AutomatonsCascade/TokenSource.h"
#include "NLPPipeline/NLPModule.h"
#include "Token/TokenPrinter.h"

namespace {

using qzu::vrmal::oxa::AutomatonRunner;
using qzu::vrmal::oxa::NLPModule;
using qzu::vrmal::oxa::Pawn;
using qzu::vrmal::oxa::Token;
using qzu::vrmal::oxa::TokenDoc_ptr;
using qzu::vrmal::oxa::TokenFactory;
using qzu::vrmal::oxa::TokenPrinter;
using qzu::vrmal::oxa::TokenSource;

// The vtable slot of a virtual member function, -1 for a non-virtual one. Under the Itanium C++
// ABI (this platform's) a pointer to a virtual member holds 1 plus the slot's byte offset.
template <class F>
long vtable_slot(F member) {
  struct Representation {
    std::uintptr_t ptr;
    std::ptrdiff_t adjustment;
  };
  static_assert(sizeof(F) == sizeof(Representation), "Itanium C++ ABI member pointer");
  Representation representation;
  std::memcpy(&representation, &member, sizeof representation);
  if ((representation.ptr & 1u) == 0) return -1;
  return static_cast<long>((representation.ptr - 1) / sizeof(void*));
}

TEST(VirtualLayoutTest, OperationsSitInTheirSlots) {
  struct Row {
    const char* operation;
    long slot;
    long expected;
  };
  typedef void (TokenPrinter::*PrintInto)(Token* const&, std::stringstream*) const;
  typedef void (AutomatonRunner::*SymbolStep)(int, const Pawn*, unsigned, std::vector<Pawn*>*) const;
  const std::vector<Row> rows = {
      {"TokenPrinter::token_to_str", vtable_slot(static_cast<PrintInto>(&TokenPrinter::token_to_str)), 0},
      {"TokenPrinter::token_to_str_multiline", vtable_slot(&TokenPrinter::token_to_str_multiline), 1},
      {"TokenPrinter::prv_token_to_id_str", vtable_slot(&TokenPrinter::prv_token_to_id_str), 2},
      {"TokenPrinter::prv_token_id_to_id_str", vtable_slot(&TokenPrinter::prv_token_id_to_id_str), 3},
      // After the complete and the deleting destructor.
      {"NLPModule::run", vtable_slot(&NLPModule::run), 2},
      {"TokenSource::add_token", vtable_slot(&TokenSource::add_token), 2},
      // Before the destructors.
      {"AutomatonRunner::consume", vtable_slot(static_cast<SymbolStep>(&AutomatonRunner::consume)), 0},
  };
  for (const Row& row : rows) EXPECT_EQ(row.slot, row.expected) << row.operation;
}

}  // namespace

// Seeds of personal_rows_fuzz: records of senders and the phrase pairs the rule files teach.
#include <string>

#include "fuzz_support.h"

namespace {

// Joins a record's fields with byte 0x01, the field separator personal_rows_fuzz reads, while
// records are joined with 0x02 below.
std::string record(const std::string& sender, const std::string& personal,
                   const std::string& normal) {
  return sender + '\x01' + personal + '\x01' + normal;
}

}  // namespace

int main(int argc, char** argv) {
  nerova_fuzz::SeedFolder seeds(argc, argv);
  // Repeats one of bob's pairs, gives one normal text two personal forms and adds a second sender.
  seeds.add("learn", record("bob", "/gonna/", "going to") + '\x02' +
                         record("bob", "/gonna/", "going to") + '\x02' +
                         record("bob", "/finna/", "going to") + '\x02' +
                         record("eve", "wanna/", "want to"));
  seeds.add("quotes", record("O'Brien", "it''s", "it is") + '\x02' +
                          record("x' OR '1'='1", "'; DROP TABLE prc; --", "a"));
  // Personal phrases made only of marker characters or a tilde, and a tab inside a normal text.
  seeds.add("markers", record("bob", "//", "n") + '\x02' + record("bob", "~", "x\ty") + '\x02' +
                           record("bob", "/a~", "b"));
  return 0;
}

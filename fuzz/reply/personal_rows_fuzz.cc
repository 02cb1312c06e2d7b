// Rows of the personal database built from arbitrary senders and phrases, learnt, weakened,
// purged and read back, then turned into the applier's trie and used to rewrite.
//
// Input: records separated by byte 0x02, each "sender 0x01 personal 0x01 normal".
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Lumivex/Annotation.h"
#include "Lumivex/PersonalCorpusApplier.h"
#include "Lumivex/PersonalCorpusDbMgr.h"
#include "LumivexLog.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Lumivex::setLogLevel(Lumivex::LogError);
  static const Lumivex::PersonalCorpusApplier applier("/nonexistent", "1.0", ":memory:");
  Lumivex::PersonalCorpusDbMgr db(":memory:");
  if (!db.isUsable()) std::abort();
  const Lumivex::Annotation annotation("message");

  nerova_fuzz::InputReader reader(data, size);
  std::vector<std::string> senders;
  std::vector<std::string> normals;
  for (int records = 0; reader.remaining() > 0 && records < 32; ++records) {
    const std::string bytes = reader.until(0x02);
    nerova_fuzz::InputReader fields(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    const std::string sender = fields.until(0x01);
    const std::string personal = fields.until(0x01);
    const std::string normal = fields.until(0x01);
    db.insertRow(sender, "PRC", annotation, personal, normal);
    db.degradeRows(sender, "PRC", annotation, personal, normal);
    senders.push_back(sender);
    normals.push_back(normal);
  }
  db.deleteRows("PRC");

  for (const std::string& sender : senders) {
    std::vector<std::string> rows;
    db.selectRows(sender, "PRC", annotation, rows);
    if (rows.size() > 5) std::abort();
    for (const std::string& row : rows) {
      // Every line is "key TAB value" with a value left.
      const size_t tab = row.find('\t');
      if (tab == std::string::npos || tab == 0 || tab + 1 >= row.size()) std::abort();
    }
    const std::shared_ptr<Lumivex::DoubleArrayTrie> trie = applier.makeTrie(rows);
    for (const std::string& normal : normals) {
      Lumivex::PersonalCorpusApplier::Pairs pairs;
      applier.applyRules(normal, trie, pairs);
    }
  }
  return 0;
}

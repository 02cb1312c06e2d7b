#include "DoubleArrayTrie.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "BinaryIO.h"
#include "StringUtil.h"
#include "TrieBoundary.h"

namespace Lumivex {

using Utilities::StringUtil;

bool pairCompare(const std::pair<std::string, DoubleArrayTrie::Entries>& a,
                 const std::pair<std::string, DoubleArrayTrie::Entries>& b) {
  const size_t common = std::min(a.first.size(), b.first.size());
  const int order = std::memcmp(a.first.data(), b.first.data(), common);
  if (order != 0) return order < 0;
  return a.first.size() < b.first.size();
}

DoubleArrayTrie::DoubleArrayTrie() = default;

DoubleArrayTrie::~DoubleArrayTrie() = default;

void DoubleArrayTrie::insert(const std::string& key, const std::string& value) {
  if (key.empty()) return;
  staging[normalizeKey(key)][key] = value;
}

namespace {

// Why the trie file could not carry an entry, or null when it can: a TAB or
// LF would end a key, and an LF a value, inside its value-table line; a zero
// byte would end the value table's string record, and so would a byte 0xFF,
// which the record's scrambling (arithmetic modulo 255) turns into a zero
// byte. (A zero byte in a key is refused by the double array.)
const char* unsavableEntry(const std::string& key, const std::string& value) {
  if (key.find_first_of("\t\n\xFF") != std::string::npos) {
    return "DoubleArrayTrie: failed to insert key: TAB, LF or byte 0xFF in a key";
  }
  if (value.find_first_of(std::string("\n\xFF\0", 3)) != std::string::npos) {
    return "DoubleArrayTrie: failed to insert key: LF, zero byte or byte 0xFF in a value";
  }
  return nullptr;
}

}  // namespace

void DoubleArrayTrie::build() {
  // Every trie that builds can be saved and loaded back.
  for (const auto& normalized : staging) {
    for (const auto& entry : normalized.second) {
      if (const char* reason = unsavableEntry(entry.first, entry.second)) {
        values.clear();
        table.clear();
        array = std::make_shared<DoubleArray>();
        throw Darts::Details::Exception(reason);
      }
    }
  }

  std::vector<std::pair<std::string, Entries> > sorted(staging.begin(), staging.end());
  std::sort(sorted.begin(), sorted.end(), pairCompare);

  std::vector<const char*> keys;
  std::vector<size_t> lengths;
  keys.reserve(sorted.size());
  lengths.reserve(sorted.size());
  // The value of normalized key i is i: its index into the table.
  values.clear();
  table.clear();
  for (size_t i = 0; i < sorted.size(); ++i) {
    keys.push_back(sorted[i].first.data());
    lengths.push_back(sorted[i].first.size());
    values.push_back(static_cast<int>(i));
    table.push_back(sorted[i].second);
  }

  array = std::make_shared<DoubleArray>();
  array->build(keys.size(), keys.data(), lengths.data(), values.empty() ? nullptr : values.data());
  staging.clear();
}

bool DoubleArrayTrie::search(const std::string& text, int pos, Results& results,
                             int& matchLength, bool skipSpaces, bool skipStartCheck) const {
  // A trie without a usable array (never built or loaded, or a failed build)
  // matches nothing.
  if (!array || array->size() == 0 || pos < 0 || static_cast<size_t>(pos) >= text.size()) {
    return !results.empty();
  }
  const char* s = text.c_str() + pos;  // ends at the text's terminating zero byte
  const size_t units = array->size();

  size_t node = 0;
  size_t i = 0;
  bool first = true;
  bool found = false;
  size_t best = 0;
  size_t bestLength = 0;  // text bytes covered: the normalized key plus skipped blanks
  while (s[i] != '\0') {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const size_t next = node ^ array->unit(node).offset() ^ c;
    if (next < units && array->unit(next).label() == c) {
      node = next;
      ++i;
      first = false;
      if (array->unit(node).has_leaf()) {
        found = true;
        best = node;
        bestLength = i;
      }
      continue;
    }
    if (c == ' ' && skipSpaces && !first && s[i + 1] != '\0') {
      ++i;
      continue;
    }
    break;
  }
  if (!found) return !results.empty();

  const size_t valueId = best ^ array->unit(best).offset();
  if (valueId >= units) return !results.empty();
  const int value = array->unit(valueId).value();
  if (value < 0 || static_cast<size_t>(value) >= table.size()) return !results.empty();

  // Every inserted key of the entry shares the matched normalized key, so the
  // match covers the same bytes for all of them.
  const int length = static_cast<int>(bestLength);
  for (const auto& entry : table[static_cast<size_t>(value)]) {
    if (passesBoundaries(entry.first, text, pos, length, skipStartCheck)) {
      results.push_back(entry);
      matchLength = length;
    }
  }
  return !results.empty();
}

void DoubleArrayTrie::save(std::ofstream& out) const {
  std::string text;
  for (const Entries& entries : table) {
    for (const auto& entry : entries) text += entry.first + "\t" + entry.second + "\n";
  }
  BinaryIO::write(out, text);

  const size_t units = array ? array->size() : 0;
  BinaryIO::write(out, static_cast<int>(units * 4));
  std::vector<char> bytes(units * 4);
  for (size_t i = 0; i < units; ++i) {
    const unsigned word = array->array()[i];
    bytes[i * 4] = static_cast<char>(word & 0xFF);
    bytes[i * 4 + 1] = static_cast<char>((word >> 8) & 0xFF);
    bytes[i * 4 + 2] = static_cast<char>((word >> 16) & 0xFF);
    bytes[i * 4 + 3] = static_cast<char>((word >> 24) & 0xFF);
  }
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void DoubleArrayTrie::save(const std::string& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out.is_open()) return;
  save(out);
}

void DoubleArrayTrie::load(std::ifstream& in) {
  std::string text;
  BinaryIO::read(in, text);
  if (in.fail()) return;

  std::vector<std::string> lines;
  StringUtil::split(text, '\n', lines);
  std::vector<Entries> groups;
  std::string previous;
  for (const std::string& line : lines) {
    // The key ends at the first TAB; the value is the rest of the line, empty
    // or holding TABs as it was saved.
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) {
      throw std::out_of_range("DoubleArrayTrie::load: value-table line without TAB");
    }
    const std::string key = line.substr(0, tab);
    const std::string value = line.substr(tab + 1);
    const std::string normalized = normalizeKey(key);
    if (groups.empty() || (!previous.empty() && normalized != previous)) groups.emplace_back();
    previous = normalized;
    groups.back()[key] = value;
  }

  // The new table replaces the old one (appending would leave the array's
  // values pointing at the old entries). The array is replaced before it is
  // read, so a double array that cannot be read leaves a trie that finds
  // nothing.
  table.swap(groups);
  values.clear();
  array = std::make_shared<DoubleArray>();
  array->open(in);
}

void DoubleArrayTrie::load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return;
  load(in);
}

void DoubleArrayTrie::buildDic(const std::string& source, const std::string& target) {
  std::vector<std::string> lines;
  if (!StringUtil::load(source, lines, false)) return;
  DoubleArrayTrie trie;
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    std::vector<std::string> fields;
    StringUtil::split(line, '\t', fields);
    trie.insert(fields.at(1), fields.at(0));
  }
  trie.build();
  trie.save(target);
}

}  // namespace Lumivex

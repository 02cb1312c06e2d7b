/*
 * Reads a corpus file into three maps from corpus key to a list of reply texts, one map per
 * honorific kind, and hands a list out by key and kind. The constructor loads the file's lines and
 * passes each to addLine; getCorpus then picks the map for the requested kind.
 */
#include "Lumivex/ReplyCorpusRepository.h"

#include "StringUtil.h"

namespace Lumivex {

using Utilities::StringUtil;

namespace {

const std::string kEncryptedSuffix = ".enc";

}  // namespace

bool isEncrypted(const std::string& path) {
  // The path must be strictly longer than the suffix, so "a.enc" (5 > 4 characters) counts while
  // ".enc" alone does not.
  return path.size() > kEncryptedSuffix.size() &&
         path.compare(path.size() - kEncryptedSuffix.size(), kEncryptedSuffix.size(),
                      kEncryptedSuffix) == 0;
}

ReplyCorpusRepository::ReplyCorpusRepository(const std::string& path) {
  std::vector<std::string> lines;
  if (!StringUtil::load(path, lines, isEncrypted(path))) return;
  for (const auto& line : lines) addLine(line);
}

void ReplyCorpusRepository::addLine(const std::string& line) {
  std::vector<std::string> fields;
  StringUtil::split(line, '\t', fields);
  if (fields.size() < 2) return;
  const std::string& key = fields[0];

  std::vector<std::string> texts;
  StringUtil::split(fields[1], '/', texts);
  // emplace leaves an existing entry untouched, so the first line that stores a key wins.
  default_.emplace(key, texts);

  // Field 2 goes to normal_ and field 3 to high_; any field past index 3 is ignored.
  Corpus* const levels[] = {&normal_, &high_};
  for (size_t field = 2; field < 4 && field < fields.size(); ++field) {
    if (fields[field].empty()) continue;
    texts.clear();
    StringUtil::split(fields[field], '/', texts);
    if (!texts.empty()) levels[field - 2]->emplace(key, texts);
  }
}

bool ReplyCorpusRepository::getCorpus(const std::string& key, std::vector<std::string>& out,
                                      int kind) const {
  // Any kind other than 0 or 1 reads high_.
  const Corpus& corpus = kind == KIND_DEFAULT ? default_ : kind == KIND_NORMAL ? normal_ : high_;
  auto found = corpus.find(key);
  if (found == corpus.end()) return false;
  for (const auto& text : found->second) {
    // One "%" text rejects the whole list and leaves `out` as it was.
    if (text.find('%') != std::string::npos) return false;
  }
  out = found->second;
  return true;
}

}  // namespace Lumivex

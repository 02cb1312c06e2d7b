#ifndef LUMIVEX_AUTOREPLY_REPLY_CORPUS_REPOSITORY_H
#define LUMIVEX_AUTOREPLY_REPLY_CORPUS_REPOSITORY_H

#include <map>
#include <string>
#include <vector>

namespace Lumivex {

// True when `path` is longer than ".enc" and ends with it (case-sensitive): such files are scrambled.
bool isEncrypted(const std::string& path);

// Honorific levels ("kinds") that index the per-level corpus and scenario lists.
enum HonorificKind : int { KIND_DEFAULT = 0, KIND_NORMAL = 1, KIND_HIGH = 2 };

// Reply texts by corpus key, per honorific kind, read from a corpus file. One line per key:
//   key TAB kind-0 texts [TAB kind-1 texts [TAB kind-2 texts]]
// where each texts field is a "/"-separated list. The kind-0 list is stored even when empty; kind 1
// and 2 only when their field is present and not empty. For a key on several lines the first line
// that stores a kind wins. A list with a "%" in any text is kept but never handed out.
class ReplyCorpusRepository {
 public:
  typedef std::map<std::string, std::vector<std::string>> Corpus;

  ReplyCorpusRepository() = default;
  // Loads `path` (scrambled when isEncrypted); a missing or unreadable file leaves it empty.
  explicit ReplyCorpusRepository(const std::string& path);
  virtual ~ReplyCorpusRepository() = default;

  // Replaces `out` with the list of `key` for `kind` (0 default, 1 NORMAL, anything else HIGH) and
  // returns true; false, with `out` unchanged, when the key is absent or a text holds "%".
  bool getCorpus(const std::string& key, std::vector<std::string>& out, int kind) const;

  // Adds the lists of one corpus line (see the class comment).
  void addLine(const std::string& line);

 private:
  Corpus high_;
  Corpus normal_;
  Corpus default_;
};

}  // namespace Lumivex

#endif  // LUMIVEX_AUTOREPLY_REPLY_CORPUS_REPOSITORY_H

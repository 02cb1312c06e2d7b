// Word-boundary rules shared by the dictionary tries.
//
// Keys may carry boundary marks: the key's first byte governs the start of a
// match and its last byte the end. "/" needs the neighbouring character to be
// a separator, "~" needs it not to be one; any other byte sets no condition.
// Keys are stored under their normalized form: every "/" and then every "~"
// removed.
//
// Separators: the empty text (start or end of the text), blank, TAB, LF, "?",
// "~", "!", ",", "." and the Hangul letters ㅋ ㅎ ㅠ ㅜ ㅡ ㄷ ㄱ ㅇ ㄴ ㅈ ㅂ ㅗ ㅛ.
#ifndef LUMIVEX_UTILITIES_TRIE_BOUNDARY_H
#define LUMIVEX_UTILITIES_TRIE_BOUNDARY_H

#include <set>
#include <string>

namespace Lumivex {

// The process-wide separator set (22 distinct strings).
const std::set<std::string>& separatorSet();

// True when `character` (the bytes of one character, or "") is a separator.
bool isSeparator(const std::string& character);

// `key` without boundary marks.
std::string normalizeKey(const std::string& key);

// Whether the mark `mark` is satisfied by the neighbouring `character`.
bool passesBoundary(char mark, const std::string& character);

// Applies the start and end checks of `key` to a match of `length` bytes at
// byte `pos` of `text`. The character before is "" at position 0, else the
// character holding byte pos - 1; the character after is "" when the match
// ends at the text's last byte or the one before it, else the character at
// pos + length. The start check is skipped with `skipStartCheck`.
bool passesBoundaries(const std::string& key, const std::string& text, int pos, int length,
                      bool skipStartCheck);

}  // namespace Lumivex

#endif  // LUMIVEX_UTILITIES_TRIE_BOUNDARY_H

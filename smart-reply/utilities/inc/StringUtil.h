// Text toolbox of the smart-reply code base.
//
// StringUtil has two faces:
//  - static helpers that trim, split, tokenize, replace, test and hash byte
//    strings, step through UTF-8 characters, cut words into syllables, convert
//    numbers and load text resources line by line;
//  - a small text builder bound to one std::string (its own, or the caller's),
//    with append() overloads that format numbers with a width and a precision
//    and a stream-style operator<<.
//
// All texts are byte strings; where characters matter they are UTF-8. Every
// function is reentrant; the only state is the three word lists behind
// isConsonant(), isVowel() and isNegation(), built once on first use.
#ifndef LUMIVEX_UTILITIES_STRING_UTIL_H
#define LUMIVEX_UTILITIES_STRING_UTIL_H

#include <map>
#include <string>
#include <vector>

namespace Lumivex {
namespace Utilities {

// Names of text encodings (nothing in the engine reads them).
namespace Charset {
extern const std::string UTF8;    // "UTF-8"
extern const std::string KOREAN;  // "CP949"
}  // namespace Charset

class StringUtil {
 public:
  // A builder over its own, initially empty, text.
  StringUtil();
  // A builder over the caller's text, which must outlive the builder and every
  // StringUtil returned by its append() calls.
  explicit StringUtil(std::string& text);
  StringUtil(const StringUtil& other);
  StringUtil& operator=(const StringUtil& other);

  // ---- Builder (every operation works on the bound text) ----

  std::string get() const;  // a copy of the bound text
  operator std::string&();
  operator const std::string&() const;
  operator char const*() const;

  // Format one value onto the end of the bound text; see the static forms.
  // The result is a builder bound to the same text, so calls can be chained.
  // Note: to append a std::string through the builder, pass it as a const
  // reference (or use operator<<); a non-const std::string as first argument
  // selects the static form below instead.
  StringUtil append(int value, int width);
  StringUtil append(short value, int width);
  StringUtil append(unsigned int value, int width);
  StringUtil append(long long value, int width);
  StringUtil append(double value, int width, int precision);
  StringUtil append(float value, int width, int precision);
  StringUtil append(char value, int width);
  StringUtil append(bool value, int width);
  StringUtil append(const void* value, int width);
  StringUtil append(const char* value, int width, int precision);
  StringUtil append(const std::string& value, int width, int precision);

  // Appends the whole text (instantiated for const char* and std::string).
  template <typename Text>
  StringUtil& operator<<(Text text) {
    const Text& value = text;  // const, so that the member append is chosen
    append(value, 0, 0);
    return *this;
  }

  std::string ltrim();
  std::string rtrim();
  std::string trim();
  int replace(const std::string& from, const std::string& to);
  void split(char separator, std::vector<std::string>& out);
  std::vector<std::string> tokenize();
  std::map<std::string, int> bagWords();
  void getCharactors(std::vector<std::string>& out);
  // load() with the bound text as the path.
  bool load(std::vector<std::string>& lines, bool encrypted);

  // ---- Character classes ----

  // True for space, tab, line feed and carriage return (not VT or FF).
  static bool isspace(char c);
  // True when `s` is exactly one of " ", "\t", "\r", "\n".
  static bool isspace(const std::string& s);
  // True when `s` occurs as a contiguous part of the symbol set
  // ~!@#$%^&*()_+|`-=\[];'./,{}:<>?  (so the empty text is a symbol too).
  static bool issymbol(const std::string& s);

  // ---- Trimming (the argument is never changed) ----

  static std::string ltrim(std::string& s);
  static std::string rtrim(std::string& s);
  static std::string trim(std::string& s);

  // Replaces every non-overlapping occurrence of `from`, scanning left to
  // right; replaced text is not scanned again. Returns the count; an empty
  // `from` changes nothing.
  static int replace(std::string& s, const std::string& from, const std::string& to);

  // ---- Formatting ----

  // "%" [width when not 0] ["." precision when >= 0] conversion.
  static std::string makeFormat(int width, int precision, const char* conversion);

  // Each prints the value with snprintf and appends it to `s`; returns a
  // builder bound to `s`. A negative width left-aligns. The printed text is
  // bounded (format length + 100 + a per-type allowance) and taken up to its
  // first zero byte, so the char 0 adds nothing.
  static StringUtil append(std::string& s, int value, int width);
  static StringUtil append(std::string& s, short value, int width);
  static StringUtil append(std::string& s, unsigned int value, int width);
  static StringUtil append(std::string& s, long long value, int width);
  // precision < 0 leaves printf's default (six decimals).
  static StringUtil append(std::string& s, double value, int width, int precision);
  static StringUtil append(std::string& s, float value, int width, int precision);
  static StringUtil append(std::string& s, char value, int width);
  // "true" or "false"; the width is ignored.
  static StringUtil append(std::string& s, bool value, int width);
  // The address as an unsigned decimal number, always 20 wide.
  static StringUtil append(std::string& s, const void* value, int width);
  // precision > 0 is the maximum number of bytes taken from `value`.
  static StringUtil append(std::string& s, const char* value, int width, int precision);
  // No formatting: appends `value`, or its first `precision` bytes when
  // 0 < precision < value.size(). The width is ignored.
  static StringUtil append(std::string& s, const std::string& value, int width, int precision);

  // ---- Hashing ----

  // MurmurHash3, x86 32-bit variant.
  static unsigned murmur3_32(const char* data, unsigned length, unsigned seed);
  static unsigned murmur3_32(const std::string& s, unsigned seed);

  // ---- UTF-8 stepping ----
  // A byte below 0x80 is a one-byte character; 110xxxxx, 1110xxxx and
  // 11110xxx open two-, three- and four-byte characters; any other byte is
  // not a character start. A sequence cut off by the end of the text yields
  // the bytes that are there; nothing is read outside the text.

  // Number of character starts.
  static int getLength(const std::string& s);
  // Moves back from `pos` to a character start, copies that character into
  // `out` and returns its position. A `pos` beyond the text starts from its
  // last byte; an empty text gives "" and 0.
  static int getPreviousChar(const std::string& s, int pos, std::string& out);
  // Moves forward from `pos` to a character start, copies that character into
  // `out` and returns its position; at the end of the text `out` is "" and the
  // result is the text's length.
  static int getNextChar(const std::string& s, int pos, std::string& out);
  // True when the first byte of `s` opens a 2-, 3- or 4-byte character.
  static bool isMultibyteChar(const std::string& s);
  // Reads the word that ends before `pos` (symbols dropped, leading blanks
  // trimmed) into `token` and moves `pos` to where the walk ended. False when
  // `pos` is 0 or not greater than `limit`.
  static bool getPreviousToken(const std::string& text, int& pos, std::string& token, int limit);
  // Cuts `s` into its characters (out is cleared first); stray bytes are skipped.
  static void getCharactors(const std::string& s, std::vector<std::string>& out);

  // ---- Miscellaneous ----

  // Encoding conversion is not available on this platform: logs an error and
  // returns false, changing nothing.
  static bool convert(std::string& text, const std::string& from, const std::string& to);
  static std::string toLower(const std::string& s);  // ASCII letters only
  static bool startWith(const std::string& text, const std::string& prefix);
  static bool contains(const std::string& s, const std::string& part);
  // Reads a leading number ("3.5kg" gives 3.5). An empty text logs
  // "str is empty" and gives 0.0; a text without a number logs
  // "runtime error" and throws std::runtime_error carrying the text.
  static double StringToDouble(const std::string& s);

  // Cuts `text` at every `separator` and appends the fields to `out` (not
  // cleared). Empty fields between separators and a leading empty field are
  // kept; a trailing separator adds no final empty field; "" adds nothing.
  static void split(const std::string& text, char separator, std::vector<std::string>& out);
  // Words separated by runs of white space.
  static std::vector<std::string> tokenize(const std::string& text);
  // Each word of tokenize() with its number of occurrences.
  static std::map<std::string, int> bagWords(const std::string& text);
  // Removes a leading UTF-8 byte order mark (EF BB BF), if any.
  static void removeUtf8Bom(std::string& s);

  // Word-list tests, decided on MurmurHash3 (seed 0) of the whole text.
  static bool isConsonant(const std::string& s);  // b c d ... z, either case; not y
  static bool isVowel(const std::string& s);      // a e i o u y, either case
  static bool isNegation(const std::string& s);   // not Not NOT no No NO

  // Cuts a word into syllables (out is cleared first): a vowel closes the
  // syllable before it and takes the consonant held before it; a consonant
  // still held at the end is dropped ("cat" gives "ca", "hello" gives "hel",
  // "lo"); other characters stand alone; a blank closes a syllable. False for
  // an empty text.
  static bool splitSyllable(const std::string& s, std::vector<std::string>& out);

  // Loads a text resource, one entry per line, appending to `lines`.
  // `encrypted` files are unscrambled with the default Encryptor first. A byte
  // order mark is removed from the first line and trailing blanks from every
  // line. Completely empty lines are kept from plain files and dropped from
  // scrambled ones. Logs "Loading resource : <path>" at debug level; a file
  // that cannot be opened logs "Load failed : <path>" and gives false with
  // `lines` unchanged.
  static bool load(const std::string& path, std::vector<std::string>& lines, bool encrypted);

 private:
  std::string* target;
  std::string own;
};

}  // namespace Utilities
}  // namespace Lumivex

#endif  // LUMIVEX_UTILITIES_STRING_UTIL_H

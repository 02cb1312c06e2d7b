/*
 * Exercises `Var`, the value type of the semantic layer, which is empty or holds an integer, a
 * string, a dictionary or a sequence. The JSON text form sorts keys by byte, quotes integers and
 * writes strings without escaping. Putting and appending store shared pointers, paths create or
 * replace levels on the way, and any store that would make a value reach itself is refused.
 * Lookups on missing keys yield fresh empty values, and integer conversion saturates at the 32-bit
 * limits. The tests also cover string transforms at every depth and `copy_not_empty`.
 */
#include "SemanticExtraction/Var.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <sstream>

#include "Token/InvariantCheck.h"

namespace se = qzu::vrmal::oxa::SemanticExtraction;
using se::Var;
using se::Var_ptr;

namespace {

// Runs `fn` and returns the `what()` text of an `Exception`; other exception types propagate, and
// a call that does not throw yields the "<no exception>" sentinel.
template <typename Exception, typename Fn>
std::string message_of(Fn fn) {
  try {
    fn();
  } catch (const Exception& e) {
    return e.what();
  }
  return "<no exception>";
}

std::string upper(const std::string& s) {
  std::string out = s;
  // The lambda takes `unsigned char` because passing a negative `char` to `std::toupper` is
  // undefined behaviour.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::toupper(c); });
  return out;
}

}  // namespace

TEST(VarTextForm, KindsAndOrdering) {
  struct Case {
    const char* name;
    Var_ptr value;
    const char* json;
  };
  // Empty values and empty dictionaries print alike as "{}". Keys sort by byte: "B" and "Z" come
  // before "a", a prefix comes before its extensions, and the UTF-8 bytes above 127 come last.
  // With a repeated key, the later pair wins.
  const Case cases[] = {
      {"empty", Var::make_empty(), "{}"},
      {"integer", Var::mk(5), "\"5\""},
      {"negative", Var::mk(-12), "\"-12\""},
      {"string raw", Var::mk(std::string("a\"b\\c\n")), "\"a\"b\\c\n\""},
      {"empty dict", Var::mkd(), "{}"},
      {"empty seq", Var::mks(), "[]"},
      {"documented example",
       Var::mk({{"b", Var::mk(5)},
                {"a", Var::mk({Var::mk(std::string("x")), Var::make_empty()})},
                {"A", Var::mkd()}}),
       "{\"A\":{},\"a\":[\"x\",{}],\"b\":\"5\"}"},
      {"byte order",
       Var::mk({{"abc", Var::mk(1)}, {"a", Var::mk(2)}, {"Z", Var::mk(3)}, {"B", Var::mk(4)},
                {"ab", Var::mk(5)}, {"\xc3\xa9", Var::mk(6)}}),
       "{\"B\":\"4\",\"Z\":\"3\",\"a\":\"2\",\"ab\":\"5\",\"abc\":\"1\",\"\xc3\xa9\":\"6\"}"},
      {"later pair wins", Var::mk({{"k", Var::mk(1)}, {"k", Var::mk(2)}}), "{\"k\":\"2\"}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.json, c.value->jsonize()) << c.name;
    std::ostringstream out;
    // Streaming the shared pointer gives the JSON text, not the pointer value.
    out << c.value;
    EXPECT_EQ(c.json, out.str()) << c.name;
  }
}

TEST(VarTextForm, ReferenceStreamsAddress) {
  Var_ptr v = Var::mk(5);
  std::ostringstream addr, expected;
  // Streaming the `Var` itself, not its pointer, writes its address.
  addr << *v;
  expected << static_cast<const void*>(v.get());
  EXPECT_EQ(expected.str(), addr.str());
}

TEST(VarPut, DictionaryAndErrors) {
  Var_ptr d = Var::mkd();
  Var_ptr first = Var::mk(1), second = Var::mk(2);
  // `put` returns the value it stored, and a second put under the same key replaces the first.
  EXPECT_EQ(first, d->put("k", first));
  EXPECT_EQ(second, d->put("k", second));
  EXPECT_EQ(1u, d->size());
  EXPECT_EQ(second, d->get("k"));

  struct Case {
    const char* name;
    Var_ptr target;
    const char* message;
  };
  const Case cases[] = {
      {"empty", Var::make_empty(), "can't add to empty value"},
      {"int", Var::mk(3), "can't add key value pair to not a dict"},
      {"string", Var::mk(std::string("s")), "can't add key value pair to not a dict"},
      {"seq", Var::mks(), "can't add key value pair to not a dict"},
  };
  // Both error types derive from `se::VarException`, so one catch reads every message; the two
  // lines below pin the exact type for each case.
  for (const auto& c : cases) {
    EXPECT_EQ(c.message, message_of<se::VarException>([&] { c.target->put("k", Var::mk(1)); }))
        << c.name;
  }
  EXPECT_THROW(Var::make_empty()->put("k", Var::mk(1)), se::OperationOnEmptyVarException);
  EXPECT_THROW(Var::mk(3)->put("k", Var::mk(1)), se::VarTypeException);
}

TEST(VarPut, AppendSharesValues) {
  Var_ptr inner = Var::mks();
  Var_ptr a = Var::mks(), b = Var::mks();
  // Both sequences hold the same `inner` object, so appending to it afterwards shows through each
  // of them.
  a->append(inner);
  b->append(inner);
  inner->append(Var::mk(7));
  EXPECT_EQ("[[\"7\"]]", a->jsonize());
  EXPECT_EQ("[[\"7\"]]", b->jsonize());

  EXPECT_EQ("can't add to empty value",
            message_of<se::OperationOnEmptyVarException>([] { Var::make_empty()->append(Var::mk(1)); }));
  EXPECT_EQ("can't append to not a seq",
            message_of<se::VarTypeException>([] { Var::mkd()->append(Var::mk(1)); }));
}

// No operation makes a value hold itself: putting or appending a value into itself, or into a
// value below it, is refused and changes nothing; a value shared by two places is no cycle.
TEST(VarPut, ValueNeverHoldsItself) {
  Var_ptr seq = Var::mk({Var::mk(1)});
  Var_ptr dict = Var::mk({{"inner", Var::mk({{"leaf", Var::mk(2)}})}});
  Var_ptr inner = dict->get("inner");
  // `holder` reaches `seq` through a sequence and then a dictionary, so appending it to `seq`
  // closes a loop two levels down.
  Var_ptr holder = Var::mk({Var::mk({{"s", seq}})});  // seq two levels down
  struct Case {
    const char* name;
    std::function<void()> store;
  };
  const Case cases[] = {
      {"append to itself", [&] { seq->append(seq); }},
      {"append a sequence holding it", [&] { seq->append(holder); }},
      {"put into itself", [&] { dict->put("self", dict); }},
      {"put into a value below it", [&] { inner->put("up", dict); }},
      {"put by path", [&] { dict->put({"inner", "up"}, dict); }},
  };
  const std::string before = seq->jsonize() + dict->jsonize();
  for (const auto& c : cases) {
    EXPECT_EQ("can't put a value inside itself", message_of<se::CyclicVarException>(c.store)) << c.name;
  }
  // Each refused store must leave both values exactly as they were.
  EXPECT_EQ(before, seq->jsonize() + dict->jsonize());
  // A use count of 1 shows that no refused store left a reference to `dict` behind.
  EXPECT_EQ(1, dict.use_count()) << "no entry holds the dictionary";

  // The same value in many places, and a value whose parts are shared, are allowed.
  Var_ptr shared = Var::mk({Var::mk(3)});
  Var_ptr twice = Var::mk({shared, shared});
  // The same object appearing several times forms no loop, so these stores succeed.
  Var_ptr pair = Var::mk({twice, twice});
  pair->append(Var::mk({{"again", twice}}));
  EXPECT_EQ("[[[\"3\"],[\"3\"]],[[\"3\"],[\"3\"]],{\"again\":[[\"3\"],[\"3\"]]}]", pair->jsonize());
  // `contains` follows every path downward by pointer; `pair` reaches `shared` while `shared`
  // reaches nothing above it.
  EXPECT_TRUE(pair->contains(shared.get()));
  EXPECT_FALSE(shared->contains(pair.get()));
}

TEST(VarPut, Path) {
  // a holds an integer: replaced by a new dictionary holding only b.
  Var_ptr d = Var::mk({{"a", Var::mk(5)}});
  d->put({"a", "b"}, Var::mk(1));
  EXPECT_EQ("{\"a\":{\"b\":\"1\"}}", d->jsonize());

  // a holds a dictionary: kept, and extended.
  Var_ptr e = Var::mk({{"a", Var::mk({{"c", Var::mk(2)}})}});
  e->put(std::vector<std::string>{"a", "b"}, Var::mk(1));
  EXPECT_EQ("{\"a\":{\"b\":\"1\",\"c\":\"2\"}}", e->jsonize());

  // Deep path through nothing makes every level.
  Var_ptr f = Var::mkd();
  Var_ptr leaf = Var::mk(9);
  EXPECT_EQ(leaf, f->put({"x", "y", "z"}, leaf));
  EXPECT_EQ(leaf, f->get({"x", "y", "z"}));

  // An empty value stored on the way is replaced too.
  Var_ptr g = Var::mk({{"a", Var::make_empty()}});
  g->put({"a", "b"}, Var::mk(1));
  EXPECT_EQ("{\"a\":{\"b\":\"1\"}}", g->jsonize());

  // An empty root with a single key is refused like any put on an empty value. A longer path gives
  // `boost::bad_get` instead, and so does a path on an integer root.
  EXPECT_EQ("can't add to empty value",
            message_of<se::OperationOnEmptyVarException>([] { Var::make_empty()->put({"a"}, Var::mk(1)); }));
  EXPECT_EQ("boost::bad_get: failed value get using boost::get",
            message_of<boost::bad_get>([] { Var::make_empty()->put({"a", "b"}, Var::mk(1)); }));
  EXPECT_THROW(Var::mk(1)->put({"a", "b"}, Var::mk(1)), boost::bad_get);

  // A path needs a key: an empty one is refused and stores nothing.
  Var_ptr h = Var::mkd();
  // Both overloads refuse a path with no key before storing anything.
  EXPECT_THROW(h->put(std::vector<std::string>{}, Var::mk(1)), se::VarTypeException);
  EXPECT_THROW(h->put(std::initializer_list<std::string>{}, Var::mk(1)), se::VarTypeException);
  EXPECT_EQ(0u, h->size());
}

TEST(VarGet, LookupsTable) {
  Var_ptr empty = Var::make_empty();
  // An empty value answers every lookup with itself.
  EXPECT_EQ(empty, empty->get("any"));
  EXPECT_EQ(empty, empty->get(3u));
  EXPECT_EQ(empty, empty->get({"a", "b"}));

  Var_ptr d = Var::mk({{"x", Var::mk(1)}});
  Var_ptr missing = d->get("nope");
  EXPECT_TRUE(missing->isEmpty);
  // A missing key yields a new empty value on each call and does not insert the key, as the
  // unchanged size shows.
  EXPECT_NE(missing, d->get("nope"));  // a new empty value each time
  EXPECT_EQ(1u, d->size());
  // An empty path returns the dictionary itself.
  EXPECT_EQ(d, d->get(std::vector<std::string>{}));
  EXPECT_TRUE(Var::mkd()->get({"a", "b", "c"})->isEmpty);

  Var_ptr s = Var::mk({Var::mk(1), Var::mk(2)});
  EXPECT_EQ(2, s->get(1u)->as_int());
  // Index 2 is past the end of a two-element sequence and yields an empty value rather than an
  // error.
  EXPECT_TRUE(s->get(2u)->isEmpty);

  struct Error {
    const char* name;
    std::function<void()> call;
    const char* message;
  };
  const Error errors[] = {
      {"path through integer", [] { Var::mk({{"a", Var::mk(7)}})->get({"a", "b", "c"}); },
       "[\"7\"] is not a dict"},
      {"key on string", [] { Var::mk(std::string("abc"))->get("k"); }, "[\"abc\"] is not a dict"},
      {"key on seq", [] { Var::mks()->get("k"); }, "[[]] is not a dict"},
      {"index on string", [] { Var::mk(std::string("abc"))->get(0u); }, "[\"abc\"]  is not a seq"},
      {"index on dict", [] { Var::mkd()->get(0u); }, "[{}]  is not a seq"},
  };
  for (const auto& e : errors) {
    EXPECT_EQ(e.message, message_of<se::VarTypeException>(e.call)) << e.name;
  }
}

TEST(VarConversion, AsIntTable) {
  struct Case {
    std::string text;
    int32_t expected;
  };
  // Leading zeros are accepted. Values beyond the 32-bit range clamp to its limits, so
  // "2147483648" gives 2147483647, and a lone "-" gives 0.
  const Case accepted[] = {
      {"42", 42}, {"-17", -17}, {"007", 7}, {"-", 0}, {"99999999999", 2147483647},
      {"2147483647", 2147483647}, {"2147483648", 2147483647}, {"-2147483648", -2147483648},
      {"-2147483649", -2147483648}, {"-99999999999999999999999", -2147483648}, {"0", 0},
  };
  for (const auto& c : accepted) {
    EXPECT_EQ(c.expected, Var::mk(c.text)->as_int()) << c.text;
  }
  // A leading '+', any whitespace, trailing characters, an empty text and misplaced '-' signs are
  // all refused with the text quoted in the message.
  const std::string refused[] = {"+5", " 5", "5 ", "5a", "", "--1", "1-", "x"};
  for (const auto& text : refused) {
    EXPECT_EQ("can't convert [" + text + "] to int",
              message_of<se::VarTypeException>([&] { Var::mk(text)->as_int(); }))
        << text;
  }
  // Dictionaries and sequences have no text to quote, so their message omits it.
  EXPECT_EQ("can't convert to int", message_of<se::VarTypeException>([] { Var::mkd()->as_int(); }));
  EXPECT_EQ("can't convert to int", message_of<se::VarTypeException>([] { Var::mks()->as_int(); }));
}

TEST(VarConversion, AsStringAndDefaults) {
  EXPECT_EQ("-2147483648", Var::mk(INT32_MIN)->as_string());
  EXPECT_EQ("0", Var::mk(0)->as_string());
  EXPECT_EQ("txt", Var::mk(std::string("txt"))->as_string());
  EXPECT_EQ("can't convert to string",
            message_of<se::VarTypeException>([] { Var::mkd()->as_string(); }));
  EXPECT_EQ("can't convert to string",
            message_of<se::VarTypeException>([] { Var::mks()->as_string(); }));
  // The default is returned only for an empty value; a present value converts as usual.
  EXPECT_EQ(11, Var::make_empty()->as_int(11));
  EXPECT_EQ(3, Var::mk(3)->as_int(11));
  EXPECT_EQ("dflt", Var::make_empty()->as_string(std::string("dflt")));
  EXPECT_EQ("3", Var::mk(3)->as_string(std::string("dflt")));
  // Against the precondition: the engine's check, not a crash.
  EXPECT_EQ("!isEmpty", message_of<qzu::vrmal::oxa::InvariantViolation>([] { Var::make_empty()->as_int(); }));
  EXPECT_EQ("!isEmpty",
            message_of<qzu::vrmal::oxa::InvariantViolation>([] { Var::make_empty()->as_string(); }));
}

TEST(VarShape, SizeAndContainers) {
  EXPECT_EQ(0u, Var::make_empty()->size());
  EXPECT_EQ(1u, Var::mk(1)->size());
  // Every scalar counts as size 1, even an empty string; containers count their entries.
  EXPECT_EQ(1u, Var::mk(std::string())->size());
  EXPECT_EQ(2u, Var::mk({{"a", Var::mk(1)}, {"b", Var::mk(1)}})->size());
  EXPECT_EQ(3u, Var::mk({Var::mk(1), Var::mk(1), Var::mk(1)})->size());

  EXPECT_FALSE(Var::make_empty()->as_map());
  EXPECT_FALSE(Var::make_empty()->as_seq());
  EXPECT_FALSE(Var::mks()->as_map());
  EXPECT_FALSE(Var::mkd()->as_seq());
  Var_ptr d = Var::mkd();
  // `as_map` gives the live map, so changes made through it show in the value.
  d->as_map()->emplace("live", Var::mk(1));
  EXPECT_EQ("{\"live\":\"1\"}", d->jsonize());
  // `which()` reports the active variant kind, here the dictionary.
  EXPECT_EQ(Var::kDict, d->value->which());
  EXPECT_TRUE(Var::mkd()->value != nullptr);
  EXPECT_FALSE(Var::mkd()->isEmpty);
}

TEST(VarTransform, StringsAtEveryDepth) {
  Var_ptr shared = Var::mk(std::string("s"));
  Var_ptr tree = Var::mk({{"key", Var::mk(std::string("abc"))},
                          {"n", Var::mk(4)},
                          {"seq", Var::mk({Var::mk(std::string("x")), Var::mk({{"deep", Var::mk(std::string("y"))}})})},
                          {"e", Var::make_empty()}});
  // Only string leaves change: the integer stays "4", the empty value stays "{}", and strings
  // inside sequences and nested dictionaries are upper-cased.
  tree->transform_string_values(upper);
  EXPECT_EQ("{\"e\":{},\"key\":\"ABC\",\"n\":\"4\",\"seq\":[\"X\",{\"deep\":\"Y\"}]}", tree->jsonize());

  // A value reachable twice is transformed twice.
  Var_ptr twice = Var::mk({shared, shared});
  // `shared` is reached twice through `twice`, so "!" is added twice.
  twice->transform_string_values([](const std::string& s) { return s + "!"; });
  EXPECT_EQ("s!!", shared->as_string());

  std::function<std::string(const std::string&)> none;
  // An empty function is never called when there are no strings, but the first string raises
  // `std::bad_function_call`.
  EXPECT_NO_THROW(Var::mk({{"n", Var::mk(1)}, {"s", Var::mks()}})->transform_string_values(none));
  EXPECT_THROW(Var::mk({Var::mk(std::string("t"))})->transform_string_values(none),
               std::bad_function_call);
}

TEST(VarCopyNotEmpty, CopiesAsText) {
  Var_ptr to = Var::mkd();
  // The value is copied as a string kind, so the integer 7 arrives as the string "7".
  se::copy_not_empty("k", Var::mk({{"k", Var::mk(7)}}), to);
  EXPECT_EQ("{\"k\":\"7\"}", to->jsonize());
  EXPECT_EQ(Var::kString, to->get("k")->value->which());

  Var_ptr untouched = Var::mk({{"k", Var::mk(1)}});
  // A missing key and an empty source both leave the target as it was.
  se::copy_not_empty("k", Var::mkd(), untouched);
  se::copy_not_empty("k", Var::make_empty(), untouched);
  EXPECT_EQ("{\"k\":\"1\"}", untouched->jsonize());

  // A nested dictionary cannot become text, and a source that is not a dictionary cannot be looked
  // up, so both throw `VarTypeException`.
  EXPECT_THROW(se::copy_not_empty("k", Var::mk({{"k", Var::mkd()}}), Var::mkd()), se::VarTypeException);
  EXPECT_THROW(se::copy_not_empty("k", Var::mk(1), Var::mkd()), se::VarTypeException);
}

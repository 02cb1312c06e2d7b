#!/usr/bin/env python3
"""Generates the character tables of the synthesis utility layer.

Reads the Unicode Character Database of Debian's unicode-data package and the
ISO 3166-1 list of Debian's iso-codes package, and writes two C sources:

  unicode_tables.c  lower-case pairs, character-type rows, type folding pairs and
                    the single-byte code page tables used by the UTF-8 lower-casing
  country_table.c   the country-name table (keys from country_keys.txt)

Usage: gen_tables.py OUTPUT_DIR [--ucd DIR] [--iso-codes DIR]
The output is deterministic, so a second run over the same data gives the same bytes.
"""

import argparse
import bisect
import json
import os
import sys
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))

# ---------------------------------------------------------------------------
# Unicode Character Database


def read_ranges(path):
    """The (first, last, value) rows of a UCD file of "range ; value" lines, where a range
    is one code point or "first..last"."""
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#")[0].strip()
            if not line:
                continue
            rng, value = line.split(";")
            a, _, b = rng.strip().partition("..")
            rows.append((int(a, 16), int(b or a, 16), value.strip()))
    return rows


class Ucd:
    def __init__(self, folder):
        self.category = {}
        self.decomposition = {}
        self.lower = {}
        self.upper = {}
        first = None
        with open(os.path.join(folder, "UnicodeData.txt"), encoding="utf-8") as f:
            for line in f:
                fields = line.rstrip("\n").split(";")
                cp = int(fields[0], 16)
                name = fields[1]
                if name.endswith(", First>"):
                    first = cp
                    continue
                if name.endswith(", Last>"):
                    for c in range(first, cp + 1):
                        self.category[c] = fields[2]
                    continue
                self.category[cp] = fields[2]
                if fields[5]:
                    self.decomposition[cp] = fields[5]
                if fields[13]:
                    self.lower[cp] = int(fields[13], 16)
                if fields[12]:
                    self.upper[cp] = int(fields[12], 16)
        self.blocks = sorted(read_ranges(os.path.join(folder, "Blocks.txt")))
        self.block_starts = [a for a, _, _ in self.blocks]
        self.script = {}
        for a, b, name in read_ranges(os.path.join(folder, "Scripts.txt")):
            for c in range(a, b + 1):
                self.script[c] = name

    def block_of(self, cp):
        i = bisect.bisect_right(self.block_starts, cp) - 1
        if i >= 0 and cp <= self.blocks[i][1]:
            return self.blocks[i][2]
        return None

    def compat_single(self, cp, tag):
        """The one-character decomposition of cp with the given tag, or None."""
        d = self.decomposition.get(cp)
        if not d or not d.startswith(tag + " "):
            return None
        parts = d[len(tag) + 1:].split()
        if len(parts) != 1:
            return None
        return int(parts[0], 16)

    def any_compat_single(self, cp):
        d = self.decomposition.get(cp)
        if not d:
            return None
        parts = d.split()
        if parts[0].startswith("<"):
            parts = parts[1:]
        if len(parts) != 1:
            return None
        return int(parts[0], 16)

    def canonical_first(self, cp):
        """First character of the full canonical decomposition of cp."""
        while True:
            d = self.decomposition.get(cp)
            if not d or d.startswith("<"):
                return cp
            cp = int(d.split()[0], 16)


# ---------------------------------------------------------------------------
# Lower-case mapping

LOWER_RANGES = [
    (0x0041, 0x005A), (0x00C0, 0x00DE), (0x0100, 0x024E), (0x0370, 0x03FF),
    (0x0400, 0x0526), (0x1E00, 0x1EFE), (0x2C60, 0x2C7F), (0xA640, 0xA696),
    (0xA722, 0xA792), (0xA7A0, 0xA7AA),
]
LOWER_UNCHANGED = {0x037F, 0x03D8, 0x03DA, 0x03DC, 0x03DE, 0x03E0, 0x03F4}
CAPITAL_THETA_SYMBOL_TARGET = 0x03D1
MATH_HOLE_H = (0x1D455, 0x0068)


def lower_rule1(ucd, cp):
    for a, b in LOWER_RANGES:
        if a <= cp <= b:
            if cp in LOWER_UNCHANGED:
                return cp
            return ucd.lower.get(cp, cp)
    return cp


def lower_pairs(ucd):
    pairs = {}
    for cp in range(0x10000):
        low = lower_rule1(ucd, cp)
        if low != cp:
            pairs[cp] = low
    for cp in list(range(0x3041, 0x3097)) + [0x309D, 0x309E]:
        pairs[cp] = cp + 0x60
    for cp in range(0xFF01, 0xFFEF):
        base = ucd.compat_single(cp, "<wide>")
        if base is None:
            base = ucd.compat_single(cp, "<narrow>")
        if base is None:
            continue
        low = lower_rule1(ucd, base)
        if low != cp:
            pairs[cp] = low
    for cp in range(0x1D400, 0x1D800):
        base = ucd.compat_single(cp, "<font>")
        if base is None:
            continue
        if base == 0x03F4:
            low = CAPITAL_THETA_SYMBOL_TARGET
        else:
            low = ucd.lower.get(base, base)
        pairs[cp] = low
    pairs[MATH_HOLE_H[0]] = MATH_HOLE_H[1]
    return sorted(pairs.items())


# ---------------------------------------------------------------------------
# Character types

TYPE_SPACE = 1
TYPE_DIGIT = 2
TYPE_HANGUL_SYLLABLE = 3
TYPE_LATIN_OTHER = 4
TYPE_CYRILLIC = 5
TYPE_CJK_COMPAT = 6
TYPE_HIRAGANA = 7
TYPE_KATAKANA = 8
TYPE_DEVANAGARI = 12
TYPE_GREEK_OTHER = 25
TYPE_ARABIC_LETTER = 484
TYPE_THAI = 485
TYPE_ASCII_LETTER = 521
TYPE_LATIN1_LETTER = 522
TYPE_LATIN_EXT_A = 523
TYPE_LATIN_EXT_B = 524
TYPE_LATIN_EXT_ADDITIONAL = 527
TYPE_CONTROL = 539
TYPE_C1_CONTROL = 540
TYPE_HANGUL_JAMO = 606
TYPE_HANGUL_COMPAT_JAMO_LETTER = 1385
TYPE_HANGUL_COMPAT_JAMO_OLD = 1386
TYPE_HANGUL_JAMO_EXT_A = 1407
TYPE_HANGUL_JAMO_EXT_B = 1415
TYPE_HALFWIDTH_JAMO = 1435
TYPE_GREEK_EXTENDED_FIRST = 1566
TYPE_GREEK_EXTENDED_LAST = 1798
TYPE_ASCII_PUNCT_FIRST = 237
CJK_TYPES = [
    (0x4E00, 0x9FFF, 529), (0x3400, 0x4DBF, 530), (0x20000, 0x2A6DF, 531),
    (0x2A700, 0x2EBEF, 532), (0x30000, 0x323AF, 533),
]
TYPE_TABLE_END = 0xE01EF

# Basic Greek letters: capital and small of the 24 letters take 26 + 2k and 27 + 2k.
GREEK_BASIC_CAPITALS = [c for c in range(0x0391, 0x03AA) if c != 0x03A2]
GREEK_FINAL_SIGMA = 0x03C2
GREEK_ACCENTED_FIRST = 75


def fixed_types(ucd):
    """Type numbers that the library's callers rely on."""
    t = {}
    for c in range(0x20):
        t[c] = TYPE_CONTROL
    t[0x7F] = TYPE_CONTROL
    for c in range(0x80, 0xA0):
        t[c] = TYPE_C1_CONTROL
    for c in (0x20, 0xA0, 0x3000):
        t[c] = TYPE_SPACE
    for c in range(0x30, 0x3A):
        t[c] = TYPE_DIGIT
    for c in range(0xAC00, 0xD7A4):
        t[c] = TYPE_HANGUL_SYLLABLE
    punct = [c for c in range(0x21, 0x7F) if not chr(c).isalnum()]
    for i, c in enumerate(punct):
        t[c] = TYPE_ASCII_PUNCT_FIRST + i
    for c in list(range(0x41, 0x5B)) + list(range(0x61, 0x7B)):
        t[c] = TYPE_ASCII_LETTER
    for c in range(0xC0, 0x100):
        if c not in (0xD7, 0xF7):
            t[c] = TYPE_LATIN1_LETTER
    for c in range(0x100, 0x180):
        t[c] = TYPE_LATIN_EXT_A
    for c in range(0x180, 0x250):
        t[c] = TYPE_LATIN_EXT_B
    for c in range(0x1E00, 0x1F00):
        t[c] = TYPE_LATIN_EXT_ADDITIONAL
    for c in range(0x400, 0x500):
        if c != 0x4B0:
            t[c] = TYPE_CYRILLIC
    # Greek and Coptic: one type per letter between 25 and 99.
    for k, cap in enumerate(GREEK_BASIC_CAPITALS):
        t[cap] = 26 + 2 * k
        t[cap + 0x20] = 27 + 2 * k
    t[GREEK_FINAL_SIGMA] = 26 + 2 * len(GREEK_BASIC_CAPITALS)
    nxt = GREEK_ACCENTED_FIRST
    for c in range(0x370, 0x400):
        if c in t or not ucd.category.get(c, "").startswith("L"):
            continue
        d = ucd.decomposition.get(c)
        if d and not d.startswith("<"):
            t[c] = nxt
            nxt += 1
        else:
            t[c] = TYPE_GREEK_OTHER
    assert nxt <= 100, nxt
    # Greek Extended: each character its own type.
    ge = [c for c in range(0x1F00, 0x2000) if c in ucd.category]
    assert len(ge) == TYPE_GREEK_EXTENDED_LAST - TYPE_GREEK_EXTENDED_FIRST + 1, len(ge)
    for i, c in enumerate(ge):
        t[c] = TYPE_GREEK_EXTENDED_FIRST + i
    for a, b, ty in CJK_TYPES:
        for c in range(a, b + 1):
            if c in ucd.category:
                t[c] = ty
    for a, b in ((0xF900, 0xFAFF), (0x2F800, 0x2FA1F)):
        for c in range(a, b + 1):
            if c in ucd.category:
                t[c] = TYPE_CJK_COMPAT
    for c in range(0x3040, 0x30A0):
        if c in ucd.category:
            t[c] = TYPE_HIRAGANA
    for c in list(range(0x30A0, 0x3100)) + list(range(0x31F0, 0x3200)) + list(range(0xFF66, 0xFFA0)):
        if c in ucd.category:
            t[c] = TYPE_KATAKANA
    for c in range(0x900, 0x980):
        if c in ucd.category:
            t[c] = TYPE_DEVANAGARI
    for c in range(0x600, 0x700):
        if ucd.category.get(c, "").startswith("L"):
            t[c] = TYPE_ARABIC_LETTER
    for c in range(0xE00, 0xE80):
        if c in ucd.category:
            t[c] = TYPE_THAI
    # Jamo ranges are whole ranges, gaps included.
    for a, b, ty in ((0x1100, 0x11FF, TYPE_HANGUL_JAMO), (0x3164, 0x318E, TYPE_HANGUL_COMPAT_JAMO_OLD),
                     (0xA960, 0xA97C, TYPE_HANGUL_JAMO_EXT_A), (0xD7B0, 0xD7FB, TYPE_HANGUL_JAMO_EXT_B),
                     (0xFFA0, 0xFFDC, TYPE_HALFWIDTH_JAMO)):
        for c in range(a, b + 1):
            t[c] = ty
    for c in range(0x3131, 0x3164):
        t[c] = TYPE_HANGUL_COMPAT_JAMO_LETTER
    return t


def reserved_types():
    r = set(range(0, 100)) | set(range(237, 237 + 32)) | {484, 485, 539, 540, 606}
    r |= set(range(521, 534)) | {1385, 1386, 1407, 1415, 1435}
    r |= set(range(TYPE_GREEK_EXTENDED_FIRST, TYPE_GREEK_EXTENDED_LAST + 1))
    return r


def type_rows(ucd):
    """Rows {first, last, type} over U+0000 to TYPE_TABLE_END. Characters without a fixed
    type take one type per (block, general category), Latin letters outside the fixed
    Latin ranges sharing TYPE_LATIN_OTHER; unassigned, surrogate and private-use code
    points are left out. The number of rows and types thus follows the installed Unicode
    version."""
    t = fixed_types(ucd)
    reserved = reserved_types()
    groups = {}
    counter = [100]

    def new_type():
        while counter[0] in reserved:
            counter[0] += 1
        v = counter[0]
        counter[0] += 1
        return v

    for c in range(TYPE_TABLE_END + 1):
        if c in t:
            continue
        cat = ucd.category.get(c)
        if cat is None or cat in ("Cs", "Co"):
            continue
        if cat.startswith("L") and ucd.script.get(c) == "Latin":
            t[c] = TYPE_LATIN_OTHER
            continue
        key = (ucd.block_of(c), cat)
        if key not in groups:
            groups[key] = new_type()
        t[c] = groups[key]
    rows = []
    for c in sorted(t):
        if c > TYPE_TABLE_END:
            continue
        if rows and rows[-1][1] == c - 1 and rows[-1][2] == t[c]:
            rows[-1][1] = c
        else:
            rows.append([c, c, t[c]])
    return rows


def type_folds(ucd):
    folds = {}
    for c in range(0x1F00, 0x1FFD):
        if ucd.category.get(c, "").startswith("L"):
            base = ucd.canonical_first(c)
            folds[c] = ucd.upper.get(base, base)
    folds[0x1E9F] = 0x03B4
    letterlike = [0x2102] + list(range(0x210A, 0x210E)) + list(range(0x2110, 0x2114)) + [0x2115] + \
        list(range(0x2119, 0x211E)) + [0x2124, 0x2128, 0x212C, 0x212D] + list(range(0x212F, 0x2132)) + \
        [0x2133, 0x2134] + list(range(0x213C, 0x2140)) + list(range(0x2145, 0x214A))
    forms = list(range(0xFF01, 0xFF5F)) + list(range(0xFF66, 0xFFA0)) + list(range(0xFFE0, 0xFFE5)) + \
        [0xFFE6] + list(range(0xFFE9, 0xFFEF))
    for c in letterlike + forms:
        base = ucd.any_compat_single(c)
        if base is not None:
            folds[c] = base
    for c in range(0x1D400, 0x1D800):
        if c in (0x1D6A4, 0x1D6A5):
            continue
        base = ucd.compat_single(c, "<font>")
        if base is None:
            continue
        folds[c] = 0x03B4 if base == 0x2202 else base
    return sorted(folds.items())


# ---------------------------------------------------------------------------
# Single-byte code pages


def encode_byte(cp, codec):
    try:
        b = chr(cp).encode(codec)
    except UnicodeEncodeError:
        return 0
    return b[0] if len(b) == 1 else 0


def latin1_lower(ucd):
    out = []
    for cp in range(0xC0, 0x100):
        if cp in (0xD7, 0xF7):
            out.append(0)
        else:
            out.append(ucd.lower.get(cp, cp))
    return out


def greek_iso8859_7(ucd):
    out = []
    for cp in range(0x380, 0x400):
        if cp in (0x384, 0x385, 0x3F4):
            out.append(0)
            continue
        out.append(encode_byte(ucd.lower.get(cp, cp), "iso8859_7"))
    return out


def cyrillic_koi8u():
    return [encode_byte(cp, "koi8_u") for cp in range(0x400, 0x4C0)]


# ---------------------------------------------------------------------------
# Countries

# Keys that are not ISO 3166-1 codes or names, and English short names that the
# ISO list writes differently.
COUNTRY_ALIASES = {
    "dan": "DK", "gre": "GR", "prc": "CN", "britain": "GB", "korea": "KR", "hongkong": "HK",
    "gz": "GZ", "gzu": "GZ", "guangzhou": "GZ",
    "sp": "SP", "sil": "SP", "silesian": "SP",
    "zg": "ZG", "zwg": "ZG", "zawgyi": "ZG",
    "antigua & barbuda": "AG", "bosnia & herzegovina": "BA", "british virgin islands": "VG",
    "brunei": "BN", "cape verde": "CV", "caribbean netherlands": "BQ", "congo (drc)": "CD",
    "congo (republic)": "CG", "cote d??ivoire": "CI", "czech republic": "CZ",
    "falkland islands (islas malvinas)": "FK", "macau": "MO", "macedonia (fyrom)": "MK",
    "micronesia": "FM", "myanmar (burma)": "MM", "north korea": "KP", "palestine": "PS",
    "pitcairn islands": "PN", "russia": "RU", "sao tome & principe": "ST",
    "st. barthelemy": "BL", "st. helena": "SH", "st. kitts & nevis": "KN", "st. lucia": "LC",
    "st. martin": "MF", "st. pierre & miquelon": "PM", "st. vincent & grenadines": "VC",
    "svalbard & jan mayen": "SJ", "swaziland": "SZ", "syria": "SY", "tanzania": "TZ",
    "trinidad & tobago": "TT", "turkey": "TR", "turks & caicos islands": "TC",
    "u.s. outlying islands": "UM", "u.s. virgin islands": "VI", "vietnam": "VN",
    "wallis & futuna": "WF", "south korea": "KR", "sint maarten": "SX",
}


def fold_name(text):
    text = unicodedata.normalize("NFKD", text)
    return "".join(ch for ch in text if not unicodedata.combining(ch)).lower()


def country_rows(iso_folder):
    with open(os.path.join(iso_folder, "iso_3166-1.json"), encoding="utf-8") as f:
        countries = json.load(f)["3166-1"]
    lookup = {}
    for c in countries:
        a2 = c["alpha_2"]
        lookup[c["alpha_2"].lower()] = a2
        lookup[c["alpha_3"].lower()] = a2
        for field in ("name", "common_name", "official_name"):
            if field in c:
                lookup.setdefault(fold_name(c[field]), a2)
    with open(os.path.join(HERE, "country_keys.txt"), encoding="utf-8") as f:
        keys = [line.rstrip("\n") for line in f if line.strip()]
    rows = []
    missing = []
    for key in keys:
        value = COUNTRY_ALIASES.get(key) or lookup.get(key)
        if value is None:
            missing.append(key)
        rows.append((key, value))
    if missing:
        sys.exit("no country code for: " + ", ".join(missing))
    assert [k for k, _ in rows] == sorted(k for k, _ in rows), "country keys are not sorted"
    return rows


# ---------------------------------------------------------------------------
# Output

HEADER = """/* Generated by tools/unicode-tables/gen_tables.py from Debian's {source}.
 * Do not edit: change the generator and run it again. */
"""


def c_pairs(name, pairs):
    lines = ["const TvxCodePointPair %s[] = {" % name]
    for a, b in pairs:
        lines.append("    {0x%05X, 0x%05X}," % (a, b))
    lines.append("};")
    lines.append("const size_t %sCount = %d;" % (name, len(pairs)))
    return "\n".join(lines)


def c_bytes(name, values):
    lines = ["const unsigned char %s[%d] = {" % (name, len(values))]
    for i in range(0, len(values), 12):
        lines.append("    " + " ".join("0x%02X," % v for v in values[i:i + 12]))
    lines.append("};")
    return "\n".join(lines)


def write_unicode(out_dir, ucd):
    rows = type_rows(ucd)
    parts = [HEADER.format(source="unicode-data (UnicodeData.txt, Blocks.txt, Scripts.txt)"),
             '#include "unicode_tables.h"\n',
             "/* Simple lower-case mapping, sorted by code point. */",
             c_pairs("kTvxLowerCasePairs", lower_pairs(ucd)), "",
             "/* Character-type rows {first, last, type}, sorted by first code point. */",
             "const TvxCharTypeRow kTvxCharTypeRows[] = {"]
    for a, b, ty in rows:
        parts.append("    {0x%05X, 0x%05X, %d}," % (a, b, ty))
    parts += ["};", "const size_t kTvxCharTypeRowsCount = %d;" % len(rows), "",
              "/* Replacements made before a type look-up with folding, sorted by code point. */",
              c_pairs("kTvxTypeFoldPairs", type_folds(ucd)), "",
              "/* ISO-8859-1 code of the lower-case form of U+00C0 to U+00FF (0: none). */",
              c_bytes("kTvxLatin1Lower", latin1_lower(ucd)), "",
              "/* ISO-8859-7 code of the lower-case form of U+0380 to U+03FF (0: none). */",
              c_bytes("kTvxGreekIso8859_7", greek_iso8859_7(ucd)), "",
              "/* KOI8-U code of U+0400 to U+04BF (0: not in KOI8-U). */",
              c_bytes("kTvxCyrillicKoi8u", cyrillic_koi8u()), ""]
    with open(os.path.join(out_dir, "unicode_tables.c"), "w", encoding="utf-8") as f:
        f.write("\n".join(parts))


def write_countries(out_dir, iso_folder):
    rows = country_rows(iso_folder)
    parts = [HEADER.format(source="iso-codes (iso_3166-1.json) and country_keys.txt"),
             '#include "locale_tables.h"\n',
             "/* Country names and codes, sorted by key in byte order. */",
             "const TvxNameRow kTvxCountryNames[] = {"]
    for key, value in rows:
        parts.append('    {"%s", "%s"},' % (key, value))
    parts += ["};", "const size_t kTvxCountryNamesCount = %d;" % len(rows), ""]
    with open(os.path.join(out_dir, "country_table.c"), "w", encoding="utf-8") as f:
        f.write("\n".join(parts))


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("output_dir")
    p.add_argument("--ucd", default="/usr/share/unicode")
    p.add_argument("--iso-codes", default="/usr/share/iso-codes/json")
    args = p.parse_args()
    os.makedirs(args.output_dir, exist_ok=True)
    write_unicode(args.output_dir, Ucd(args.ucd))
    write_countries(args.output_dir, args.iso_codes)


if __name__ == "__main__":
    main()

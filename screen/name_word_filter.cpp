// The ranking-name word filter.
#include "screen/name_word_filter.h"

#include <cctype>
#include <cstring>

const char kDefaultRankName[4] = {'T', 'R', 'V', 0};

// Words a ranking name must not contain, lower case. A name holds at most
// three characters, so only the short entries can ever match; the long ones
// keep the list usable for a longer name.
const char* const kNameWordList[kNameWordCount] = {
    "fuck", "fuk", "fuc", "fck", "fcu", "fuq", "fux", "fuxx", "phuk", "phuck", "fukk", "fvk",
    "f*k", "f**k", "fucker", "fucking", "motherfuck", "mofo", "mf", "shit", "sht", "shi", "shyt", "sh1t",
    "5hit", "crap", "crp", "turd", "poo", "poop", "ass", "a55", "@ss", "azz", "arse", "arsehole",
    "asshole", "ashole", "assh", "bitch", "btch", "bch", "biatch", "b1tch", "bich", "cunt", "cnt", "kunt",
    "cun", "dick", "dik", "dck", "d1k", "dic", "dickhead", "cock", "cok", "cck", "c0ck", "kok",
    "prick", "prik", "pussy", "pusy", "pus", "puss", "tit", "tits", "tit5", "titty", "boob", "b00b",
    "boobs", "cum", "cumm", "jizz", "jiz", "sex", "s3x", "5ex", "$ex", "sexy", "secks", "porn",
    "p0rn", "prn", "piss", "pis", "p1ss", "wank", "wnk", "wanker", "twat", "twt", "bastard", "bstd",
    "slut", "slt", "sl0t", "whore", "hoe", "hor", "wh0re", "fag", "fgt", "faggot", "nig", "nigg",
    "nigga", "nigger", "ngr", "kkk", "nazi", "naz", "hitler", "heil", "rape", "rap3", "rapist", "anal",
    "anl", "anus", "butt", "btt", "suck", "suk", "sux", "sucks", "spic", "chink", "gook", "kike",
    "retard", "rtd", "penis", "pen1s", "pns", "vagina", "vag", "vgn", "scrotum", "nut", "nutz", "balls",
    "bls", "orgy", "69", "arsch", "xxx", "stfu", "wtf", "omfg", "dildo", "dld", "milf", "thot",
    "douche", "skank", "fap", "pube", "smeg", "knob", "minge", "bollock",};

namespace {
// Tests whether a list word occurs anywhere in the text. The comparison is case-sensitive and the
// list is lower case, so capitals match only once the caller has lowered them. It relies on every
// list entry being a non-null string.
int AnyWordIn(const char* text) {
  for (const char* word : kNameWordList)
    if (strstr(text, word) != nullptr) return 1;
  return 0;
}
}  // namespace

int NameWordFilter(const char* name) {
  char typed[5] = {0}, lower[5] = {0}, compact[5] = {0};
  // Exactly four bytes are copied, and the zeroed fifth byte ends the string even when the fourth
  // is not 0.
  memcpy(typed, name, 4);
  if (AnyWordIn(typed)) return 0;
  int at = 0;
  for (int i = 0; i < 4; ++i) {
    // tolower and isalnum are undefined for negative values other than EOF, so a char with its
    // high bit set has to go through unsigned char.
    unsigned char c = static_cast<unsigned char>(typed[i]);
    lower[i] = static_cast<char>(tolower(c));
    // The character is written first and kept only if at advances; otherwise the next one
    // overwrites it. "6-9" becomes "69", which is in the list, although "6-9" itself matches
    // nothing.
    compact[at] = lower[i];
    if (isalnum(c)) ++at;
  }
  compact[at] = 0;
  return !AnyWordIn(lower) && !AnyWordIn(compact);
}

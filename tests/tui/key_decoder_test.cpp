#include "tui/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tui/keyboard.h"

namespace {

// All keys in bytes that arrived together; the Alt delay runs out only when nothing is left.
// Without UTF-8 the bytes are read in the single-byte set given.
std::vector<int> DecodeAll(const std::string& bytes, bool utf8 = true, const char* charset = "ISO-8859-1") {
  KeyDecoder d;
  d.SetUtf8(utf8);
  if (!utf8) d.SetSingleByteCharset(charset);
  std::vector<int> keys;
  size_t i = 0;
  for (;;) {
    while (i < bytes.size() && !d.Full()) d.Push(static_cast<uint8_t>(bytes[i++]));
    int k = d.Next(false);
    if (k == KeyDecoder::kNeedMore && i == bytes.size()) k = d.Next(true);
    if (k == KeyDecoder::kEmpty) break;
    if (k == KeyDecoder::kNeedMore) {
      ADD_FAILURE() << "decoder stuck with a full look-ahead";
      break;
    }
    if (k > 0) keys.push_back(k);
  }
  return keys;
}

// One input with the complete list of keys it must give, in order, so a surplus key fails as well
// as a missing one. Codes from 0x100 up are keys without a character, such as 0x13B for F1.
struct Case {
  const char* what;
  std::string bytes;
  std::vector<int> keys;
};

// Byte strings as tmux (TERM=tmux-256color, screen) and xterm (xterm-256color) send them.
const std::vector<Case>& Cases() {
  // Some strings are written in two pieces, such as "\x1b" "a", because a hex escape takes in each
  // hex digit that follows it; in one piece the a would become part of the number. In sequences
  // like 1;5D the number after the semicolon is 1 plus Shift 1, Alt 2 and Ctrl 4. So 5 is Ctrl,
  // and 6 is Ctrl with Shift, which gives the same key as Ctrl alone.
  static const std::vector<Case> cases = {
      // Cursor block, normal and keypad-transmit (application) mode.
      {"Up", "\x1b[A", {kKeyUp}},
      {"Down", "\x1b[B", {kKeyDown}},
      {"Right", "\x1b[C", {kKeyRight}},
      {"Left", "\x1b[D", {kKeyLeft}},
      {"Up app", "\x1bOA", {kKeyUp}},
      {"Down app", "\x1bOB", {kKeyDown}},
      {"Right app", "\x1bOC", {kKeyRight}},
      {"Left app", "\x1bOD", {kKeyLeft}},
      {"Shift-Left is Left", "\x1b[1;2D", {kKeyLeft}},
      // Home/End in all their forms.
      {"Home tmux", "\x1b[1~", {kKeyHome}},
      {"End tmux", "\x1b[4~", {kKeyEnd}},
      {"Home xterm", "\x1bOH", {kKeyHome}},
      {"End xterm", "\x1bOF", {kKeyEnd}},
      {"Home xterm csi", "\x1b[H", {kKeyHome}},
      {"End xterm csi", "\x1b[F", {kKeyEnd}},
      {"Home rxvt", "\x1b[7~", {kKeyHome}},
      {"End rxvt", "\x1b[8~", {kKeyEnd}},
      {"PgUp", "\x1b[5~", {kKeyPgUp}},
      {"PgDn", "\x1b[6~", {kKeyPgDn}},
      {"Ins", "\x1b[2~", {kKeyIns}},
      {"Del", "\x1b[3~", {kKeyDel}},
      // Function keys.
      {"F1", "\x1bOP", {0x13B}},
      {"F2", "\x1bOQ", {0x13C}},
      {"F3", "\x1bOR", {0x13D}},
      {"F4", "\x1bOS", {0x13E}},
      {"F1 vt220", "\x1b[11~", {0x13B}},
      {"F1 linux", "\x1b[[A", {0x13B}},
      {"F5", "\x1b[15~", {0x13F}},
      {"F6", "\x1b[17~", {0x140}},
      {"F7", "\x1b[18~", {0x141}},
      {"F8", "\x1b[19~", {0x142}},
      {"F9", "\x1b[20~", {0x143}},
      {"F10", "\x1b[21~", {0x144}},
      {"Shift-F1", "\x1b[1;2P", {0x154}},
      {"Ctrl-F5", "\x1b[15;5~", {0x162}},
      {"Alt-F10", "\x1b[21;3~", {0x171}},
      // xterm modifier forms.
      {"Ctrl-Left", "\x1b[1;5D", {kKeyCtrlLeft}},
      {"Ctrl-Right", "\x1b[1;5C", {kKeyCtrlRight}},
      {"Ctrl-Home", "\x1b[1;5H", {kKeyCtrlHome}},
      {"Ctrl-End", "\x1b[1;5F", {kKeyCtrlEnd}},
      {"Ctrl-Home tilde", "\x1b[1;5~", {kKeyCtrlHome}},
      {"Ctrl-End tilde", "\x1b[4;5~", {kKeyCtrlEnd}},
      {"Ctrl-PgUp", "\x1b[5;5~", {0x184}},
      {"Ctrl-PgDn", "\x1b[6;5~", {0x176}},
      {"Ctrl-Shift-Left", "\x1b[1;6D", {kKeyCtrlLeft}},
      {"Alt-Up", "\x1b[1;3A", {0x198}},
      {"Ctrl-Left rxvt", "\x1bOd", {kKeyCtrlLeft}},
      {"Shift-Tab", "\x1b[Z", {0x10F}},
      // Keypad in application mode.
      {"Keypad Enter", "\x1bOM", {13}},
      {"Keypad 7", "\x1bOw", {'7'}},
      {"Keypad 5 centre", "\x1b[E", {0x14C}},
      // Alt + letters and digits through the ESC prefix: the whole Alt row of the key table.
      {"Alt-q", "\x1bq", {kKeyAltQ}},
      {"Alt-Q", "\x1bQ", {kKeyAltQ}},
      {"Alt-r", "\x1br", {kKeyAltR}},
      {"Alt-t", "\x1bt", {kKeyAltT}},
      {"Alt-i", "\x1bi", {kKeyAltI}},
      {"Alt-p", "\x1bp", {kKeyAltP}},
      {"Alt-a", "\x1b" "a", {kKeyAltA}},
      {"Alt-s", "\x1bs", {kKeyAltS}},
      {"Alt-d", "\x1b" "d", {kKeyAltD}},
      {"Alt-f", "\x1b" "f", {kKeyAltF}},
      {"Alt-l", "\x1bl", {kKeyAltL}},
      {"Alt-c", "\x1b" "c", {kKeyAltC}},
      {"Alt-n", "\x1bn", {kKeyAltN}},
      {"Alt-z", "\x1bz", {0x12C}},
      {"Alt-m", "\x1bm", {0x132}},
      {"Alt-1", "\x1b" "1", {kKeyAlt1}},
      {"Alt-5", "\x1b" "5", {0x17C}},
      {"Alt-9", "\x1b" "9", {kKeyAlt9}},
      {"Alt-0", "\x1b" "0", {0x181}},
      {"Alt-O alone", "\x1bO", {0x118}},
      // Plain keys.
      {"lone Esc", "\x1b", {kKeyEsc}},
      {"Esc Esc", "\x1b\x1b", {kKeyEsc, kKeyEsc}},
      {"Backspace", "\x7f", {kKeyBackspace}},
      {"Ctrl-Backspace after a 127 Backspace", "\x08", {kKeyCtrlBackspace}},
      {"Ctrl-Backspace extended", "\x1b[127;5u", {kKeyCtrlBackspace}},
      {"Backspace extended", "\x1b[127u", {kKeyBackspace}},
      {"Ctrl-Backspace modifyOtherKeys", "\x1b[27;5;127~", {kKeyCtrlBackspace}},
      {"Alt-q extended", "\x1b[113;3u", {kKeyAltQ}},
      {"Ctrl-a extended", "\x1b[97;5u", {1}},
      {"Enter", "\r", {kKeyEnter}},
      {"Enter as LF", "\n", {kKeyEnter}},
      {"Tab", "\t", {kKeyTab}},
      {"Ctrl-A", "\x01", {1}},
      // Raw mode sends no signals: Ctrl-C is key 3; Ctrl-Z comes as 26 (the keyboard stops the
      // program on it).
      {"Ctrl-C", "\x03", {3}},
      {"Ctrl-Z", "\x1a", {26}},
      {"Ctrl-C extended", "\x1b[99;5u", {3}},
      {"Ctrl-Z extended", "\x1b[122;5u", {26}},
      {"letters", "aZ ", {'a', 'Z', ' '}},
      // UTF-8 to code page 437.
      {"a umlaut", "\xc3\xa4", {0x84}},
      {"o umlaut and box", "\xc3\xb6\xe2\x94\x80", {0x94, 0xC4}},
      // A character without a byte is typed as its look-alike, "?" without one; never nothing.
      {"CJK without a look-alike", "\xe4\xb8\xad" "a", {'?', 'a'}},
      {"l with stroke", "\xc5\x82" "a", {'l', 'a'}},
      {"o double acute and Cyrillic", "\xc5\x91\xd0\xb4", {'o', 'd'}},
      {"euro sign spelled out", "\xe2\x82\xac" "5", {'E', 'U', 'R', '5'}},
      {"Cyrillic zhe as two letters", "\xd0\xb6\xd0\xb0", {'z', 'h', 'a'}},
      {"emoji", "\xf0\x9f\x98\x80", {'?'}},
      {"stray continuation dropped", "\xa4" "b", {'b'}},
      // Two keys in one read stay two keys.
      {"Up Down", "\x1b[A\x1b[B", {kKeyUp, kKeyDown}},
      {"Alt-q then Left", "\x1bq\x1b[D", {kKeyAltQ, kKeyLeft}},
      {"F1 then x", "\x1bOPx", {0x13B, 'x'}},
      {"Del then a umlaut", "\x1b[3~\xc3\xa4", {kKeyDel, 0x84}},
      // Unknown sequences come back byte by byte.
      {"unknown CSI", "\x1b[99z", {kKeyEsc, '[', '9', '9', 'z'}},
      {"unknown SS3", "\x1bO~", {kKeyEsc, 'O', '~'}},
      {"unfinished CSI", "\x1b[1;5", {kKeyEsc, '[', '1', ';', '5'}},
      {"ESC and punctuation", "\x1b,", {kKeyEsc, ','}},
      {"overlong CSI", "\x1b[" + std::string(20, '1') + "~",
       [] {
         // Twenty digits are too many for a sequence, so the 23 bytes come back as 23 keys: Esc,
         // the bracket, the digits and the tilde.
         std::vector<int> v = {kKeyEsc, '['};
         for (int i = 0; i < 20; ++i) v.push_back('1');
         v.push_back('~');
         return v;
       }()},
  };
  return cases;
}

}  // namespace

TEST(KeyDecoder, TableOfTerminalBytes) {
  for (const Case& c : Cases()) {
    // DecodeAll makes a new decoder for each row, so nothing left over from one reaches the next.
    // UTF-8 is on here by default.
    EXPECT_EQ(DecodeAll(c.bytes), c.keys) << c.what;
  }
}

// Full screen switches the keypad to transmit mode (smkx); every key is known in both modes,
// as xterm, st and rxvt send it (pairs: outside that mode, inside it).
TEST(KeyDecoder, BothKeypadModes) {
  const struct {
    const char* what;
    std::string normal, keypad;
    int key;
  } cases[] = {
      {"xterm Up", "\x1b[A", "\x1bOA", kKeyUp},
      {"xterm Left", "\x1b[D", "\x1bOD", kKeyLeft},
      {"xterm Home", "\x1b[H", "\x1bOH", kKeyHome},
      {"xterm End", "\x1b[F", "\x1bOF", kKeyEnd},
      {"xterm Ctrl-Home", "\x1b[1;5H", "\x1b[1;5H", kKeyCtrlHome},
      {"xterm Ctrl-End", "\x1b[1;5F", "\x1b[1;5F", kKeyCtrlEnd},
      {"xterm Ctrl-Left", "\x1b[1;5D", "\x1b[1;5D", kKeyCtrlLeft},
      {"xterm keypad 5", "\x1b[E", "\x1bOE", 0x14C},
      {"xterm keypad Enter", "\r", "\x1bOM", kKeyEnter},
      {"xterm keypad 7 with Num Lock", "7", "\x1bOw", '7'},
      {"xterm keypad 0 with Num Lock", "0", "\x1bOp", '0'},
      {"xterm keypad plus", "+", "\x1bOk", '+'},
      {"xterm keypad minus", "-", "\x1bOm", '-'},
      {"xterm keypad star", "*", "\x1bOj", '*'},
      {"xterm keypad slash", "/", "\x1bOo", '/'},
      {"xterm keypad point", ".", "\x1bOn", '.'},
      {"st Home", "\x1b[H", "\x1b[1~", kKeyHome},
      {"st End", "\x1b[4~", "\x1b[4~", kKeyEnd},
      {"st Ctrl-End", "\x1b[J", "\x1b[1;5F", kKeyCtrlEnd},
      {"st Shift-End", "\x1b[K", "\x1b[1;2F", kKeyEnd},
      {"st Shift-Home", "\x1b[2J", "\x1b[1;2H", kKeyHome},
      {"st Insert", "\x1b[4h", "\x1b[2~", kKeyIns},
      {"st Down", "\x1b[B", "\x1bOB", kKeyDown},
      {"rxvt Home", "\x1b[7~", "\x1b[7~", kKeyHome},
      {"rxvt Ctrl-Home", "\x1b[7^", "\x1b[7^", kKeyCtrlHome},
      {"rxvt Ctrl-End", "\x1b[8^", "\x1b[8^", kKeyCtrlEnd},
      {"rxvt Ctrl-Left", "\x1bOd", "\x1bOd", kKeyCtrlLeft},
      {"linux PgDn", "\x1b[6~", "\x1b[6~", kKeyPgDn},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeAll(c.normal), std::vector<int>{c.key}) << c.what << " (normal)";
    EXPECT_EQ(DecodeAll(c.keypad), std::vector<int>{c.key}) << c.what << " (keypad transmit)";
    // Two keys in one read stay two keys.
    EXPECT_EQ(DecodeAll(c.keypad + "x"), (std::vector<int>{c.key, 'x'})) << c.what;
  }
}

// xterm and mlterm by default send Alt as the eighth bit. Only where no byte from 128 on is a
// character (the C locale's ASCII) is 80h + a letter or digit Alt + that key; elsewhere such
// bytes are the letters they are.
TEST(KeyDecoder, EightBitMetaOnlyWhereSuchBytesAreNoCharacters) {
  const struct {
    const char* what;
    bool utf8;
    const char* charset;
    std::string bytes;
    std::vector<int> keys;
  } cases[] = {
      {"Alt-Q then n", false, "ANSI_X3.4-1968", "\xf1n", {kKeyAltQ, 'n'}},
      {"Alt-C Alt-L Alt-A", false, "ANSI_X3.4-1968", "\xe3\xec\xe1", {kKeyAltC, kKeyAltL, kKeyAltA}},
      {"Alt with Shift", false, "ANSI_X3.4-1968", "\xd1", {kKeyAltQ}},
      {"Alt-1 and Alt-9", false, "ANSI_X3.4-1968", "\xb1\xb9", {kKeyAlt1, kKeyAlt9}},
      {"not a letter: Latin-1", false, "ANSI_X3.4-1968", "\xa3\xbd", {0x9C, 0xAB}},
      {"whole UTF-8 still a character", false, "ANSI_X3.4-1968", "\xc3\xb1", {0xA4}},
      {"Latin-1: a letter", false, "ISO-8859-1", "\xf1n", {0xA4, 'n'}},
      {"UTF-8: a letter", true, "", "\xc3\xb1n", {0xA4, 'n'}},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeAll(c.bytes, c.utf8, c.charset), c.keys) << c.what;
}

// Between a bracketed paste's marks every byte is text: escapes are no keys, line ends and
// other control bytes go, and the end mark may arrive in pieces.
TEST(KeyDecoder, BracketedPasteIsText) {
  const int b = kKeyPasteBegin, e = kKeyPasteEnd;
  const Case cases[] = {
      {"text", "\x1b[200~ab\x1b[201~c", {b, 'a', 'b', e, 'c'}},
      {"line ends dropped, tab kept", "\x1b[200~a\r\nb\tc\x1b[201~", {b, 'a', 'b', 9, 'c', e}},
      {"an escape is no key", "\x1b[200~\x1b[A\x1bq\x1b[201~\x1b[A", {b, '[', 'A', 'q', e, kKeyUp}},
      {"controls dropped", "\x1b[200~\x03\x1a\x7f\x08z\x1b[201~", {b, 'z', e}},
      {"UTF-8 inside", "\x1b[200~\xc3\xa4\x1b[201~", {b, 0x84, e}},
      {"end mark without a begin", "\x1b[201~x", {e, 'x'}},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeAll(c.bytes), c.keys) << c.what;
  // The end mark split over two reads is still the end.
  KeyDecoder d;
  for (uint8_t x : std::string("\x1b[200~a\x1b[20")) d.Push(x);
  EXPECT_EQ(d.Next(false), b);
  EXPECT_EQ(d.Next(false), 'a');
  EXPECT_EQ(d.Next(false), KeyDecoder::kNeedMore);
  for (uint8_t x : std::string("1~\x1b[B")) d.Push(x);
  EXPECT_EQ(d.Next(false), e);
  EXPECT_EQ(d.Next(false), kKeyDown);
  // Under the C locale an 8-bit byte in a paste is no Alt key.
  KeyDecoder c;
  c.SetUtf8(false);
  c.SetSingleByteCharset("ANSI_X3.4-1968");
  for (uint8_t x : std::string("\x1b[200~\xf1\x1b[201~")) c.Push(x);
  EXPECT_EQ(c.Next(true), b);
  EXPECT_EQ(c.Next(true), 0xA4);
}

// Backspace and Ctrl-Backspace follow the terminal's erase character (termios VERASE).
TEST(KeyDecoder, BackspaceFollowsTheEraseCharacter) {
  // Only the plain ^H byte depends on the setting. DEL is Backspace under both, and the CSI u
  // forms carry the key and its modifier themselves.
  const struct {
    const char* what;
    std::string bytes;
    int erase_del, erase_ctrl_h;  // the key where VERASE is DEL (127), and where it is ^H
  } cases[] = {
      {"DEL", "\x7f", kKeyBackspace, kKeyBackspace},
      {"^H", "\x08", kKeyCtrlBackspace, kKeyBackspace},
      {"Ctrl-Backspace CSI u", "\x1b[127;5u", kKeyCtrlBackspace, kKeyCtrlBackspace},
      {"Ctrl-H CSI u", "\x1b[8;5u", kKeyCtrlBackspace, kKeyCtrlBackspace},
      {"Backspace CSI u", "\x1b[127u", kKeyBackspace, kKeyBackspace},
  };
  for (const auto& c : cases) {
    for (int erase : {0x7F, 0x08}) {
      KeyDecoder d;
      d.SetEraseChar(erase);
      for (char b : c.bytes) d.Push(static_cast<uint8_t>(b));
      EXPECT_EQ(d.Next(true), erase == 0x08 ? c.erase_ctrl_h : c.erase_del) << c.what << " erase " << erase;
      // One call must have used up the whole sequence; bytes left behind would come out later as
      // typed characters.
      EXPECT_EQ(d.Size(), 0) << c.what;
    }
  }
}

TEST(KeyDecoder, WaitsForTheRestOfASequence) {
  KeyDecoder d;
  for (uint8_t b : std::string("\x1b[1;5")) d.Push(b);
  // Asking too early must not consume anything: the five bytes stay, and D then completes them to
  // one key.
  EXPECT_EQ(d.Next(false), KeyDecoder::kNeedMore);
  d.Push('D');
  EXPECT_EQ(d.Next(false), kKeyCtrlLeft);
  EXPECT_EQ(d.Next(false), KeyDecoder::kEmpty);
}

TEST(KeyDecoder, LoneEscWaitsForTheDelay) {
  KeyDecoder d;
  d.Push(0x1B);
  // A single ESC may be the Esc key or the start of a sequence or of an Alt key, so nothing but
  // the delay can decide it.
  EXPECT_EQ(d.Next(false), KeyDecoder::kNeedMore);
  EXPECT_EQ(d.Next(true), kKeyEsc);
  EXPECT_EQ(d.Size(), 0);
}

TEST(KeyDecoder, EscThenLetterAfterTheDelayIsTwoKeys) {
  KeyDecoder d;
  d.Push(0x1B);
  EXPECT_EQ(d.Next(false), KeyDecoder::kNeedMore);
  EXPECT_EQ(d.Next(true), kKeyEsc);  // the delay ran out
  d.Push('q');
  // Had both bytes been there together, they would have been Alt-q, as in the table. Once Esc has
  // been handed out, the q stands alone.
  EXPECT_EQ(d.Next(false), 'q');
}

TEST(KeyDecoder, UnfinishedUtf8WaitsThenIsDropped) {
  KeyDecoder d;
  d.Push(0xC3);
  EXPECT_EQ(d.Next(false), KeyDecoder::kNeedMore);
  d.Push(0xA4);
  EXPECT_EQ(d.Next(false), 0x84);
  d.Push(0xE2);
  // E2 announces a character of three bytes and only two have come. When the delay ends, the
  // result is kDropped and not kEmpty: input was used up, but no key came of it.
  d.Push(0x94);
  EXPECT_EQ(d.Next(false), KeyDecoder::kNeedMore);
  EXPECT_EQ(d.Next(true), KeyDecoder::kDropped);
}

TEST(KeyDecoder, Latin1InputWithoutUtf8) {
  // E4 could start a three-byte UTF-8 character, but F6 cannot continue one, so both bytes are
  // read as Latin-1.
  EXPECT_EQ(DecodeAll("\xe4\xf6", false), (std::vector<int>{0x84, 0x94}));
  // A UTF-8 terminal reached without a locale (an ssh login) still sends whole UTF-8
  // characters; a byte that starts none is Latin-1.
  const Case cases[] = {
      {"a umlaut in UTF-8", "\xc3\xa4", {0x84}},
      {"box in UTF-8 then Latin-1 o umlaut", "\xe2\x94\x80\xf6", {0xC4, 0x94}},
      {"Latin-1 a umlaut alone, after the delay", "\xe4", {0x84}},
      {"Latin-1 A umlaut then a letter", "\xc4r", {0x8E, 'r'}},
      {"Latin-1 pound and y umlaut", "\xa3\xff", {0x9C, 0x98}},
      {"UTF-8 without a byte of its own", "\xe4\xb8\xad" "a", {'?', 'a'}},
      {"UTF-8 l with stroke", "\xc5\x82", {'l'}},
      {"Latin-1 A tilde, which code page 437 lacks", "\xc3" "b", {'A', 'b'}},
  };
  // With UTF-8 off the decoder still tries for a whole UTF-8 character first. C3 A4 is therefore
  // one key, while C3 before a b falls back to Latin-1 and is typed as its look-alike A.
  for (const Case& c : cases) EXPECT_EQ(DecodeAll(c.bytes, false), c.keys) << c.what;
}

TEST(KeyDecoder, SingleByteInputInTheLocalesSet) {
  const struct {
    const char* charset;
    std::string bytes;
    std::vector<int> keys;
  } cases[] = {
      {"ISO-8859-15", "\xa4" "5 \xe4", {'E', 'U', 'R', '5', ' ', 0x84}},  // the euro sign there
      {"KOI8-R", "\xd6\xc1\xd2", {'z', 'h', 'a', 'r'}},                 // Cyrillic, transliterated
      {"CP1252", "\x80\x81\x93x\x94", {'E', 'U', 'R', '"', 'x', '"'}},  // 0x81 is no character
      // ASCII: 80h + a letter or digit is Alt (8-bit meta), the rest is read as Latin-1.
      {"ANSI_X3.4-1968", "\xe4\xc3\xa3", {0x120, 0x12E, 0x9C}},
  };
  for (const auto& c : cases) {
    KeyDecoder d;
    d.SetUtf8(false);
    d.SetSingleByteCharset(c.charset);
    std::vector<int> keys;
    for (char b : c.bytes) {
      d.Push(static_cast<uint8_t>(b));
      for (int k; (k = d.Next(true)) != KeyDecoder::kEmpty;)
        if (k > 0) keys.push_back(k);
    }
    EXPECT_EQ(keys, c.keys) << c.charset;
  }
}

TEST(KeyDecoder, AltCodesOfTheLetterRows) {
  // The letters follow the rows of the keyboard and pair by index with the codes. Within a row the
  // codes rise by one, and they jump between rows: p is 0x119 and a is 0x11E. The loop stops at
  // the NUL of the letters, so a letter added here needs its code below.
  const char* letters = "qwertyuiopasdfghjklzxcvbnm";
  const int codes[] = {0x110, 0x111, 0x112, 0x113, 0x114, 0x115, 0x116, 0x117, 0x118,
                       0x119, 0x11E, 0x11F, 0x120, 0x121, 0x122, 0x123, 0x124, 0x125,
                       0x126, 0x12C, 0x12D, 0x12E, 0x12F, 0x130, 0x131, 0x132};
  for (int i = 0; letters[i]; ++i) {
    EXPECT_EQ(AltKeyCode(letters[i]), codes[i]) << letters[i];
    // The line above checks the function alone; this one sends ESC and the letter through the
    // decoder, which must reach the same code.
    EXPECT_EQ(DecodeAll(std::string("\x1b") + letters[i]), std::vector<int>{codes[i]}) << letters[i];
  }
  // 376 is 0x178, so Alt-1 to Alt-9 are 0x178 to 0x180. Alt-0 comes after Alt-9, as on the
  // keyboard, and has 0x181.
  for (int d = 1; d <= 9; ++d) EXPECT_EQ(AltKeyCode('0' + d), 376 + d - 1);
  EXPECT_EQ(AltKeyCode('0'), 0x181);
  // Zero means that the character has no Alt code. In the table, ESC before such a character, a
  // comma, gives two keys.
  EXPECT_EQ(AltKeyCode('!'), 0);
}

TEST(KeyDecoder, SequencesFromTerminfoComeFirst) {
  KeyDecoder d;
  EXPECT_EQ(KeyDecoder::KeyOfCapability("kLFT5"), kKeyCtrlLeft);
  EXPECT_EQ(KeyDecoder::KeyOfCapability("kf10"), 0x144);
  // A name that merely begins like a function key must not pass for one; zero stands for no key.
  EXPECT_EQ(KeyDecoder::KeyOfCapability("kfoo"), 0);
  EXPECT_TRUE(d.AddSequence("\x1b[M", 0x13B));   // a console whose F1 is CSI M
  EXPECT_TRUE(d.AddSequence("\x1b[G", 0x14C));   // the Linux console's keypad 5
  EXPECT_TRUE(d.AddSequence("\x1b[A", kKeyDown));  // wins over the table
  EXPECT_FALSE(d.AddSequence("\x7f", 8));        // not an escape sequence
  // This is the overlong sequence of the table: what the decoder would never match is refused when
  // it is added.
  EXPECT_FALSE(d.AddSequence("\x1b[" + std::string(20, '1') + "~", 1));
  // The last of the four sequences was not added and comes from the built-in table, so Down
  // appears twice, once from each source.
  for (uint8_t b : std::string("\x1b[M\x1b[G\x1b[A\x1b[B")) d.Push(b);
  EXPECT_EQ(d.Next(false), 0x13B);
  EXPECT_EQ(d.Next(false), 0x14C);
  EXPECT_EQ(d.Next(false), kKeyDown);
  EXPECT_EQ(d.Next(false), kKeyDown);
  // After clearing, the same bytes have their built-in meaning again: ESC [ A, which was Down
  // above, is Up.
  d.ClearSequences();
  for (uint8_t b : std::string("\x1b[A")) d.Push(b);
  EXPECT_EQ(d.Next(false), kKeyUp);
}

// The key strings that terminfo gives for these terminals must decode to the PC codes.
#include <fcntl.h>
#include <unistd.h>
#include <curses.h>
#include <term.h>

TEST(KeyDecoder, TerminfoKeysOfTmuxXtermAndScreen) {
  struct Key {
    const char* cap;
    int code;
  };
  const Key keys[] = {{"kcuu1", kKeyUp},   {"kcud1", kKeyDown},     {"kcub1", kKeyLeft},
                      {"kcuf1", kKeyRight}, {"khome", kKeyHome},     {"kend", kKeyEnd},
                      {"kpp", kKeyPgUp},    {"knp", kKeyPgDn},       {"kich1", kKeyIns},
                      {"kdch1", kKeyDel},   {"kf1", 0x13B},          {"kf2", 0x13C},
                      {"kf3", 0x13D},       {"kf4", 0x13E},          {"kf5", 0x13F},
                      {"kf6", 0x140},       {"kf7", 0x141},          {"kf8", 0x142},
                      {"kf9", 0x143},       {"kf10", 0x144},         {"kLFT5", kKeyCtrlLeft},
                      {"kRIT5", kKeyCtrlRight}, {"kHOM5", kKeyCtrlHome}, {"kEND5", kKeyCtrlEnd},
                      {"kcbt", 0x10F}};
  int fd = ::open("/dev/null", O_WRONLY);
  for (const char* term : {"tmux-256color", "xterm-256color", "screen", "st-256color", "rxvt-unicode-256color"}) {
    int err = 0;
    if (setupterm(const_cast<char*>(term), fd, &err) != OK) {
      ADD_FAILURE() << "no terminfo entry for " << term;
      continue;
    }
    int checked = 0;
    for (const Key& k : keys) {
      char* s = tigetstr(const_cast<char*>(k.cap));
      if (s == nullptr || s == reinterpret_cast<char*>(-1)) continue;
      EXPECT_EQ(DecodeAll(s), std::vector<int>{k.code}) << term << " " << k.cap;
      ++checked;
    }
    EXPECT_GE(checked, 20) << term;
    del_curterm(cur_term);
  }
  ::close(fd);
}

// Mouse reports in SGR form: presses and the wheel are keys with their event, releases and
// motion are none, and a report that is no report is dropped whole.
TEST(KeyDecoder, SgrMouseReports) {
  const struct {
    const char* what;
    std::string bytes;
    std::vector<int> keys;
    int button, wheel, x, y, modifiers;  // of the last report
  } cases[] = {
      {"left press", "\x1b[<0;10;5M", {kKeyMouse}, 0, 0, 10, 5, 0},
      {"press and release", "\x1b[<2;80;25M\x1b[<2;80;25m", {kKeyMouse}, 2, 0, 80, 25, 0},
      {"wheel up", "\x1b[<64;3;4M", {kKeyMouse}, -1, -1, 3, 4, 0},
      {"wheel down with Ctrl", "\x1b[<81;3;4M", {kKeyMouse}, -1, 1, 3, 4, 16},
      {"wide terminal", "\x1b[<0;300;120M", {kKeyMouse}, 0, 0, 300, 120, 0},
      {"motion", "\x1b[<32;1;1Mx", {'x'}, 0, 0, 0, 0, 0},
      {"two parameters", "\x1b[<0;1Mx", {'x'}, 0, 0, 0, 0, 0},
      {"column 0", "\x1b[<0;0;1Mx", {'x'}, 0, 0, 0, 0, 0},
      {"other final", "\x1b[<0;1;1Hx", {'x'}, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    KeyDecoder d;
    std::vector<int> keys;
    MouseEvent last;
    for (char b : c.bytes) d.Push(static_cast<uint8_t>(b));
    for (int k; (k = d.Next(true)) != KeyDecoder::kEmpty;) {
      if (k == kKeyMouse) last = d.TakeMouse();
      if (k > 0) keys.push_back(k);
    }
    EXPECT_EQ(keys, c.keys) << c.what;
    if (c.keys[0] != kKeyMouse) continue;
    EXPECT_EQ(last.button, c.button) << c.what;
    EXPECT_EQ(last.wheel, c.wheel) << c.what;
    EXPECT_EQ(last.x, c.x) << c.what;
    EXPECT_EQ(last.y, c.y) << c.what;
    EXPECT_EQ(last.modifiers, c.modifiers) << c.what;
    EXPECT_TRUE(last.press) << c.what;
  }
  // A report in two reads waits for its end.
  KeyDecoder d;
  for (uint8_t b : std::string("\x1b[<0;12")) d.Push(b);
  EXPECT_EQ(d.Next(false), KeyDecoder::kNeedMore);
  for (uint8_t b : std::string(";7M")) d.Push(b);
  EXPECT_EQ(d.Next(false), kKeyMouse);
  EXPECT_EQ(d.TakeMouse().y, 7);
}

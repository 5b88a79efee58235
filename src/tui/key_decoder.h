// Turns the bytes a terminal sends into PC key codes, table-driven. Bytes go in with Push;
// Next takes one key off the front through a get/unget reader of fixed look-ahead, so a
// sequence it does not know is given back byte by byte and two keys in one read stay two.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One mouse report (SGR form, mode 1006): a press of a button or a turn of the wheel.
struct MouseEvent {
  int button = -1;  // 0 left, 1 middle, 2 right; -1 for the wheel
  int wheel = 0;    // -1 up, +1 down
  int x = 0, y = 0; // the cell, 1-based
  bool press = false;  // a press (true) or a release (false)
  int modifiers = 0;   // 4 shift, 8 meta, 16 ctrl, as the report gives them
};
// Parses the parameters and final byte of ESC [ < b ; x ; y M (press) or m (release):
// params points just after the "<". False for anything else (motion reports included).
bool ParseSgrMouse(const uint8_t* params, int len, uint8_t final_byte, MouseEvent* event);

class KeyDecoder {
 public:
  static constexpr int kLookAhead = 16;  // bytes held at most
  static constexpr int kNeedMore = -1;   // the front is the start of a sequence: wait or expire
  static constexpr int kEmpty = -2;      // nothing buffered
  static constexpr int kDropped = 0;     // bytes were consumed without giving a key
  // A bracketed paste's marks; between them every byte is text (kKeyPasteBegin, kKeyPasteEnd).
  static constexpr int kPasteBegin = 0x2F0;
  static constexpr int kPasteEnd = 0x2F1;
  // A mouse report; the event is taken with TakeMouse (kKeyMouse).
  static constexpr int kMouse = 0x2F2;
  MouseEvent TakeMouse() const { return mouse_; }

  // Appends one byte; false when the look-ahead is full.
  bool Push(uint8_t byte);
  int Size() const { return count_; }
  bool Full() const { return count_ == kLookAhead; }
  // Decodes the key at the front: a key code (> 0), kDropped, kNeedMore or kEmpty. With
  // expired set (no byte came within the Alt delay) a started sequence is taken as it
  // stands: a lone ESC is Esc, ESC and a letter is Alt + the letter.
  int Next(bool expired);
  void Reset() {
    count_ = 0;
    pasting_ = false;
  }
  // True between a paste's marks.
  bool Pasting() const { return pasting_; }
  // Input in UTF-8 (default) or, for other locales, the locale's single-byte set (Latin-1
  // under the C locale): there one byte per character, but a whole UTF-8 character is still
  // taken as one.
  void SetUtf8(bool on);
  // The single-byte set that bytes from 128 on are read in when the input is not UTF-8. Under
  // the C locale's ASCII, 80h + a letter or digit is Alt + that key (8-bit meta); in any other
  // set such bytes are its letters.
  void SetSingleByteCharset(const std::string& charset);
  // The terminal's erase character (VERASE): when it is ^H, byte 8 is Backspace as 127 is,
  // and Ctrl-Backspace comes only in its CSI u form; else byte 8 is Ctrl-Backspace.
  void SetEraseChar(int erase) { erase_is_ctrl_h_ = erase == 0x08; }
  // Adds an escape sequence of this terminal (from terminfo); it wins over the built-in table.
  // Sequences that do not start with ESC or do not fit the look-ahead are refused.
  bool AddSequence(const std::string& bytes, int key);
  void ClearSequences() { extra_.clear(); }
  // The PC key code of a terminfo key capability name ("kcuu1", "kLFT5", ...), or 0.
  static int KeyOfCapability(const char* name);

 private:
  // The get/unget reader over the buffered bytes.
  struct Reader {
    const uint8_t* bytes;
    int count;
    int pos = 0;
    int Get() { return pos < count ? bytes[pos++] : -1; }
    void Unget() {
      if (pos > 0) --pos;
    }
  };
  int Escape(bool expired, int* used);
  int Utf8(bool expired, int* used);
  // The front byte inside a paste: a character of the text, or the end mark.
  int Pasted(bool expired, int* used);
  // The key of a typed text (a look-alike): its first letter; the others go back to the
  // front of the buffer in place of the used bytes, as if typed, when they fit.
  int TypedText(const char* text, int* used);
  void Consume(int n);

  std::vector<std::pair<std::string, int>> extra_;
  uint8_t buf_[kLookAhead] = {};
  int count_ = 0;
  bool utf8_ = true;
  std::string single_[128];  // code page 437 text of the bytes 128-255 of the single-byte set
  int meta_[128] = {};       // the Alt key a byte 128-255 stands for, or 0
  bool erase_is_ctrl_h_ = false;
  bool pasting_ = false;
  MouseEvent mouse_;
};

// The key code of a Unicode character with xterm modifier bits (1 shift, 2 alt, 4 ctrl), as
// the CSI u and modifyOtherKeys forms report them; 0 when it has none.
int KeyFromCodePoint(uint32_t cp, int modifiers);
// Alt + a letter or digit (either case) as its PC code, or 0.
int AltKeyCode(int ch);

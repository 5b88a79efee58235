#include "commands/print.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands/tags.h"
#include "config/colors.h"
#include "config/options.h"
#include "packet/message_text.h"
#include "packet/read_marks.h"
#include "packet/store.h"
#include "packet/tags.h"
#include "platform/charset.h"
#include "platform/files.h"
#include "platform/process.h"
#include "tui/console.h"
#include "tui/keyboard.h"
#include "tui/line_editor.h"
#include "tui/screen.h"
#include "tui/text.h"
#include "tui/window.h"
#include "viewer/app_state.h"
#include "viewer/message_screen.h"
#include "viewer/text_rows.h"
#include "viewer/session.h"

namespace {

constexpr int kFileNameMax = 50;
constexpr char kSpooler[] = "lpr";
constexpr char kPrinterName[] = "PRN (print spooler lpr)";

void AddLine(std::string* out, const char* text) {
  *out += text;
  *out += "\r\n";
}

// A copy of a stored text as the screen shows it (translated), whole.
void AddShown(ReaderSession& s, std::string* out, const char* text) {
  std::string shown = text;
  *out += Sf7Display(s, shown.data());
}

// Why the message could not be printed; the reader goes on afterwards.
void ErrorWindow(ReaderSession& s, const std::string& name, const std::string& reason) {
  constexpr int kRoom = 58;  // the window's inner width less a blank on either side
  OpenWindow(10, 9, 71, 15, 0, s.Color(kWindowFrames), s.Color(kWindowHightexts), "Error");
  Cputs("\r\n Cannot write the message to\r\n");
  Cprintf(" %s\r\n", name.substr(0, kRoom).c_str());
  Cprintf(" %s", reason.substr(0, kRoom).c_str());
  PutText(27, 15, " Press any key to continue ", s.Color(kWindowFrames), 1);
  WaitKey();
  CloseWindow();
}

std::string SystemReason(int err) {
  return StringPrintf("Error %d (%s)", err, std::strerror(err));
}

// Why a name that is a symbolic link was not written: the program's own files are never
// written through a link, and a link that leads nowhere has no file to write.
std::string LinkReason(const std::string& path) {
  const std::string entry = ResolveName(path.c_str());
  struct stat st;
  if (::lstat(entry.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return SystemReason(ELOOP);
  char* target = ::realpath(entry.c_str(), nullptr);
  if (!target) return "It is a symbolic link that leads to no file.";
  std::free(target);
  return "It is a symbolic link, and it is never written through.";
}

// The first line of what the spooler said, or its exit status.
std::string SpoolerReason(int status, int err, const std::string& said) {
  if (status == -1) return SystemReason(err);
  std::string line = said.substr(0, said.find('\n'));
  while (!line.empty() && IsWhite437(static_cast<unsigned char>(line.back()))) line.pop_back();
  if (!line.empty()) return line;
  return StringPrintf("%s ended with exit code %d", kSpooler, status);
}

bool WriteAll(int fd, const std::string& data) {
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

bool PrintToSpooler(ReaderSession& s, const std::string& printout) {
  if (!IsExecutableFile(kSpooler)) {
    ErrorWindow(s, kPrinterName, SystemReason(ENOENT));
    return false;
  }
  ProgramPipe pipe;
  if (!OpenProgramPipe(kSpooler, &pipe)) {
    ErrorWindow(s, kPrinterName, SystemReason(errno));
    return false;
  }
  bool written = WriteAll(pipe.fd, printout);
  int write_error = errno;
  std::string said;
  int status = CloseProgramPipe(&pipe, &said);
  int err = errno;
  // The spooler's own words say more than the broken pipe its end left behind.
  if (status != 0) {
    ErrorWindow(s, kPrinterName, SpoolerReason(status, err, said));
    return false;
  }
  if (!written) {
    ErrorWindow(s, kPrinterName, SystemReason(write_error));
    return false;
  }
  return true;
}

// The file a typed name means: a symbolic link that the user names is written where it leads,
// as a shell's redirection would. Only the program's own files (the clip file) refuse links.
std::string TypedFileTarget(const std::string& name) {
  const std::string entry = ResolveName(name.c_str());
  struct stat st;
  if (::lstat(entry.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return name;
  char* target = ::realpath(entry.c_str(), nullptr);
  if (!target) return name;  // a dangling or looping link: refused with its reason
  std::string path = target;
  std::free(target);
  return path;
}

// Appends (or writes anew) the printout to path, reported as name; a write that fails takes
// back what it added to a file, so a clip file never keeps half a message.
bool PrintToFile(ReaderSession& s, const std::string& name, const std::string& path,
                 const char* mode, const std::string& printout) {
  FILE* f = OpenLocked(path.c_str(), mode);
  if (!f) {
    const int err = errno;
    ErrorWindow(s, name, err == ELOOP ? LinkReason(path) : SystemReason(err));
    return false;
  }
  const int fd = ::fileno(f);
  struct stat st;
  const off_t start = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? st.st_size : -1;
  bool ok = WriteAll(fd, printout);
  int err = errno;
  if (!ok && start >= 0) {
    // If even this fails there is nothing more to do: the error window says the write failed.
    [[maybe_unused]] int r = ::ftruncate(fd, start);
  }
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) ErrorWindow(s, name, SystemReason(err));
  return ok;
}

// Asks for the file name; empty when the user gave none.
std::string AskFileName(ReaderSession& s) {
  OpenWindow(15, 10, 65, 16, 0, s.Color(kWindowFrames), s.Color(kWindowTexts), "Print message");
  Cputs("\r\n Give filename (PRN = printer; remember to\r\n check its availability):\r\n ");
  const std::optional<std::string> name =
      EditLine("", kFileNameMax, WhereX(), WhereY(), s.Color(kWindowHightexts));
  CloseWindow();
  return name.value_or("");
}

// For a file that exists: 'A' append, 'O' overwrite, 0 cancelled.
char AskAppendOrOverwrite(ReaderSession& s) {
  OpenWindow(19, 8, 62, 13, 0, s.Color(kWindowFrames), s.Color(kWindowHightexts), nullptr);
  Cputs("\r\n File exists already!\r\n");
  SetTextAttr(s.Color(kWindowTexts));
  Cputs(" Append or Overwrite (ESC cancels) (A/o)? ");
  KeyCode key;
  for (;;) {
    key = ReadKey();
    if (key < 256) key = ToUpper437(static_cast<unsigned char>(key));
    if (key == kKeyEsc || key == kKeyEnter || key == 'A' || key == 'O') break;
  }
  CloseWindow();
  if (key == kKeyEsc) return 0;
  return key == 'O' ? 'O' : 'A';
}

}  // namespace

std::string MessagePrintout(ReaderSession& s) {
  const MessageHeader& h = s.store.header;
  const MessageText& t = s.store.text;
  // Hidden control lines stay out of the file as they stay off the screen.
  std::vector<const std::string*> lines;
  for (const std::string& line : t.lines)
    if (!s.options.hideControlLines || !IsControlLine(line)) lines.push_back(&line);
  std::string out;
  AddLine(&out, "-----------------------");
  AddLine(&out, StringPrintf(" Clipped from %s", s.app.packetName.c_str()).c_str());
  AddLine(&out, StringPrintf("----------------------- (%d lines in message)",
                             static_cast<int>(lines.size()))
                    .c_str());

  out += StringPrintf("%s msg# %u, dated %s  ", h.area.c_str(), static_cast<unsigned>(h.number),
                      h.date.c_str());
  const bool is_private = (h.status & kStatusPrivate) != 0, is_read = (h.status & kStatusRead) != 0;
  if (is_private && is_read)
    out += "(private,read) ";
  else if (is_private)
    out += "(private) ";
  else if (is_read)
    out += "(read) ";
  const struct {
    const char* sign;
    uint16_t link;
  } links[] = {{" <", h.reply}, {" =", h.nreply}, {" >", h.next}};
  for (const auto& l : links) {
    if (l.link != 0) out += StringPrintf("%s%u", l.sign, static_cast<unsigned>(l.link));
  }
  out += "\r\n";

  AddShown(s, &out, h.from.c_str());
  out += " => ";
  AddShown(s, &out, h.to.c_str());
  out += "\r\nSubject: ";
  AddShown(s, &out, h.subject.c_str());
  out += "\r\n\r\n";
  for (const std::string* line : lines) {
    AddShown(s, &out, line->c_str());
    out += "\r\n";
  }
  out += "\r\n";
  return out;
}

// The printout as people read it, in files, the clip file and on paper: in the locale's
// character set, with no control byte but CR, LF and tab (a packet's escapes and title
// sequences would act on the terminal that shows the file).
namespace {
std::string ForPeople(const std::string& printout) { return Cp437ToLocale(printout, true); }

// The printouts of the tagged messages in packet order, each as it would be printed alone;
// the message on screen is loaded again afterwards, as it was.
std::string TaggedPrintout(ReaderSession& s) {
  const MessageHeader shown = s.store.header;
  std::string out;
  for (int n : TaggedRecords(s.tags)) {
    if (n < 1 || n > RecordCount(s.store)) continue;
    LoadMessageText(s.store, n);
    // Each says "read" as it would printed alone once shown; the one on screen as it shows.
    if (n == s.pos.current)
      s.store.header = shown;
    else if (IsRead(s.store.marks, n))
      s.store.header.status |= kStatusRead;
    out += MessagePrintout(s);
  }
  LoadMessageText(s.store, s.pos.current);
  s.store.header = shown;
  return out;
}

// The printout to write: the message on screen, or all tagged ones after asking; false when
// the question was left with Esc. *messages is how many it holds.
bool TakePrintout(ReaderSession& s, std::string* printout, int* messages) {
  *messages = 1;
  if (TagCount(s.tags) > 0) {
    const int which = AskOneOrTagged(s);
    if (which < 0) return false;
    if (which == 1) {
      *printout = ForPeople(TaggedPrintout(s));
      *messages = TagCount(s.tags);
      return true;
    }
  }
  *printout = ForPeople(MessagePrintout(s));
  return true;
}

}  // namespace

bool PrintMessage(ReaderSession& s, const char* file_name) {
  int messages = 1;
  return PrintMessages(s, file_name, &messages);
}

bool PrintMessages(ReaderSession& s, const char* file_name, int* messages) {
  std::string printout;
  if (!TakePrintout(s, &printout, messages)) return false;
  std::string name = file_name ? file_name : "";
  const char* mode = "ab";
  if (name.empty()) {
    name = AskFileName(s);
    if (name.empty()) return false;
    if (CompareNoCase(name.c_str(), "PRN") == 0) return PrintToSpooler(s, printout);
    // The name was typed in code page 437; the file system and the user's other programs
    // spell it in the locale's set (Grüße.txt, not a lone byte 0x81 in it).
    const std::string path = Cp437ToLocale(name, false);
    // Whether the file is there is asked of the directory: a file that exists but cannot be
    // read must not be taken for a new one and emptied.
    if (PathExists(path.c_str())) {
      char answer = AskAppendOrOverwrite(s);
      if (answer == 0) return false;
      if (answer == 'O') mode = "wb";
    } else {
      mode = "wb";
    }
    return PrintToFile(s, name, TypedFileTarget(path), mode, printout);
  }
  return PrintToFile(s, name, name, mode, printout);
}

void SaveToClipFile(ReaderSession& s) {
  std::string name = s.app.packetName + ".clp";
  int messages = 1;
  if (!PrintMessages(s, name.c_str(), &messages)) return;
  const std::string notice =
      messages == 1 ? StringPrintf("Message saved to %s.", name.c_str())
                    : StringPrintf("%d messages saved to %s.", messages, name.c_str());
  ShowInfo(s, notice.c_str());
}

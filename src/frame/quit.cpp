#include "frame/quit.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "commands/bookmarks.h"
#include "config/colors.h"
#include "config/config.h"
#include "packet/archivers.h"
#include "packet/reply_packet.h"
#include "packet/store.h"
#include "platform/files.h"
#include "tui/console.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/window.h"
#include "tui/yes_no.h"
#include "viewer/app_state.h"
#include "viewer/session.h"

namespace {

// A question in a window of the usual style; true for yes.
// text is the program's own; a data piece (a file name) may stand between before and the
// rest of the text, shown with its control bytes as glyphs.
bool Ask(ReaderSession& s, int x1, int y1, int x2, int y2, const char* title, const char* text,
         const char* data = nullptr, const char* after = nullptr) {
  OpenWindow(x1, y1, x2, y2, 0, s.Color(kWindowFrames), s.Color(kWindowTexts), title);
  Cputs(text);
  if (data) CputsData(data);
  if (after) Cputs(after);
  // Each of these answers ends the sitting, sends or deletes: only keys typed once it is
  // seen count.
  DiscardTypeAhead();
  bool yes = AskYesNo();
  CloseWindow();
  return yes;
}

// The packer has said what went wrong; this says what became of the reply.
void TellReplyNotPacked(ReaderSession& s, const char* packet) {
  constexpr int kLeft = 3, kTop = 9, kRight = 78, kBottom = 14;
  // The place in full, or its end when the row cannot hold it: the file name matters most.
  constexpr size_t kRoom = kRight - kLeft - 4;
  std::string where = CurrentDirectory() + "/" + ReplyPacketPath(packet);
  if (where.size() > kRoom) where = "..." + where.substr(where.size() - (kRoom - 3));
  OpenWindow(kLeft, kTop, kRight, kBottom, 0, s.Color(kWindowFrames), s.Color(kWindowTexts),
             "Note");
  Cputs("\r\n The reply packet was not packed. It is kept, complete, as\r\n ");
  SetTextAttr(s.Color(kWindowHightexts));
  CputsData(where.c_str());
  SetTextAttr(s.Color(kWindowTexts));
  Cputs("\r\n The next quit and save of this packet sends it along.");
  PutText(kLeft + 2, kBottom, " Press any key to continue ", s.Color(kWindowFrames), 1);
  WaitKey();
  CloseWindow();
}

// The reply packet as it goes into the archive, kept until the packet is gone: a stop in
// between leaves the archive and the packet, and giving up that archive at the next quit and
// save must not lose what it holds. Without room for it the packing goes on all the same.
void KeepPackedCopy(const std::string& reply, const std::string& packed) {
  std::string data;
  if (!ReadWholeFile(reply.c_str(), &data)) {
    if (errno != ENOENT) RemovePath(packed.c_str());
    return;
  }
  if (!WriteFileAtomic(packed.c_str(), data.data(), data.size())) RemovePath(packed.c_str());
}

}  // namespace

void ForgetPackedReply(const char* packet) { RemovePath(PackedReplyPath(packet).c_str()); }

bool SomethingToRemindOf(ReaderSession& s) {
  return AnyBookmarkSet(s) || s.alarm.hour != 99 || s.alarm.minute != 99;
}

void QuitCommand(ReaderSession& s, bool* quit) {
  *quit = true;
  if (!SomethingToRemindOf(s)) return;
  if (!Ask(s, 15, 9, 66, 14, "Reminder",
           "\r\n Bookmark(s) and/or alarm set, quit anyway (y/N)?\r\n (they are automatically "
           "saved)"))
    *quit = false;
}

std::string ReplyArchiveName(ReaderSession& s, const char* packet) {
  // A QWK packet's answer is the REP its BBS takes.
  QwkInfo qwk;
  if (packet && LoadQwkInfo(packet, &qwk)) return s.config.uploadDir + RepArchiveName(qwk);
  return s.config.uploadDir + (packet ? packet : "") + ".tra";
}

void QuitAndSaveCommand(ReaderSession& s, bool* quit, bool* save) {
  if (!Ask(s, 21, 9, 60, 13, nullptr, "\r\n Really want to quit and save (y/N)?")) return;
  const std::string archive = ReplyArchiveName(s, s.app.packetName.c_str());
  *quit = true;
  *save = true;
  if (SomethingToRemindOf(s) &&
      !Ask(s, 15, 9, 66, 13, "Reminder", "\r\n Bookmark(s) and/or alarm set, exit anyway (y/N)?")) {
    *quit = *save = false;
    return;
  }
  if (FileExists(archive.c_str())) {
    if (!Ask(s, 11, 9, 70, 15, "Note", "\r\n Old reply file (", archive.c_str(),
             ") found;\r\n possibly somehow left last time. Do you want to\r\n continue and "
             "delete it (y/N)?")) {
      *quit = *save = false;
      return;
    }
    RemovePath(archive.c_str());
    // An archive that this packet's last quit and save made, stopped before the packet was
    // removed: what it held goes out again with the new reply, unless that is still here.
    const std::string packed = PackedReplyPath(s.app.packetName.c_str());
    const std::string reply = ReplyPacketPath(s.app.packetName.c_str());
    if (FileExists(packed.c_str()) && !FileExists(reply.c_str()))
      RenamePath(packed.c_str(), reply.c_str());
  }
  // The archive it belonged to is gone (sent, or deleted by the user): nothing to send again.
  RemovePath(PackedReplyPath(s.app.packetName.c_str()).c_str());
}

void MakeReplyArchive(ReaderSession& s) {
  const char* packet = s.app.packetName.c_str();
  const std::string archive = ReplyArchiveName(s, packet);
  // The progress goes to the terminal's own screen, where the packer's lines follow it and
  // where it stays after the program: on the full screen it would vanish with the packer.
  const bool full = FullScreenActive();
  if (full) LeaveFullScreen();
  std::vector<std::string> not_removed;
  const bool built = BuildReplyPacket(packet, &not_removed);
  // Told where the progress stays, after the program too; the exit status says it as well.
  for (const std::string& line : not_removed) Cprintf("%s\r\n", line.c_str());
  if (!not_removed.empty()) s.app.textsLeft = true;
  if (full) EnterFullScreen();
  if (!built) return;
  const std::string packed = PackedReplyPath(packet);
  KeepPackedCopy(ReplyPacketPath(packet), packed);
  // A packet converted from QWK answers with a REP, also when its information is damaged:
  // then nothing goes out in a form its BBS cannot read.
  const bool rep = FileExists(QwkInfoPath(packet).c_str());
  // A REP is a zip, whatever archiver type the packet's state came to hold.
  if (!(rep ? PackRep(s.config, archive.c_str(), packet, "ZIP")
            : PackReply(s.config, archive.c_str(), packet, s.store.state.archiverType.c_str()))) {
    RemovePath(packed.c_str());
    TellReplyNotPacked(s, packet);
    return;
  }
  // A reply packet still here is taken for one that was never packed; a packer that copies
  // instead of moving has it in the archive already, and it must not go out twice.
  RemovePath(ReplyPacketPath(packet).c_str());
}

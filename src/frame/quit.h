// The quit commands of the reader, and the reply step of leaving a packet after quit and save.
#pragma once

struct ReaderSession;

#include <string>

// True when bookmarks or an alarm are set that the user may have forgotten about: quitting then
// asks first.
bool SomethingToRemindOf(ReaderSession& s);
// Key Q: sets *quit, unless the user withdraws at the reminder of bookmarks or an alarm.
void QuitCommand(ReaderSession& s, bool* quit);
// Key Alt-Q: sets *quit and *save once the user has confirmed quitting, the reminder of
// bookmarks or an alarm, and the deletion of a reply archive left from an earlier run;
// declining any of them leaves both flags clear and nothing deleted.
void QuitAndSaveCommand(ReaderSession& s, bool* quit, bool* save);
// "<uploadDir><packet>.tra", or "<uploadDir><BBSID>.REP" for a packet converted from QWK.
std::string ReplyArchiveName(ReaderSession& s, const char* packet);
// Leaving the packet s.app.packetName after quit and save: builds the reply packet and, when it
// holds operations, packs it into the reply archive with the packet's archiver type (a QWK
// packet's as the <BBSID>.MSG of its REP, made from the reply packet). A reply
// packet that could not be packed stays complete where it was written, and the user is told
// where it lies.
// The copy of the packed reply (MSGS/<packet>.packed) is kept from before packing until the
// packet's files are removed; ForgetPackedReply then deletes it.
// Sent texts that cannot be deleted afterwards are listed and noted in s.app.textsLeft.
void MakeReplyArchive(ReaderSession& s);
void ForgetPackedReply(const char* packet);

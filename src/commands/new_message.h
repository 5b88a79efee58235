// Writing a message: the "Enter message" command, and the steps that a reply shares with it
// (the area, receiver and subject questions, the editor and save loop, the end of the text
// and the signature).
#pragma once

struct ReaderSession;

#include <cstddef>
#include <string>
#include <string_view>

#include "commands/programs.h"
#include "tui/keyboard.h"

struct Operation;

// E: asks area, receiver and subject, lets the user write the text with the editor and, when
// it is saved, records a Post operation with its text file MSGS/<packet>.nnn.
void WriteNewMessage(ReaderSession& s);

// The editor and save loop on the message text file. kSaved: the user saved it; kGivenUp: N,
// Esc, or an editor that left no text (its file removed or emptied, which is told), and the
// file is deleted with what the editor left beside it; kNotStarted: the editor could not be
// started (after the "Error" window), and the file is as it was; kLeft: Esc after an editor
// that failed or was killed, and text and draft stay for the next start.
// edited, when given, gets the last run of the editor (kSaved: the text to record, with the
// tagline picked after it).
enum class Edit { kSaved, kGivenUp, kNotStarted, kLeft };
Edit EditAndConfirm(ReaderSession& s, const char* path, EditorText* edited = nullptr);
// Ends the saved text with exactly one line end (none when it is empty) and appends an empty
// line and the signature line when there is one. The file is replaced whole, never half; a
// file error ends the program through Fatal (" read error", " create error").
void FinishMessageText(ReaderSession& s, const char* path);
// What the editor left, read back as message text (EditorLines).
EditorFile ReadEditorFile(const char* path, std::string* text);
// True when the file is gone or holds nothing but blanks and line ends.
bool NothingWritten(const char* path);
// Records the confirmed message of op (its text file at path): the text finished, the
// operation appended, the draft removed; a text that left nothing written is removed instead,
// which is told, and false returned. recovered: the text may have been finished before a stop,
// and then keeps its one signature. edited: what the editor just left in the file, which is
// then not read again; without it the file is read once.
bool RecordMessage(ReaderSession& s, const char* path, const Operation& op, bool recovered,
                   const EditorText* edited = nullptr);
// The "Error" window of a file error that the program goes on after: the error, what was
// being done, the file.
void TellFileError(ReaderSession& s, const char* path, int err, const char* doing);
// The packet's signature, else the configured default, with its first "~" made
// "Nobrak/2 <version>"; may be empty.
std::string SignatureLine(ReaderSession& s);

// Shared steps of the message windows (columns 3-78, rows 10-17).

// The questions of E: area, receiver and subject into a cleared op (kind left empty); false
// when the user abandoned them.
bool AskNewMessage(ReaderSession& s, Operation* op);
// The same in a window of that title, with the receiver and the subject proposed (nullptr:
// as E proposes them); a proposed receiver comes back when the field is left empty, and in
// the netmail area the address goes before the proposed subject.
bool AskMessage(ReaderSession& s, Operation* op, const char* title, const char* receiver,
                const char* subject);


// The text number for the packet's next message; 0, after a notice, when the highest one
// (999) is taken already.
int NewTextNumber(ReaderSession& s);
// Opens the message window with its title.
void OpenMessageWindow(ReaderSession& s, const char* title);
// The area name step: picked is PickArea's result; for -2 the question (" To current area
// (Y/n)? ") is asked first. Prints the chosen name; false (window closed) when abandoned.
bool AskAreaName(ReaderSession& s, int picked, const char* question,
                 const std::string& current_area, std::string* area);
// Looks the area up in the area list and prints its notes; its number, or -1 when not found.
int PrintAreaNotes(ReaderSession& s, const char* area);
// Netmail by the area list's flags (info > 0) or by the name's "NETMAIL" start.
bool IsNetmailArea(ReaderSession& s, const char* area, int info);
// The receiver loop on one row: preset is the field's start (again on every round when
// preset_again); an empty receiver offers the address book, whose address goes to *address.
// False (window closed) after Esc.
bool AskReceiver(ReaderSession& s, std::string_view preset, bool preset_again,
                 std::string* receiver, std::string* address);
// The subject field of 60 characters starting with start; closes the window; false when the
// subject is empty.
bool AskSubject(ReaderSession& s, std::string_view start, std::string* subject);
// A netmail subject starts with the address and a blank: the room for the address.
constexpr size_t kNetmailAddressRoom = 59;
// Says that the netmail address is not proposed, as it would have been cut.
void TellAddressDoesNotFit(ReaderSession& s);
// Writes the draft of op, runs the editor loop on its text file and records op when the
// message is saved (RecordMessage); given up, the draft goes. fresh: a message just begun,
// whose file holds nothing the user wrote, so an editor that cannot start discards it too;
// otherwise (a draft offered again) text and draft stay then. A draft that cannot be written
// is told and nothing is started.
Edit EditAndRecord(ReaderSession& s, const char* path, const Operation& op, bool fresh);

// Writing a message: the "Enter message" command, and the steps that a reply shares with it
// (the area, receiver and subject questions, the editor and save loop, the end of the text
// and the signature).
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "tui/keyboard.h"

struct Operation;

// E: asks area, receiver and subject, lets the user write the text with the editor and, when
// it is saved, records a Post operation with its text file MSGS/<packet>.nnn.
void WriteNewMessage();


// The editor and save loop on the message text file: true when the user saved it; after N,
// Esc or an editor that did not start, the file is deleted and false returned. If the program
// is ended while the loop runs (a hangup, a lost terminal), keep() records the message as if
// saved once the editor has run; before that the file is deleted.
bool EditAndConfirm(const char* path, const std::function<void()>& keep);
// Ends the saved text with exactly one line end (none when it is empty) and appends an empty
// line and the signature line when there is one. The file is replaced whole, never half; a
// file error ends the program through Fatal (" read error", " create error").
void FinishMessageText(const char* path);
// The packet's signature, else the configured default, with its first "~" made
// "Nobrak/2 <version>"; may be empty.
std::string SignatureLine();

// Shared steps of the message windows (columns 3-78, rows 10-17).


// The text number for the packet's next message; 0, after a notice, when the highest one
// (999) is taken already.
int NewTextNumber();
// Opens the message window with its title.
void OpenMessageWindow(const char* title);
// The area name step: picked is PickArea's result; for -2 the question (" To current area
// (Y/n)? ") is asked first. Prints the chosen name; false (window closed) when abandoned.
bool AskAreaName(int picked, const char* question, const char* current_area, char area[41]);
// Looks the area up in the area list and prints its notes; its number, or -1 when not found.
int PrintAreaNotes(const char* area);
// Netmail by the area list's flags (info > 0) or by the name's "NETMAIL" start.
bool IsNetmailArea(const char* area, int info);
// The receiver loop on one row: preset is the field's start (again on every round when
// preset_again); an empty receiver offers the address book, whose address goes to *address.
// False (window closed) after Esc.
bool AskReceiver(const char* preset, bool preset_again, char receiver[36], std::string* address);
// The subject field of 60 characters starting with start; closes the window; false when the
// subject is empty.
bool AskSubject(const char* start, char subject[71]);
// A netmail subject starts with the address and a blank: the room for the address.
constexpr size_t kNetmailAddressRoom = 59;
// Says that the netmail address is not proposed, as it would have been cut.
void TellAddressDoesNotFit();
// Runs the editor loop on the text file of op and records op when the message is saved: the
// text is finished and on disk before the operation is appended.
void EditAndRecord(const char* path, const Operation& op);

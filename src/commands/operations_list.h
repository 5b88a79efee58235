// The operations list (key L): the recorded operations of the packet one at a time, with
// their editing, deletion and undeletion written back into the operations file at once.
#pragma once

struct ReaderSession;

#include <cstdio>

struct Operation;

// What a record is, as the list shows it and which menu entries it offers.
enum OperationKindValue : int {
  kOpOther = 0,  // deleted (";" before the kind), or a kind the list does not know
  kOpJoin = 1,
  kOpResign = 2,
  kOpNewMessage = 3,  // a Post operation with reply number 0
  kOpReply = 4,
};
int OperationKind(const Operation& op);

// Key L: the "Operations" window on MSGS/<packet>.nob, or "No operations made!" when there
// is no complete record.
void OperationsList(ReaderSession& s);

// The record actions on record index of the open operations file, whose record is in *op;
// a change is copied into *op and written back in place.
// Area (40 characters): stored when not empty and changed byte for byte.
void EditOperationArea(ReaderSession& s, FILE* file, long index, Operation* op);
// Receiver (35 characters, name case): stored when not empty and changed other than in case.
void EditOperationReceiver(ReaderSession& s, FILE* file, long index, Operation* op);
// Subject (60 characters): stored when not empty and changed byte for byte.
void EditOperationSubject(ReaderSession& s, FILE* file, long index, Operation* op);
// Runs the editor on the record's message text file; the record itself does not change.
void EditOperationText(ReaderSession& s, const Operation& op);
// Marks the record deleted after "Delete this operation (y/N)?"; nothing when it already is.
void DeleteOperation(ReaderSession& s, FILE* file, long index, Operation* op);
// Removes the mark without asking; nothing when the record is not deleted.
void UndeleteOperation(FILE* file, long index, Operation* op);

// Tags on messages (key *, Alt-U), and what the lists and the printout make of them.
#pragma once

struct ReaderSession;

// *: tags the message on screen, or takes its tag off.
void TagMessage(ReaderSession& s);
// Alt-U: takes every tag off and says "n tags cleared.".
void UntagAll(ReaderSession& s);
// The first column of a row of M: "*" for the current message, 0xFE (a small square) for a
// tagged one, otherwise what the row has there.
char MessageRowMark(bool current, bool tagged, char otherwise);
// Asked before printing or saving while messages are tagged: "(O)ne message or (A)ll n
// tagged ones?"; 0 for the one on screen, 1 for all tagged ones, -1 when left with Esc.
int AskOneOrTagged(ReaderSession& s);

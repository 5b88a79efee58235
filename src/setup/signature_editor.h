// The packet's own signature line, edited on screen and kept in <packet>.sig.
#pragma once

struct ReaderSession;

// Edits the signature (60 characters); saves it to <packet>.sig, or deletes that file when
// the signature becomes empty. Esc changes nothing.
void EditSignature(ReaderSession& s);

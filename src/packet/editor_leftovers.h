// What editors leave beside a text they edit: backups (NAME~, NAME.bak), swap and recovery
// files (.NAME.swp, .NAME.swo, .NAME.swn, #NAME#) and lock links (.#NAME). They belong to the
// message text and go with it, and a text number is not given again while they remain: an
// editor would take them for the new text's own.
#pragma once

#include <string>
#include <vector>

// The leftover names of a file named name (no directory), in a fixed order.
std::vector<std::string> EditorLeftoverNames(const std::string& name);
// The leftovers beside the file at path that exist (a dangling lock link counts), as paths.
std::vector<std::string> ExistingEditorLeftovers(const std::string& path);
// Removes them; a link is removed, never followed, and a directory is left alone.
void RemoveEditorLeftovers(const std::string& path);
// Removes a message text and its leftovers; the text's own RemovePath result.
int RemoveMessageText(const std::string& path);

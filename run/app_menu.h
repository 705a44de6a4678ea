// The applications menu: up to 20 programs with a title each, run from a
// pick list, edited, picked with the browser, copied onto one another, and
// stored to or loaded from an application list file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kvn {

constexpr int kAppCommandWidth = 80;
constexpr int kAppNameWidth = 30;
constexpr uint32_t kAppListBytes = 20 * (kAppCommandWidth + kAppNameWidth);  // 2200

// Opens the menu and returns when the user leaves it.
void ShowAppMenu();
// The list's text for item k (1 to 20): the entry's title.
void AppItemText(uint16_t item, std::string& text);

// Asks for the list file's name (AppListFile) and writes the 20 entries
// into it, or reads them back from it.
void SaveAppList();
void RetrieveAppList();

// The list file's bytes: each command padded with blanks to 80, each title
// to 30, 2200 bytes with no line end.
std::string AppListBytes();
// The entries from a file's bytes: each field takes up to its width, and
// stops at a carriage return, an end-of-file mark or the end; after a
// carriage return every later field is empty.
void TakeAppList(std::string_view bytes);

}  // namespace kvn

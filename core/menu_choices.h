// The pull-down menu's items: the number each reports when chosen, where it
// stands in the menu, and the command of the registry it stands for. Numbers
// from 60 up give the remaining commands of the main screen an item each,
// so that every one of them is in the menu. An item
// with a command takes its label, its key and its help topic from the
// command's row, and is ready exactly where the row says the command is
// built. Items with no command of their own (the settings questions, the
// branch totals, the directory compare) carry their label here.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/command_registry.h"

namespace kvn {

// The menu's titles, left to right, as a user looks for things.
enum class MenuTitle : uint8_t { Files, Directory, Tree, Run, Settings, Help };
inline constexpr std::string_view kMenuTitles[] = {"&Files", "&Directory", "&Tree", "&Run", "&Settings", "&Help"};

// How the menu carries an item out.
enum class MenuAction : uint8_t {
  Command,      // the command of its row, for the active pane
  FileCommand,  // the command of its row, as the file pane gives it
  Own,          // an action of the menu's own
};

struct MenuChoiceRow {
  uint8_t choice;  // MenuChoice
  MenuTitle title;
  std::string_view list;  // a list of the title's that holds it; empty: the title's own
  uint16_t command;       // the registry's row; 0 none
  MenuAction action;
  // For an item with no command: its label, what it does, its help topic,
  // the panes it works in and whether it is built.
  std::string_view label = {};
  std::string_view does = {};
  std::string_view topic = {};
  uint8_t panes = pane::kBoth;
  bool built = false;
};

namespace menu_rows {
using enum MenuTitle;
using enum MenuAction;
namespace c = command;
// clang-format off
//  choice title      list         command              action       label / does / topic / panes / built
inline constexpr MenuChoiceRow kRows[] = {
  {13, Files,     "",          c::kSelect,          FileCommand},
  {26, Files,     "",          c::kBrowse,          Command},
  {12, Files,     "",          c::kEdit,            Command},
  { 7, Files,     "",          c::kRun,             Command},
  { 1, Files,     "",          c::kCopy,            Command},
  { 3, Files,     "",          c::kMove,            Command},
  { 2, Files,     "",          c::kDelete,          Command},
  { 8, Files,     "",          c::kRename,          Command},
  { 9, Files,     "",          c::kAttributes,      Command},
  {62, Files,     "",          c::kDeleteOne,       Command},
  {65, Files,     "Mar&king",  c::kMark,            Command},
  {61, Files,     "Mar&king",  c::kMarkAll,         Command},
  { 6, Files,     "Mar&king",  c::kSelectByMask,    Command},
  {14, Files,     "&Printer",  c::kPrint,           Command},
  {63, Files,     "&Printer",  c::kLineFeed,        Command},
  {64, Files,     "&Printer",  c::kFormFeed,        Command},
  {40, Files,     "&Archives", c::kCompress,        Command},
  {11, Files,     "&Archives", c::kUncompress,      Command},
  {60, Files,     "",          c::kExit,            Command},
  {29, Directory, "",          c::kMakeDirectory,   Command},
  {10, Directory, "",          c::kFileMask,        Command},
  {32, Directory, "",          c::kListStyle,       Command},
  {31, Directory, "",          c::kFindFile,        Command},
  {33, Directory, "",          0,                   Own, "&Compare with a directory",
       "mark the files that a second directory lacks or holds in another size or time",
       "Comparing directories", pane::kBoth, true},
  {36, Directory, "",          c::kDrive,           Command},
  {37, Directory, "",          c::kZoom,            Command},
  {21, Tree,      "",          c::kRescan,          Own},
  {30, Tree,      "",          0,                   Own, "&Branch totals",
       "count the directories and files below the tree's directory, and their size",
       "Branch totals", pane::kBoth, true},
  {51, Tree,      "",          c::kDirectoryCapacity, Command},
  { 7, Run,       "",          c::kRun,             Command},
  {19, Run,       "",          c::kDosShell,        Command},
  {15, Run,       "",          c::kAppMenu,         Command},
  {34, Run,       "",          c::kSystemInfo,      Command},
  {28, Settings,  "",          c::kConfig,          Command},
  {22, Settings,  "",          c::kKeyMode,         Command},
  {38, Settings,  "",          c::kScreenHeight,    Command},
  {47, Settings,  "&Programs", 0,                   Own, "&Editor...",
       "the editor program; blank for the built-in editor", "Settings", pane::kBoth, true},
  {41, Settings,  "&Programs", 0,                   Own, "&Unzip program...",
       "the program that unpacks ZIP archives", "Settings", pane::kBoth, true},
  {42, Settings,  "&Programs", 0,                   Own, "&Zip program...",
       "the program that packs ZIP archives", "Settings", pane::kBoth, true},
  {43, Settings,  "&Programs", 0,                   Own, "&LHARC program...",
       "the program that packs and unpacks LZH archives", "Settings", pane::kBoth, true},
  {48, Settings,  "&Questions", 0,                  Own, "&Pause after running programs?",
       "wait for a key before the screen comes back from a program", "Settings", pane::kBoth, true},
  {49, Settings,  "&Questions", 0,                  Own, "Prompt when e&xiting?",
       "ask before leaving", "Settings", pane::kBoth, true},
  {52, Settings,  "&Questions", 0,                  Own, "&Skip same files?",
       "leave out files the destination has with the same name, size and time",
       "Settings", pane::kBoth, true},
  {57, Settings,  "&Questions", 0,                  Own, "Start with &application menu?",
       "open the applications menu at start-up", "Settings", pane::kBoth, true},
  {50, Help,      "",          c::kHelp,            Own},
};
// clang-format on
}  // namespace menu_rows

constexpr std::span<const MenuChoiceRow> MenuChoices() { return menu_rows::kRows; }

// Whether an item can be chosen with `activePane` (pane::kFile or
// pane::kTree) active, and if not, why.
struct MenuChoiceState {
  bool available = true;
  std::string whyNot;
};
MenuChoiceState StateOf(const MenuChoiceRow& row, uint8_t activePane);

// The item's label (with its '&'), what it does and its help topic, from
// the command's row when it has one.
std::string_view LabelOf(const MenuChoiceRow& row);
std::string_view DoesOf(const MenuChoiceRow& row);
std::string_view TopicOf(const MenuChoiceRow& row);
// The key that gives the item's command in the set in force ("Alt+C", "C",
// "F8"); empty when it has none.
std::string KeyTextOf(const MenuChoiceRow& row, bool altSet);

// The first row of a choice; null for a number the menu does not have.
constexpr const MenuChoiceRow* FindMenuChoice(uint8_t choice) {
  for (const MenuChoiceRow& row : menu_rows::kRows)
    if (row.choice == choice) return &row;
  return nullptr;
}

}  // namespace kvn

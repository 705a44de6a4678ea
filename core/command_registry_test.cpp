#include "core/command_registry.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kit/keys.h"

namespace kvn {
namespace {

using namespace kit::key;

std::string SetName(bool altSet) { return altSet ? "ALT" : "KEY"; }

TEST(CommandRegistry, EveryRowHasItsOwnCodeAndName) {
  std::set<uint16_t> codes;
  std::set<std::string_view> names;
  for (const CommandInfo& row : Commands()) {
    EXPECT_TRUE(codes.insert(row.code).second) << "code " << row.code << " twice, again at " << row.name;
    EXPECT_TRUE(names.insert(row.name).second) << row.name << " twice";
    // Clearing the bits of `panes` from `built` must leave nothing: built for both panes (3) but
    // applying to the file pane (1) would leave 2.
    EXPECT_EQ(row.built & ~row.panes, 0) << row.name << " is built for a pane it does not apply to";
    EXPECT_FALSE(row.does.empty()) << row.name;
  }
}

// The panes, the applications menu and every pick list read the pack's codes
// and the program's in one table: a row below the program's own range is a
// code the pick list hands back as it is, the others lie above every code
// of the pack. The line editor's F7 and the panes' frame items meet the pack
// the same way.
TEST(CommandRegistry, CodesMeetThePacksOnlyWhereTheyMeanTheSame) {
  const std::set<uint16_t> handedBack = {kit::cmd::kSelect, kit::cmd::kQuit, kit::cmd::kHelp, kit::cmd::kMouseCommand};
  for (const CommandInfo& row : Commands()) {
    if (row.PackOwned()) {
      const kit::CommandCodeInfo* pack = kit::FindCommandCode(row.code);
      EXPECT_TRUE(handedBack.count(row.code))
          << row.name << " takes the code " << row.code << " of the pack's " << (pack ? pack->name : "range");
    } else {
      EXPECT_EQ(kit::FindCommandCode(row.code), nullptr) << row.name;
    }
  }
  EXPECT_GE(common::kBrowseCommand, kit::cmd::kFirstUserCommand);
  EXPECT_EQ(FindCommand(common::kBrowseCommand)->name, "kBrowse");

  const std::set<uint8_t> windowsOwn = {kit::hotspot::kMove, kit::hotspot::kResize, kit::hotspot::kZoom};
  for (const PaneItemInfo& item : PaneItems()) {
    const bool packs = item.command == 0 || item.command == command::kZoom;
    if (packs) {
      EXPECT_TRUE(windowsOwn.count(item.code)) << item.text;
    } else {
      EXPECT_GE(item.code, kit::hotspot::kFirstProgramCode) << item.text << " takes a code the window acts on";
    }
  }
}

// A key of a set gives one command: the row that binds it (a plain letter
// in either case in the KEY set). A second row with the same key would lose
// to the first, and the registry says which.
TEST(CommandRegistry, NoKeyOfASetGivesTwoCommands) {
  for (bool altSet : {true, false})
    for (const CommandInfo& row : Commands())
      for (uint16_t key : altSet ? row.altKeys : row.plainKeys) {
        // The lookup returns the first row that binds the key, so a later row with the same key
        // gets a foreign code here and fails.
        std::optional<uint16_t> found = CommandOfKey(key, altSet);
        ASSERT_TRUE(found) << row.name;
        EXPECT_EQ(*found, row.code) << SetName(altSet) << " set: " << KeyName(key) << " of " << row.name
                                    << " is already bound to " << FindCommand(*found)->name;
        if (!altSet && LetterIndex(char(CharOf(key))) >= 0) {
          // Setting bit 0x20 turns the capital's character into the small letter and keeps the
          // scan code, as 0x41 becomes 0x61 for A.
          EXPECT_EQ(CommandOfKey(uint16_t(key | 0x20), false), row.code) << "lower case " << KeyName(key);
        }
      }
}

// The ALT set binds no printable character, so the file pane's search gets
// every one.
TEST(CommandRegistry, TheAltSetLeavesTypedCharactersToTheSearch) {
  for (const CommandInfo& row : Commands())
    for (uint16_t key : row.altKeys) {
      const uint8_t ch = CharOf(key);
      // Space (0x20) is outside the tested range, so the ALT set may bind it.
      EXPECT_FALSE(ch > 0x20 && ch < 0x7F) << KeyName(key) << " of " << row.name;
    }
}

TEST(CommandRegistry, EveryKeyHasANameThatReadsBack) {
  for (const CommandInfo& row : Commands())
    for (const KeyList* keys : {&row.altKeys, &row.plainKeys})
      for (uint16_t key : *keys) {
        const std::string name = KeyName(key);
        EXPECT_FALSE(name.empty()) << row.name << " key " << std::hex << key;
        // The name must lead back to the exact code, so a plain letter has to be registered with
        // its capital's key; the small letter's code would fail here.
        EXPECT_EQ(KeyOfName(name), key) << name;
      }
  EXPECT_EQ(KeyOfName("alt+l"), Alt('L'));
  EXPECT_EQ(KeyOfName("q"), Letter('Q'));
  EXPECT_EQ(KeyOfName("Ctrl+"), 0);
  EXPECT_EQ(KeyOfName("F11"), 0);
}

TEST(CommandRegistry, TheCapacityDialogHasAKeyInBothSets) {
  const CommandInfo* row = FindCommand(command::kDirectoryCapacity);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(kDirectoryCapacityKeyName, "Ctrl+D");
  // The name is turned back into a key, so the text shown to the user is proved to open the dialog
  // in both sets.
  const uint16_t key = KeyOfName(kDirectoryCapacityKeyName);
  for (bool altSet : {true, false}) {
    EXPECT_EQ(CommandOfKey(key, altSet), command::kDirectoryCapacity) << SetName(altSet);
  }
  EXPECT_EQ(row->built, pane::kBoth);
}

// --- The README's key table ------------------------------------------------

std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::string cell;
  for (size_t i = 1; i < line.size(); ++i) {
    if (line[i] == '|') {
      size_t a = cell.find_first_not_of(' '), b = cell.find_last_not_of(' ');
      cells.push_back(a == std::string::npos ? std::string() : cell.substr(a, b - a + 1));
      cell.clear();
    } else {
      cell += line[i];
    }
  }
  return cells;
}

// Splits a cell at its commas and trims the parts. Blank parts are left out, so an empty cell
// gives an empty list, which the table test reads as no keys in that set.
std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, ',')) {
    size_t a = part.find_first_not_of(' '), b = part.find_last_not_of(' ');
    if (a != std::string::npos) parts.push_back(part.substr(a, b - a + 1));
  }
  return parts;
}

// Joins the names with a comma and a blank. The README cell is compared with this text as it
// stands, so order and spacing count there too.
std::string Names(const KeyList& keys) {
  std::string text;
  for (uint16_t key : keys) text += (text.empty() ? "" : ", ") + KeyName(key);
  return text;
}

std::string Where(uint8_t panes) { return panes == pane::kBoth ? "both" : panes == pane::kFile ? "file pane" : "tree"; }

// The row a table line should be, for the message.
std::string RowFor(const CommandInfo& row) {
  return "| " + Names(row.altKeys) + " | " + Names(row.plainKeys) + " | " + Where(row.panes) + " | " +
         std::string(row.does) + (row.built == pane::kNone ? " (later)" : "") + " |";
}

bool EndsWith(const std::string& text, std::string_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Each line of the table names the keys of one command in both sets, where
// it works, and whether it is built; every command with keys has its line.
TEST(CommandRegistry, TheReadmeKeyTableSaysWhatTheRegistrySays) {
  std::ifstream readme(KVN_SOURCE_DIR "/README.md");
  ASSERT_TRUE(readme) << "README.md not found";
  std::string line;
  while (std::getline(readme, line) && line != "| ALT set | KEY set | Where | Does |") {
  }
  ASSERT_TRUE(readme) << "README.md has no table \"| ALT set | KEY set | Where | Does |\"";
  std::getline(readme, line);  // |---|---|---|---|

  std::map<uint16_t, int> lines;  // command code -> table lines naming it
  int number = 0;
  while (std::getline(readme, line) && !line.empty() && line[0] == '|') {
    ++number;
    const std::vector<std::string> cells = Cells(line);
    ASSERT_EQ(cells.size(), 4u) << "table line " << number << ": " << line;
    const std::vector<std::string> alt = Split(cells[0]), plain = Split(cells[1]);
    ASSERT_FALSE(alt.empty() && plain.empty()) << line;
    // The command is the one its first key gives.
    const std::string& first = alt.empty() ? plain[0] : alt[0];
    std::optional<uint16_t> code = CommandOfKey(KeyOfName(first), !alt.empty());
    ASSERT_TRUE(code) << first << " gives no command in the registry: " << line;
    const CommandInfo& row = *FindCommand(*code);
    ++lines[row.code];
    EXPECT_EQ(cells[0], Names(row.altKeys)) << "ALT set keys of " << row.name << ": " << line;
    EXPECT_EQ(cells[1], Names(row.plainKeys)) << "KEY set keys of " << row.name << ": " << line;
    EXPECT_EQ(cells[2], Where(row.panes)) << "where " << row.name << " applies: " << line;
    const std::string& does = cells[3];
    if (row.built == pane::kNone) {
      EXPECT_TRUE(EndsWith(does, "(later)")) << row.name << " is not built: " << line;
    } else {
      EXPECT_FALSE(EndsWith(does, "(later)")) << row.name << " is built: " << line;
      if (row.built != row.panes) {
        EXPECT_NE(does.find("later"), std::string::npos)
            << row.name << " is built only for the " << Where(row.built) << ": " << line;
      }
    }
  }
  for (const CommandInfo& row : Commands()) {
    if (row.altKeys.count == 0 && row.plainKeys.count == 0) continue;
    EXPECT_EQ(lines[row.code], 1) << "the README's key table should have one line for " << row.name << ", such as\n"
                                  << RowFor(row);
  }
}

// The README's table of the panes' frame items: one line for each item,
// naming its pane and saying what the registry says it does. An item that
// does a command's work is on the panes the command works in, and names
// the key that texts name for it.
TEST(CommandRegistry, TheReadmeFrameItemTableSaysWhatTheRegistrySays) {
  std::set<uint8_t> codes;
  for (const PaneItemInfo& item : PaneItems()) {
    EXPECT_TRUE(codes.insert(item.code).second) << item.text << " has the code of another item";
    if (item.command == 0) continue;
    const CommandInfo* row = FindCommand(item.command);
    ASSERT_NE(row, nullptr) << item.text;
    EXPECT_EQ(row->built & item.panes, item.panes)
        << item.text << " stands for " << row->name << ", which does not work on every pane of the item";
    if (!row->quotedKey.empty()) {
      EXPECT_TRUE(EndsWith(std::string(item.does), ", as " + std::string(row->quotedKey)))
          << item.text << " should name " << row->quotedKey;
    }
  }

  std::ifstream readme(KVN_SOURCE_DIR "/README.md");
  ASSERT_TRUE(readme) << "README.md not found";
  std::string line;
  while (std::getline(readme, line) && line != "| Item | Where | Does |") {
  }
  ASSERT_TRUE(readme) << "README.md has no table \"| Item | Where | Does |\"";
  std::getline(readme, line);  // |---|---|---|

  std::map<uint8_t, int> lines;  // hot-spot code -> table lines naming it
  while (std::getline(readme, line) && !line.empty() && line[0] == '|') {
    const std::vector<std::string> cells = Cells(line);
    ASSERT_EQ(cells.size(), 3u) << line;
    const PaneItemInfo* found = nullptr;
    for (const PaneItemInfo& item : PaneItems())
      if (cells[0] == item.text) found = &item;
    ASSERT_NE(found, nullptr) << "no frame item is called " << cells[0] << ": " << line;
    ++lines[found->code];
    EXPECT_EQ(cells[1], Where(found->panes)) << line;
    EXPECT_EQ(cells[2], found->does) << line;
  }
  for (const PaneItemInfo& item : PaneItems()) {
    EXPECT_EQ(lines[item.code], 1) << "the README's table of frame items should have one line for " << item.text
                                   << ", such as\n| " << item.text << " | " << Where(item.panes) << " | " << item.does
                                   << " |";
  }
}

}  // namespace
}  // namespace kvn

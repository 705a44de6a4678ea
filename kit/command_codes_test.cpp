#include "kit/command_codes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "kit/command_table.h"
#include "kit/keys.h"

namespace kit {
namespace {

// One number, one meaning: a list, the browser, the editor and the help
// window all read the codes of every component's first rows, and a program
// binds its own codes on top of the pack's in the same tables.
TEST(CommandCodes, EveryRowHasItsOwnCodeBelowTheProgramsOwn) {
  std::map<uint16_t, std::string_view> codes;
  std::set<std::string_view> names;
  for (const CommandCodeInfo& row : CommandCodes()) {
    auto [at, fresh] = codes.emplace(row.code, row.name);
    EXPECT_TRUE(fresh) << row.name << " has the code " << row.code << " of " << at->second;
    EXPECT_TRUE(names.insert(row.name).second) << row.name << " twice";
    EXPECT_LT(row.code, cmd::kFirstUserCommand) << row.name << " takes a code of the program's own";
    EXPECT_FALSE(row.does.empty()) << row.name;
  }
  // The help window's answers: a topic, back, the end of the help, a click
  // for the caller.
  const std::set<uint16_t> help = {cmd::kSelect, cmd::kQuit, cmd::kEndHelp, cmd::kMouseCommand};
  EXPECT_EQ(help.size(), 4u);
}

// Every key a table starts with gives a code of the rows, so a number bound
// by hand cannot stand for two commands.
TEST(CommandCodes, EveryDefaultKeyGivesACodeOfTheRows) {
  ResetCommandTables();
  const std::pair<TableKind, const char*> kinds[] = {
      {TableKind::PickList, "pick lists"},  {TableKind::Menu, "menus"},        {TableKind::LineEditor, "line editors"},
      {TableKind::Help, "the help window"}, {TableKind::Editor, "the editor"}, {TableKind::Browser, "the browser"},
  };
  for (auto [kind, what] : kinds) {
    const CommandTable& table = Commands(kind);
    int bound = 0;
    for (uint32_t key = 0; key <= 0xFFFF; ++key) {
      const uint16_t command = table.Lookup(uint16_t(key));
      if (command != cmd::kNone) ++bound;
      EXPECT_NE(FindCommandCode(command), nullptr)
          << what << ": key " << std::hex << key << " gives " << std::dec << command << ", which no row has";
      if (!table.IsPrefix(uint16_t(key))) continue;
      for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const uint16_t second = table.Lookup(uint16_t(key), key::Ctrl(letter));
        EXPECT_NE(FindCommandCode(second), nullptr) << what << ": keys " << std::hex << key << " Ctrl+" << letter
                                                    << " give " << std::dec << second << ", which no row has";
      }
    }
    EXPECT_GT(bound, 0) << what;
  }
}

// The rows are the pack's only allocation: no other header of the pack
// numbers a command of its own.
TEST(CommandCodes, NoOtherHeaderOfThePackNumbersACommand) {
  const std::filesystem::path kit = std::filesystem::path(KVN_SOURCE_DIR) / "kit";
  ASSERT_TRUE(std::filesystem::is_directory(kit)) << kit;
  for (const auto& entry : std::filesystem::directory_iterator(kit)) {
    const std::filesystem::path& path = entry.path();
    if (path.extension() != ".h" || path.filename() == "command_codes.h") continue;
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().find("namespace cmd"), std::string::npos)
        << path.filename() << " numbers commands of its own; give them rows in kit/command_codes.def";
  }
}

}  // namespace
}  // namespace kit

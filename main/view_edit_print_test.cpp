// The viewer, editor and printer commands reach their overlaid routines
// with the entry under the bar, from the panes they are built for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/command_registry.h"
#include "core/main_state.h"
#include "core/overlaid.h"
#include "kit/command_table.h"
#include "main/command_handlers.h"
#include "main/main_screen_testing.h"
#include "main/startup_screen.h"
#include "main/startup_steps.h"
#include "pc/console/headless.h"
#include "settings/config_block.h"
#include "settings/config_block_shipped.h"
#include "settings/panes.h"
#include "tests/kit/test_pc.h"

namespace kvn {
namespace {

namespace c = command;

// Takes the place of the overlaid routines and writes down each call with its argument, so a test
// can compare what was called, in which order and with which name. The functions are static so
// that their plain addresses fit the entries; the list is therefore shared and must be emptied
// before each case.
struct Log {
  static inline std::vector<std::string> calls;
  static void Open() { calls.push_back("open"); }
  static void Browse() { calls.push_back("browse"); }
  static void Edit(std::string_view name) { calls.push_back("edit " + std::string(name)); }
  static void Print(std::string_view name) { calls.push_back("print " + std::string(name)); }
  static void Printer(std::string_view what) { calls.push_back("printer " + std::string(what)); }
};

class ViewEditPrint : public kvn::testing::MainScreenTest {
 protected:
  ViewEditPrint() {
    pc_.WriteHostFile('C', "b.txt", "x");
    pc_.MakeHostDir('C', "dos");
    ShowMainScreen();
    entries_.OpenCurrentFile = &Log::Open;
    entries_.ViewFileOrAsk = &Log::Browse;
    entries_.EditFile = &Log::Edit;
    entries_.PrintFile = &Log::Print;
    entries_.PrinterCommand = &Log::Printer;
    UseOverlaidEntries(&entries_);
  }
  // Handed over by address, so it has to outlive every dispatch; as a member of the fixture it
  // lasts for the whole test body.
  OverlaidEntries entries_{};
};

TEST_F(ViewEditPrint, CommandsCallTheirRoutinesWithTheEntryUnderTheBar) {
  FilePaneList& file = *FilePane();
  file.Read();
  // Entries count from 1. The bar is put on B.TXT by name, not by position, because the file
  // pane's commands take their argument from the entry under it.
  for (uint16_t i = 1; i <= file.ItemCount(); ++i)
    if (file.Entry(i).Name() == "B.TXT") file.SetCurrent(i);
  // `calls` is the whole expected log, so an empty list also proves that no recorded routine ran.
  // Printing from the tree passes an empty name, which is logged as "print " with its trailing
  // space.
  struct Case {
    bool filePane;
    uint16_t code;
    const char* editor;  // EditorProgram
    std::vector<std::string> calls;
    bool fileReRead;
  };
  // clang-format off
  const Case cases[] = {
    {true,  c::kSelect,    "", {"open"},               false},
    {true,  c::kBrowse,    "", {"browse"},             false},
    {false, c::kBrowse,    "", {"browse"},             false},
    {true,  c::kEdit,      "", {"edit C:\\B.TXT"},     true},
    {true,  c::kEditToo,   "", {"edit C:\\B.TXT"},     true},
    // With an editor program the editor runs instead (as a program: not
    // through the built-in editor), and the pane is read again all the same.
    {true,  c::kEdit,      "C:\\ED.EXE", {},           true},
    {true,  c::kPrint,     "", {"print C:\\B.TXT"},    false},
    {false, c::kPrint,     "", {"print "},             false},
    {true,  c::kLineFeed,  "", {"printer LINE"},       false},
    {false, c::kFormFeed,  "", {"printer FORM"},       false},
  };
  // clang-format on
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.code) + (k.filePane ? " file" : " tree"));
    // Set for every case, the empty name included, or the editor program of one case would still
    // be in force in the next.
    Config().EditorProgram.Set(k.editor);
    // Reading the pane here settles a re-read still due from the case before, so ReadDue below
    // tells only what this command asked for.
    file.Read();
    Log::calls.clear();
    k.filePane ? DispatchFileCommand(k.code) : DispatchTreeCommand(k.code);
    EXPECT_EQ(Log::calls, k.calls);
    EXPECT_EQ(file.ReadDue(), k.fileReRead);
  }
}

}  // namespace
}  // namespace kvn

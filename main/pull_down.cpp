#include "main/pull_down.h"

#include <string>

#include "core/command_registry.h"
#include "core/main_state.h"
#include "core/menu_choices.h"
#include "core/overlaid.h"
#include "kit/help_line.h"
#include "kit/input.h"
#include "kit/keys.h"
#include "kit/menu.h"
#include "kit/screen.h"
#include "main/command_handlers.h"
#include "main/command_loop.h"
#include "settings/config_block.h"
#include "settings/config_dialog.h"
#include "settings/panes.h"

namespace kvn {

namespace {
constexpr uint8_t kErrorAttr = 0x4E;

uint8_t ActivePaneBits() { return CurrentPane() == ActivePane::File ? pane::kFile : pane::kTree; }

// Pre: building a menu failed with `code`. The message waits for one key
// or button.
void BuildFailed(std::string_view what, int code) {
  kit::WriteAt(std::string(what) + std::to_string(code) + " press key or mouse... ", kit::ScreenHeight(), 1,
               kErrorAttr);
  if (kit::key::IsMouseCode(kit::ReadKeyOrButton())) kit::WaitForButtonRelease();
}

// From the file pane the tree reads the drive at once and the file pane its
// directory; from the tree the read comes with the tree's next turn.
void Rescan(uint8_t activePane) {
  kit::FillCells(kit::ScreenHeight(), 1, 80, ' ', 0x07);
  ShowScanning();
  TreePaneList* tree = TreePane();
  if (!tree) return;
  tree->Tree().RequestRead();
  if (activePane != pane::kFile) return;
  tree->ReadIfDue();
  tree->Redraw();
  if (FilePane()) FilePane()->RequestRead();
}

void RunOwnChoice(uint8_t choice, uint8_t activePane) {
  switch (choice) {
    case 21: Rescan(activePane); break;
    case 30: ShowBranchTotals(activePane == pane::kFile ? kFilePaneArg : kTreePaneArg); break;
    case 33: CompareDirectories(activePane == pane::kFile ? kFilePaneArg : kTreePaneArg); break;
    case 41: AskConfigStep(ConfigStep::Unzip); break;
    case 42: AskConfigStep(ConfigStep::Zip); break;
    case 43: AskConfigStep(ConfigStep::Lharc); break;
    case 47: AskConfigStep(ConfigStep::Editor); break;
    case 48: AskConfigStep(ConfigStep::Pause); break;
    case 49: AskConfigStep(ConfigStep::ExitPrompt); break;
    case 52: AskConfigStep(ConfigStep::SkipSame); break;
    case 57: AskConfigStep(ConfigStep::AppMenu); break;
    default: break;
  }
}
}  // namespace

void RunMenuChoice(uint8_t choice, uint8_t activePane) {
  const MenuChoiceRow* row = FindMenuChoice(choice);
  if (!row || !StateOf(*row, activePane).available) return;
  switch (row->action) {
    case MenuAction::Command: DispatchCommand(row->command, activePane); break;
    case MenuAction::FileCommand: DispatchCommand(row->command, pane::kFile); break;
    case MenuAction::Own: RunOwnChoice(choice, activePane); break;
  }
}

void ShowPullDownMenu() {
  kit::HideMouse();
  kit::Menu menu;
  const uint8_t activePane = ActivePaneBits();
  if (int code = BuildMenu(menu, Config().Colors, activePane)) {
    BuildFailed(" Error initializing menu: ", code);
    kit::ShowMouse();
    return;
  }
  menu.SetErrorRoutine([](uint16_t, std::string_view message) { PaneErrorHandler(message); });
  kit::HelpLine line;
  if (int code = BuildHelpLine(line)) {
    BuildFailed(" Error initializing help line menu: ", code);
    kit::ShowMouse();
    return;
  }
  menu.SetHelpLine(&line);
  line.Draw();
  // The pointer shows while the menu reads the mouse.
  kit::ShowMouse();
  menu.Process();
  kit::HideMouse();
  line.Erase();
  menu.Erase();
  // The pointer comes back whichever way the menu ended, so the main screen
  // never loses it.
  kit::ShowMouse();
  if (menu.LastCommand() != kit::cmd::kSelect) return;
  RunMenuChoice(uint8_t(menu.Choice()), activePane);
}

}  // namespace kvn

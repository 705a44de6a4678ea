/*
 * Runs the active pane until it returns a command code, hands that code to the dispatcher, and
 * repeats until a quit is confirmed or a pane is missing. Handlers steer the loop through shared
 * state: gActive picks the pane to run, and QuitRequested ends the inner loop. ExitSequence
 * disposes of both panes, so no turn may follow it.
 */
#include "main/command_loop.h"

#include "common/ask_yes_no.h"
#include "common/flush_keyboard.h"
#include "core/main_state.h"
#include "kit/input.h"
#include "kit/screen.h"
#include "main/command_handlers.h"
#include "settings/config_block.h"
#include "settings/panes.h"
#include "settings/store_config.h"

namespace kvn {

namespace {
ActivePane gActive = ActivePane::Tree;
}  // namespace

ActivePane CurrentPane() { return gActive; }
void SetActivePane(ActivePane pane) { gActive = pane; }

void CommandTurn() {
  kit::SetMouseWindow(1, 1, kit::ScreenWidth(), kit::ScreenHeight());
  kit::FlushMouseQueue();
  common::FlushKeyboard();
  kit::HideCursor();

  if (gActive == ActivePane::File && FilePane()) {
    FilePaneList& file = *FilePane();
    SelectPane(ActivePane::File);
    file.AdaptToScreen();
    if (file.OnScreen()) file.DrawFrame();
    DispatchFileCommand(file.Process());
  }
  if (gActive == ActivePane::Tree && TreePane() && !Main().QuitRequested) {
    TreePaneList& tree = *TreePane();
    ShowScanning();
    SelectPane(ActivePane::Tree);
    tree.AdaptToScreen();
    if (tree.OnScreen()) tree.DrawFrame();
    // Handed over before Process on each tree turn, because a drive command from either pane may
    // have changed CurrentDrive since the last one.
    tree.Tree().SetTreeDrive(Main().CurrentDrive);
    DispatchTreeCommand(tree.Process());
  }
}

bool QuitConfirmed() {
  if (Config().SkipExitPrompt != 0) return true;
  bool yes = common::AskYesNo(Main().QuitEscaped, "   Do you want to QUIT Kestravolin ?");
  kit::FullScreenWindow();
  return yes;
}

void ExitSequence() {
  // What start-up left for later reaches the program file too.
  kit::RunDeferredWork();
  DisposeTreePane();
  DisposeFilePane();
  if (kit::ScreenHeight() > 25) kit::SelectFont8x8(false);
  kit::FullScreenWindow();
  // The count runs on from row to row: 80 columns by 25 rows make 2000 cells.
  kit::FillCells(1, 1, kit::ScreenWidth() * kit::ScreenHeight(), ' ', 0x07);
  kit::HideMouse();
  StoreConfigBlock(true);
  kit::FillCells(1, 1, kit::ScreenWidth() * kit::ScreenHeight(), ' ', 0x07);
  kit::SetBlink(true);
  kit::NormalCursor();
  kit::GotoRowCol(1, 1);
}

int CommandLoop() {
  // Without both panes there is no screen to come back to: nothing to ask.
  auto panes = [] { return TreePane() != nullptr && FilePane() != nullptr; };
  while (panes()) {
    Main().QuitRequested = false;
    while (!Main().QuitRequested && panes()) CommandTurn();
    // A missing pane leaves without the question. After a "no" the outer loop clears
    // QuitRequested, and gActive still names the pane to resume.
    if (!panes() || QuitConfirmed()) break;
  }
  ExitSequence();
  return 0;
}

}  // namespace kvn

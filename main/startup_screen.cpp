#include "main/startup_screen.h"

#include "common/dialog_colors.h"
#include "common/flush_keyboard.h"
#include "core/main_state.h"
#include "kit/command_table.h"
#include "kit/input.h"
#include "kit/screen.h"
#include "main/backdrop.h"
#include "main/command_loop.h"
#include "main/startup_steps.h"
#include "pc/bios/keyboard.h"
#include "run/app_menu.h"
#include "settings/bottom_message.h"
#include "settings/config_block.h"
#include "settings/help_index.h"
#include "settings/info_panel.h"
#include "settings/panes.h"

namespace kvn {

namespace {
constexpr uint8_t kMoveShape = 0x12;    // ↕ while a window is dragged
constexpr uint8_t kResizeShape = 0x1D;  // ↔ while it is resized

// Limit and target differ for the help window: on 25 rows a bottom of 24 stays, but 30 becomes 22.
void FitBottom(WindowRect& rect, int limit, int to) {
  if (rect.y2 > limit) rect.y2 = uint8_t(to);
}
}  // namespace

void FitWindowsToScreen() {
  ConfigBlock& config = Config();
  const int h = kit::ScreenHeight();
  FitBottom(config.FileWindow, h - 3, h - 3);
  FitBottom(config.TreeWindow, h - 3, h - 3);
  // The help window may reach the last rows; only one past the screen is cut.
  FitBottom(config.HelpWindow, h, h - 3);
}

void SetUpMouse() {
  // Without a mouse the tables keep the mouse off and the keyboard does everything.
  if (!kit::MouseInstalled()) return;
  kit::InitMouse();
  const uint16_t attr = PairAttr(kMousePair);
  // Attribute in the high byte, character in the low one: 0x1E and 0x04 give 0x1E04.
  const uint16_t cell = uint16_t(attr << 8 | Config().MouseCursorChar);
  // The zero mask keeps nothing of the cell beneath, so the pointer replaces it whole.
  kit::SetTextPointer(0x0000, cell);
  const kit::CommandTable::PointerShapes shapes{cell, uint16_t(attr << 8 | kMoveShape),
                                                uint16_t(attr << 8 | kResizeShape)};
  for (kit::TableKind kind : {kit::TableKind::PickList, kit::TableKind::Help, kit::TableKind::Menu}) {
    kit::CommandTable& table = kit::Commands(kind);
    table.EnableMouse(true);
    table.SetPointerShapes(shapes);
  }
}

void AttachHelpHook() {
  kit::CommandTable::HelpHandler handler = [] { HelpHook(); };
  for (kit::TableKind kind :
       {kit::TableKind::PickList, kit::TableKind::Menu, kit::TableKind::Editor, kit::TableKind::Browser})
    kit::Commands(kind).SetHelpHandler(handler);
}

void ApplyKeyMode() {
  const bool altMode = Config().KeyMode == 0;
  if (FilePane()) FilePane()->SetSearch(altMode);
  Config().KeyModeLabel.Set(KeyModeLabelFor(altMode));
}

void PrepareMainScreen() {
  ConfigBlock& config = Config();
  kit::SetTextAttr(0x07);
  if (config.TallScreen == 1 && int(kit::CurrentDisplay()) >= int(pc::DisplayClass::Ega)) kit::SelectFont8x8(true);
  FitWindowsToScreen();
  Main().UpperCaseNames = (pc::ShiftFlags() & pc::shift::kCapsLock) != 0;
  SetUpMouse();
  AttachHelpHook();
  // The questions and prompts draw with the configuration's colours, as
  // every window does.
  common::SetDialogColors(&config.Colors);
  kit::HideCursor();
  kit::SetBlink(false);

  kit::HideMouse();
  DrawBackdrop();
  SetBeneathPanes([](const kit::CellRect& c) { RestoreBackdrop(c.x1, c.y1, c.x2, c.y2); });
  BottomMessage(ScanningMessage(Main().CurrentDrive));
  CreateTreePane();
  CreateFilePane();
  // Both panes are first read in the directory the program was started
  // from: the tree's bar goes to it and the file pane lists it. Only then
  // does the program move to the root of its drive.
  TreePane()->ReadIfDue();
  FilePane()->Read();
  MoveToRoot();

  FilePane()->SetActive(false);
  FilePane()->Draw();
  SetActivePane(ActivePane::Tree);
  TreePane()->SetActive(true);
  TreePane()->Draw();
  kit::ShowMouse();
  common::FlushKeyboard();

  ApplyKeyMode();
  if (Config().StartWithAppMenu) {
    // The menu stands on the main screen as the loop shows it: the info
    // panel in place of the backdrop's top rows and the scanning message.
    ShowTreeInfo();
    ShowAppMenu();
  }
}

int RunMainScreen() {
  PrepareMainScreen();
  return CommandLoop();
}

}  // namespace kvn

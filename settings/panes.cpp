#include "settings/panes.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "core/main_state.h"
#include "core/start_messages.h"
#include "kit/dos_services.h"
#include "kit/input.h"
#include "kit/keys.h"
#include "kit/paths.h"
#include "kit/screen.h"
#include "pc/dos/dirs.h"
#include "pc/program/termination.h"
#include "pc/video/video.h"
#include "settings/config_block.h"
#include "settings/info_panel.h"
#include "settings/panes_frame.h"

namespace kvn {
namespace {

std::unique_ptr<TreePaneList> treePane;
std::unique_ptr<FilePaneList> filePane;

// The program ends from inside a pane: the PC gives the terminal back and
// the parting lines stay visible. The panes' buffers lie in the PC's memory,
// which ends with it, so the panes are let go without being destroyed (one
// of them may be the caller).
[[noreturn]] void EndProgram(int exitCode) {
  (void)treePane.release();
  (void)filePane.release();
  pc::TerminateProgram(exitCode);
}

// A retry of something that is gone would fail for ever and leave Esc, which
// ends the program without storing the settings, as the only way out; such
// a retry starts from the start-up drive's root instead.
bool RetryTreeRead(uint16_t code, std::string_view message) {
  PaneErrorHandler(message);
  const std::string& root = Main().RootDir;
  if (treePane && !root.empty() && !kit::DriveValid(treePane->Tree().TreeDrive())) {
    treePane->Tree().SetTreeDrive(root[0]);
    Main().CurrentDrive = root[0];
  }
  return true;
}

bool RetryFileRead(uint16_t code, std::string_view message) {
  PaneErrorHandler(message);
  const std::string& root = Main().RootDir;
  if (filePane && !root.empty() && !kit::DirectoryExists(filePane->Directory())) {
    filePane->SetMask(kit::AddBackslash(root) + filePane->Mask(), pc::FileAttr::kAnyFile);
  }
  return true;
}

// A pane keeps no copy of what it covers: what it leaves when it moves,
// shrinks or goes is drawn again by this.
kit::Window::Uncover beneathPanes;

}  // namespace

TreePaneList* TreePane() { return treePane.get(); }

void SetBeneathPanes(kit::Window::Uncover uncover) {
  beneathPanes = std::move(uncover);
  if (treePane) treePane->SetUncover(beneathPanes);
  if (filePane) filePane->SetUncover(beneathPanes);
}
FilePaneList* FilePane() { return filePane.get(); }

int32_t TreePaneBufferBytes(int32_t treeBufferBytes) {
  if (treeBufferBytes <= 0) return 0;
  // The largest capacity the dialog takes leaves no room in 32 bits for the
  // root's entry; the tree cuts its buffer far below that anyway.
  const int64_t bytes = int64_t{treeBufferBytes} + int64_t{sizeof(TreeEntry)};
  return int32_t(std::min<int64_t>(bytes, std::numeric_limits<int32_t>::max()));
}

void CreateTreePane() {
  auto pane = std::make_unique<TreePaneList>();
  // The capacity counts the directories below the root, as the capacity
  // dialog counts a drive's: the root takes one entry more, so that the
  // count the dialog shows, entered, makes every directory fit.
  if (pane->Build(RectOf(Config().TreeWindow), PaneColors(), TreePaneBufferBytes(Config().TreeBufferBytes)) != 0) {
    WriteLine("Kestravolin failed (NewPath)...");
    EndProgram(kExitOk);
  }
  pane->SetErrorRoutine(RetryTreeRead);
  pane->Tree().SetErrorRoutine(RetryTreeRead);
  pane->SetUncover(beneathPanes);
  TreePaneList* self = pane.get();
  pane->SetChangeHandler([self] {
    self->Tree().Select(self->Current());
    ShowTreeInfo();
  });
  pane->Tree().SetTreeDrive(Main().CurrentDrive);
  pane->Tree().AddTreeOptions(kTreeUpperCase | kTreeTotals | kTreeFlagCurrent);
  pane->Tree().RequestRead();
  pane->UseBranchLines(Config().TreeLines != 0);
  treePane = std::move(pane);
}

void CreateFilePane() {
  auto pane = std::make_unique<FilePaneList>();
  if (pane->Build(RectOf(Config().FileWindow), PaneColors(), Config().BriefList != 0,
                  [] { return Main().UpperCaseNames; }) != 0) {
    WriteLine("Kestravolin failed (NewDir)...");
    EndProgram(kExitOk);
  }
  pane->SetErrorRoutine(RetryFileRead);
  pane->SetFallback(Main().RootDir);
  pane->SetUncover(beneathPanes);
  FilePaneList* self = pane.get();
  pane->SetChangeHandler([self] {
    self->ShowListNotice();
    ShowItemInfo();
  });
  pane->SetMask(Config().FileMask.View(), pc::FileAttr::kAnyFile);
  filePane = std::move(pane);
}

void DisposeTreePane() {
  if (treePane && treePane->OnScreen()) treePane->Erase();
  treePane.reset();
}

void DisposeFilePane() {
  if (filePane && filePane->OnScreen()) filePane->Erase();
  filePane.reset();
}

void ToggleListStyle(uint8_t pane) {
  ConfigBlock& config = Config();
  if (pane == kFilePaneArg) {
    config.BriefList = config.BriefList == 0 ? 1 : 0;
    if (filePane) {
      filePane->UseBriefLines(config.BriefList != 0);
      filePane->Redraw();
    }
  } else if (pane == kTreePaneArg) {
    config.TreeLines = config.TreeLines == 0 ? 1 : 0;
    if (treePane) {
      treePane->UseBranchLines(config.TreeLines != 0);
      treePane->Redraw();
    }
  }
}

void PaneErrorHandler(std::string_view message) {
  pc::Bell();
  int height = kit::ScreenHeight();
  kit::WriteCentered(message, height - 1, 1, 80, 0x4F);
  kit::WriteCentered("Press key or mouse to try again, <ESC> to Quit Kestravolin.", height, 1, 80, 0x4E);
  kit::FillCells(1, 1, 80, ' ', 0xF0);
  uint16_t key = kit::ReadKeyOrButton();
  if (key == kit::key::kEsc) EndProgram(kExitFailed);
  // The button is still held: let it go so that the retry does not read it
  // as a click of its own.
  if (kit::key::IsMouseCode(key)) kit::WaitForButtonRelease();
  const std::string& root = Main().RootDir;
  if (!root.empty()) {
    kit::SelectDrive(root[0]);
    pc::ChangeDir(root);
  }
}

void ShowZoomState(kit::Window& pane, int zoomItem) {
  pane.SetFrameItemText(zoomItem, std::string(1, pane.Zoomed() ? kZoomedMark : kUnzoomedMark));
  if (pane.OnScreen()) pane.DrawFrame();
}

}  // namespace kvn

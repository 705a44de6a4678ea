// The two panes over drive C:'s root for the tests of the operations that
// act on them, as start-up shows them (without its other steps).
#pragma once

#include "core/main_state.h"
#include "kit/screen.h"
#include "pc/dos/dirs.h"
#include "pc/dos/errors.h"
#include "settings/panes.h"

namespace kvn::ovr::fixture {

inline void ShowPanesAtRoot() {
  Main().CurrentDrive = 'C';
  Main().RootDir = "C:\\";
  Main().FileSpec = "C";
  pc::ChangeDir("C:\\");
  pc::DosError();
  kit::SetTextAttr(0x07);
  CreateTreePane();
  CreateFilePane();
  TreePane()->ReadIfDue();
  FilePane()->Read();
  FilePane()->SetActive(false);
  FilePane()->Draw();
  TreePane()->SetActive(true);
  TreePane()->Draw();
}

}  // namespace kvn::ovr::fixture

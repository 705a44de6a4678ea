/*
 * Passes over a missing pane, an empty list (entry 0) and a directory, then compares the extension
 * in upper case, so run.bat starts just as RUN.BAT does.
 */
#include "ovr/open_current_file.h"

#include <string>

#include "kit/paths.h"
#include "kit/strings.h"
#include "run/program_runner.h"
#include "settings/panes.h"

namespace kvn::ovr {

void OpenCurrentFile() {
  FilePaneList* file = FilePane();
  if (!file || file->Current() == 0 || file->Entry(file->Current()).IsDirectory()) return;
  std::string name = kit::CutTo(file->CurrentName(), 79);
  const std::string ext = kit::UpperCase(kit::ExtPart(name));
  if (ext != "COM" && ext != "EXE" && ext != "BAT") return;
  RunProgram(name, false);
  file->RequestRead();
}

}  // namespace kvn::ovr

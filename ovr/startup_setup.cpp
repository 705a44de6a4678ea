#include "ovr/startup_setup.h"

#include "kit/command_table.h"
#include "ovr/archive_contents.h"
#include "ovr/open_commands.h"
#include "pc/dos/paths.h"
#include "settings/config_block_shipped.h"

namespace kvn::ovr {

bool UsableWindow(const WindowRect& rect) {
  // Corners count from 1, and a difference of two leaves one inner cell: 10,10 to 12,12 encloses
  // just 11,11, while an x2 of 11 encloses nothing.
  return rect.x1 >= 1 && rect.y1 >= 1 && rect.x2 >= rect.x1 + 2 && rect.y2 >= rect.y1 + 2;
}

void StartupSetup() {
  kit::ResetCommandTables();
  pc::SetFullNameLimit(79);
  ConfigBlock& config = Config();
  if (!UsableWindow(config.FileWindow)) config.FileWindow = shipped::kFileWindow;
  if (!UsableWindow(config.TreeWindow)) config.TreeWindow = shipped::kTreeWindow;
  if (!UsableWindow(config.HelpWindow)) config.HelpWindow = shipped::kHelpWindow;
  if (config.TreeBufferBytes <= 0) config.TreeBufferBytes = kShippedTreeBufferBytes;
  // A mask the file pane cannot list would stop every start at its error,
  // with Esc, which leaves without storing, the only way on.
  const std::string_view mask = config.FileMask.View();
  if (mask.empty() || !FileMaskFault(mask).empty()) config.FileMask.Set("*.*");
  // What a program killed while it showed an archive member left behind.
  RemoveLeftoverViews();
}

}  // namespace kvn::ovr

// The mask of the files the file pane lists, and the switch of the key set.
#include <cstdint>
#include <string>

#include "common/prompt_line.h"
#include "core/main_state.h"
#include "kit/paths.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "ovr/bottom_rows.h"
#include "ovr/key_sets.h"
#include "ovr/open_commands.h"
#include "settings/config_block.h"
#include "settings/info_panel.h"
#include "settings/panes.h"

namespace kvn::ovr {

namespace {
constexpr size_t kMaxMask = 12;
constexpr uint8_t kAllEntries = 0x3F;
}  // namespace

std::string FileMaskFault(std::string_view mask) {
  if (mask.size() > kMaxMask) return " A file mask has at most 12 characters, such as *.TXT ";
  if (mask.find_first_of("\\/:") != std::string_view::npos)
    return " A file mask has no path: only a name such as *.TXT ";
  const size_t dot = mask.find('.');
  const std::string_view name = mask.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? std::string_view() : mask.substr(dot + 1);
  if (name.size() > 8 || ext.size() > 3 || ext.find('.') != std::string_view::npos)
    return " A file mask is a name of 8 and an extension of 3 characters at most ";
  if (mask.find_first_of("\"<>|+=;,[] ") != std::string_view::npos)
    return " A file mask cannot hold \" < > | + = ; , [ ] or blanks ";
  // Names on the drives hold plain ASCII only: a mask with anything else
  // matches no name, and DOS refuses it as a path it cannot find.
  for (char c : mask)
    if (uint8_t(c) < 0x21 || uint8_t(c) > 0x7E) return " A file mask holds plain letters, digits and signs only ";
  if (name.empty()) return " A file mask begins with a name, such as *.TXT ";
  return {};
}

// An empty answer lists every file again.
void ChooseFileMask(uint8_t) {
  std::string mask = Config().FileMask.Get();
  bool accepted = false;
  BlankBottomRows();
  ShowHint(" ie. *.TXT  or  A*.*   (a name and extension, no path) ");
  common::PromptLine(" File mask: ", mask, kit::ScreenHeight(), 1, int(kMaxMask) + 20, 14, accepted);
  BlankBottomRows();
  if (!accepted) return;
  mask = kit::UpperCase(kit::Trim(mask));
  if (mask.empty()) mask = "*.*";
  if (std::string fault = FileMaskFault(mask); !fault.empty()) {
    TellAndWait(fault);
    return;
  }
  Config().FileMask.Set(mask);
  FilePaneList* file = FilePane();
  if (!file) return;
  const std::string pathAndMask = kit::AddBackslash(file->Directory()) + mask;
  Main().FileSpec = pathAndMask;
  file->SetMask(pathAndMask, kAllEntries);
  // Read at once, so that also from the tree the pane shows what it lists.
  if (file->Read()) file->ShowMask();
  if (file->OnScreen()) file->Redraw();
}

void ToggleKeyMode() {
  ConfigBlock& config = Config();
  config.KeyMode = config.KeyMode == 0 ? 1 : 0;
  const bool altSet = config.KeyMode == 0;
  if (altSet) {
    BindAltKeys();
  } else {
    BindPlainKeys();
  }
  if (FilePane()) FilePane()->SetSearch(altSet);
  config.KeyModeLabel.Set(KeyModeLabelFor(altSet));
  ShowTreeInfo();
}

}  // namespace kvn::ovr

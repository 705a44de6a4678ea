#include "run/archive_front_end.h"

#include <string>

#include "common/ask_yes_no.h"
#include "common/bottom_rows.h"
#include "common/flush_keyboard.h"
#include "common/make_dirs.h"
#include "common/prompt_line.h"
#include "kit/input.h"
#include "kit/paths.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "pc/bios/keyboard.h"
#include "pc/dos/errors.h"
#include "run/program_runner.h"
#include "settings/config_block.h"

namespace kvn {

namespace {

constexpr uint8_t kHintAttr = 0xE0;
constexpr uint8_t kCautionAttr = 0x4F;
constexpr uint8_t kMissingAttr = 0x4E;
constexpr int kMaxName = 79;
constexpr int kFieldWidth = 40;

void BlankRow(int row) { kit::FillCells(row, 1, kit::ScreenWidth(), ' ', 0x07); }

}  // namespace

void ShowNotConfigured() {
  kit::WriteAt(" compress/uncompress not configured! [Configure CTRL/Z]  press key or mouse ", kit::ScreenHeight(), 1,
               kCautionAttr);
  while (!kit::KeyOrButtonPressed()) pc::WaitForInput(-1);
}

void CompressFiles(std::string_view fileSpec, const ProgramRunner& run) {
  const int h = kit::ScreenHeight();
  ConfigBlock& config = Config();
  const bool askEdit = kit::ExtPart(fileSpec) == "*";
  if (askEdit) kit::WriteAt(" More than one file was selected you may want to edit *.* ", h - 1, 1, kHintAttr);
  else kit::WriteAt(" Add " + kit::FilePart(fileSpec) + " to compress file ", h - 1, 1, kHintAttr);
  std::string archive = config.PackArchive.Get();
  bool accepted = false;
  common::PromptLine(" ie C:\\STORE.ZIP, C:\\STORE.LZH  Compress File: ", archive, h, 1, kMaxName, kFieldWidth,
                     accepted);
  if (accepted) config.PackArchive.Set(archive);
  const std::string type = kit::UpperCase(kit::ExtPart(config.PackArchive.Get()));
  if (type != "LZH" && type != "ZIP") return;
  if ((type == "LZH" && config.LharcProgram.Get().empty()) || (type == "ZIP" && config.ZipProgram.Get().empty())) {
    ShowNotConfigured();
    return;
  }
  if (!accepted) return;
  common::FlushKeyboard();
  const std::string program = type == "LZH" ? config.LharcProgram.Get() : config.ZipProgram.Get();
  const std::string verb = type == "LZH" ? "A" : "-A";
  // An archiver that fails leaves its lines on the screen to be read.
  PauseWhenChildFails keepOutput;
  run(program + " " + verb + " " + config.PackArchive.Get() + " " + std::string(fileSpec), askEdit);
}

void UncompressArchive(std::string_view archiveFile, const ProgramRunner& run) {
  const int h = kit::ScreenHeight();
  ConfigBlock& config = Config();
  const std::string type = kit::UpperCase(kit::ExtPart(archiveFile));
  if (type != "LZH" && type != "ZIP") return;
  if ((type == "LZH" && config.LharcProgram.Get().empty()) || (type == "ZIP" && config.UnzipProgram.Get().empty())) {
    ShowNotConfigured();
    return;
  }
  BlankRow(h);
  std::string target = kit::DirPart(config.UnpackTarget.Get());
  config.UnpackTarget.Set(target);
  kit::WriteAt(" Example: C:\\DOS   [blank line equals same directory] ", h - 1, 1, kHintAttr);
  bool accepted = false;
  common::PromptLine(" UnCompress " + kit::FilePart(archiveFile) + " to ? ", target, h, 1, kMaxName, kFieldWidth,
                     accepted);
  BlankRow(h - 1);
  if (!accepted) return;
  target = kit::AddBackslash(target);
  if (target == "\\") {
    target = kit::AddBackslash(kit::DirPart(archiveFile));
  } else if (!common::DirExists(kit::DirPart(target))) {
    kit::WriteAt(" " + kit::DirPart(target) + " * ", h, 1, kMissingAttr);
    bool escaped = false;
    bool yes = common::AskYesNo(escaped, " Make new directory ? ");
    common::BlankBottomRows();
    if (!yes) {
      config.UnpackTarget.Set(target);
      return;
    }
    common::MakeDirs(kit::DirPart(target));
    if (pc::DosError() != 0) {
      config.UnpackTarget.Set(target);
      common::SoundBell();
      return;
    }
  }
  config.UnpackTarget.Set(target);
  const std::string program = type == "LZH" ? config.LharcProgram.Get() + " X" : config.UnzipProgram.Get();
  PauseWhenChildFails keepOutput;
  run(program + " " + std::string(archiveFile) + " " + target, false);
}

}  // namespace kvn

/*
 * Takes start-up through its first DOS steps: the version check, the start drive and directory,
 * the move to the root and the archiver search. The steps share CurrentDrive and RootDir in the
 * main state and the start directory kept for the program file. TakeStartDrive must run before
 * MoveToRoot, which needs RootDir and changes the very directory to be remembered. The deferred
 * search needs both values too, since it goes back to that directory for a moment.
 */
#include "main/startup_steps.h"

#include <string>

#include "core/main_state.h"
#include "kit/dos_services.h"
#include "kit/input.h"
#include "kit/strings.h"
#include "pc/boot/boot.h"
#include "pc/dos/dirs.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "settings/config_block.h"
#include "settings/store_config.h"

namespace kvn {
namespace {

constexpr uint16_t kLowestDos = 0x031E;  // 3.30

}  // namespace

uint16_t DosVersionWord() {
  uint16_t version = pc::DosVersion();  // AL major, AH minor
  // DOS gives the major number in the low byte, so the bytes are swapped to let versions compare
  // as plain numbers: 3.30 arrives as 0x1E03 and becomes 0x031E.
  return uint16_t((version & 0xFF) << 8 | version >> 8);
}

bool CheckDosVersion() {
  if (DosVersionWord() >= kLowestDos) return true;
  WriteLine(" Kestravolin requires DOS V3.3 or greater ! ");
  return false;
}

void CompleteArchiverSettings() {
  ConfigBlock& c = Config();
  struct Archiver {
    ShortString<255>& field;
    const char* program;
  };
  // clang-format off
  // Field                program
  Archiver archivers[] = {
    {c.UnzipProgram,      "PKUNZIP.EXE"},
    {c.ZipProgram,        "PKZIP.EXE"},
    {c.LharcProgram,      "LHARC.EXE"},
  };
  // clang-format on
  for (auto& a : archivers) {
    if (!a.field.Empty()) continue;
    std::string full;
    if (kit::FindOnPath(a.program, full)) a.field.Set(full);
  }
  pc::DosError();  // a search that found nothing leaves no error behind
}

void CompleteArchiverSettingsLater() {
  kit::Defer([] {
    const uint8_t drive = uint8_t(Main().CurrentDrive - 'A' + 1);
    std::string here;
    // The current directory is read before it is changed, so `moved` is true only when there is a
    // place to return to. If a step fails or no start directory is known, the search still runs,
    // from the directory then current.
    const bool moved = pc::GetCurrentDir(drive, here) == pc::kDosOk && !ProgramStartDir().empty() &&
                       pc::ChangeDir(ProgramStartDir()) == pc::kDosOk;
    CompleteArchiverSettings();
    if (moved) pc::ChangeDir(here);
    pc::DosError();
  });
}

void TakeStartDrive() {
  MainState& m = Main();
  m.CurrentDrive = kit::CurrentDriveLetter();
  m.FileSpec = std::string(1, m.CurrentDrive);
  m.RootDir = m.FileSpec + ":\\";
  std::string startDir;
  if (pc::GetCurrentDir(uint8_t(m.CurrentDrive - 'A' + 1), startDir) == pc::kDosOk) SetProgramStartDir(startDir);
  pc::DosError();
}

void MoveToRoot() {
  pc::ChangeDir(Main().RootDir);  // a failure is of no consequence here
  pc::DosError();
}

}  // namespace kvn

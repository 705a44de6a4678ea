#include "settings/config_dialog.h"

#include <string>

#include "common/ask_yes_no.h"
#include "common/prompt_line.h"
#include "kit/dos_services.h"
#include "kit/input.h"
#include "kit/keys.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "settings/config_block.h"
#include "settings/config_questions.h"
#include "settings/store_config.h"

namespace kvn {
namespace {

constexpr uint8_t kHintAttr = 0xF0;
constexpr uint8_t kNameAttr = 0x07;
constexpr uint8_t kMissingAttr = 0x4E;
constexpr uint8_t kBlankAttr = 0x07;
constexpr int kNameLength = 80;
constexpr int kNameWidth = 70;

constexpr char kMissingMessage[] = "\0\x1E DOES NOT EXIST !  press any key... <ESC TO SKIP> ";
static_assert(sizeof kMissingMessage - 1 == 52);

constexpr std::string_view kBrowseUnavailable =
    " BROWSING FOR A PROGRAM IS NOT AVAILABLE YET !  press any key... ";

ProgramPicker gPicker = nullptr;

struct ProgramQuestion {
  ShortString<255> ConfigBlock::*field;
  std::string_view hint;
  std::string_view prompt;
  bool blankEachPass;  // the editor's first pass keeps what row H-1 shows
};

// clang-format off
const ProgramQuestion kEditor = {&ConfigBlock::EditorProgram,
    "ie. C:\\DOS\\EDIT.COM   [F7 to browse] [Blank line for Kestravolin editor] ", " Editor: ", false};
const ProgramQuestion kUnzip = {&ConfigBlock::UnzipProgram,
    "ie C:\\UTIL\\PKUNZIP.EXE   [F7 to Browse] ", " UNZIP PROGRAM: ", true};
const ProgramQuestion kZip = {&ConfigBlock::ZipProgram,
    "ie C:\\UTIL\\PKZIP.EXE   [F7 to Browse] ", " ZIP PROGRAM: ", true};
const ProgramQuestion kLharc = {&ConfigBlock::LharcProgram,
    "ie C:\\UTIL\\LHARC.EXE   [F7 to Browse] ", " LHARC PROGRAM: ", true};
// clang-format on

struct SwitchQuestion {
  uint8_t ConfigBlock::*field;
  uint8_t yesValue;  // what YES sets; NO and ESC set the other
};

const SwitchQuestion kPause = {&ConfigBlock::PauseAfterRun, 1};
const SwitchQuestion kExitPrompt = {&ConfigBlock::SkipExitPrompt, 0};
const SwitchQuestion kSkipSame = {&ConfigBlock::SkipSameFiles, 1};
const SwitchQuestion kAppMenu = {&ConfigBlock::StartWithAppMenu, 1};

void BlankBottomRows() {
  kit::FillCells(kit::ScreenHeight() - 1, 1, 2 * kit::ScreenWidth(), ' ', kBlankAttr);
}
void BlankLastRow() { kit::FillCells(kit::ScreenHeight(), 1, kit::ScreenWidth(), ' ', kBlankAttr); }

// One key, or one press of a button (its release waited for).
uint16_t WaitForKey() {
  uint16_t key = kit::ReadKeyOrButton();
  if (kit::key::IsMouseCode(key)) kit::WaitForButtonRelease();
  return key;
}

void AskProgram(const ProgramQuestion& question) {
  ShortString<255>& field = Config().*question.field;
  std::string name = field.Get();
  for (;;) {
    const int h = kit::ScreenHeight();
    if (question.blankEachPass) BlankBottomRows();
    kit::WriteAt(question.hint, h - 1, 1, kHintAttr);
    bool accepted = false;
    bool browse = false;
    common::PromptLineBrowse(question.prompt, name, h, 1, kNameLength, kNameWidth, accepted, browse);
    if (browse) {
      if (!gPicker) {
        field.Set(kit::Trim(name));
        kit::WriteAt(kBrowseUnavailable, h, 1, kMissingAttr);
        WaitForKey();
        BlankLastRow();
        name = field.Get();
        continue;
      }
      gPicker(name);
    }
    name = kit::Trim(name);
    field.Set(name);
    if (name.empty() || kit::FileExists(name)) return;
    BlankBottomRows();
    kit::WriteAt(name.substr(0, kit::ScreenWidth()), h - 1, 1, kNameAttr);
    kit::WriteAt(MissingProgramMessage(), h, 1, kMissingAttr);
    uint16_t key = WaitForKey();
    BlankLastRow();
    if (key == kit::key::kEsc) {
      field.Set("");
      return;
    }
  }
}

void AskSwitch(const SwitchQuestion& question, std::string_view text, bool blankFirst) {
  if (blankFirst) BlankBottomRows();
  bool escaped = false;
  bool yes = common::AskYesNo(escaped, text);
  Config().*question.field = yes ? question.yesValue : uint8_t(1 - question.yesValue);
}

}  // namespace

std::string_view MissingProgramMessage() { return {kMissingMessage, sizeof kMissingMessage - 1}; }

void SetProgramPicker(ProgramPicker picker) { gPicker = picker; }
ProgramPicker CurrentProgramPicker() { return gPicker; }

void AskEditorProgram() { AskProgram(kEditor); }
void AskUnzipProgram() { AskProgram(kUnzip); }
void AskZipProgram() { AskProgram(kZip); }
void AskLharcProgram() { AskProgram(kLharc); }

void AskPauseAfterRun() { AskSwitch(kPause, "Pause after running programs?", false); }
void AskExitPrompt() { AskSwitch(kExitPrompt, "Prompt when exiting Kestravolin?", false); }
void AskSkipSameFiles() { AskSwitch(kSkipSame, "Skip copy or move if same name, size & time?", false); }
void AskStartWithAppMenu() {
  AskSwitch(kAppMenu, "Start up Kestravolin with Application Menu?", false);
}

bool AskSettingsQuestion(uint8_t menuChoice) {
  switch (menuChoice) {
    case 41: AskUnzipProgram(); return true;
    case 42: AskZipProgram(); return true;
    case 43: AskLharcProgram(); return true;
    case 47: AskEditorProgram(); return true;
    case 48: AskPauseAfterRun(); return true;
    case 49: AskExitPrompt(); return true;
    case 52: AskSkipSameFiles(); return true;
    case 57: AskStartWithAppMenu(); return true;
    default: return false;
  }
}

void ConfigDialog() {
  AskProgram(kEditor);
  AskProgram(kUnzip);
  AskProgram(kZip);
  AskProgram(kLharc);
  AskSwitch(kPause, "Pause after running programs?", true);
  AskSwitch(kExitPrompt, "Prompt when exiting Kestravolin?", true);
  AskSwitch(kSkipSame, "Skip copying or moving if same name, size & time?", true);
  AskSwitch(kAppMenu, "Start up Kestravolin with Application Menu?", true);
  StoreConfigBlock();
}

}  // namespace kvn

/*
 * Asks for the external programs and the yes/no settings and writes each answer straight into the
 * shared block behind Config(). Both entry points go through RunStep, which sends the four program
 * steps to AskProgram and the others to AskQuestion. The full dialog runs the steps in a fixed
 * order and then stores the block in the program file, while a single step changes memory only. A
 * picker registered beforehand serves the browse key of the program prompts.
 */
#include "settings/config_dialog.h"

#include <string_view>

#include "common/ask_yes_no.h"
#include "common/prompt_line.h"
#include "kit/input.h"
#include "kit/keys.h"
#include "kit/screen.h"
#include "kit/strings.h"
#include "pc/dos/attr.h"
#include "pc/dos/find.h"
#include "settings/config_block.h"
#include "settings/store_config.h"

namespace kvn {

namespace {
constexpr int kMaxProgram = 80, kProgramWidth = 70;
// Null until SetProgramPicker is called; Browse then shows a message instead.
ProgramPicker gPicker = nullptr;

struct ProgramQuestion {
  // A pointer to member, so that one AskProgram serves all four fields of the block.
  ShortString<255> ConfigBlock::*field;
  std::string_view hint, prompt;
  // When false, the hint is written over whatever the row holds, and text to its right stays.
  bool blankEachPass;
};

// clang-format off
//                            field                       hint                                                                                   prompt                blank each pass
const ProgramQuestion kEditor = {&ConfigBlock::EditorProgram, "ie. C:\\DOS\\EDIT.COM   [F7 to browse] [Blank line for Kestravolin editor] ", " Editor: ",          false};
const ProgramQuestion kUnzip  = {&ConfigBlock::UnzipProgram,  "ie C:\\UTIL\\PKUNZIP.EXE   [F7 to Browse] ",                              " UNZIP PROGRAM: ",   true};
const ProgramQuestion kZip    = {&ConfigBlock::ZipProgram,    "ie C:\\UTIL\\PKZIP.EXE   [F7 to Browse] ",                                " ZIP PROGRAM: ",     true};
const ProgramQuestion kLharc  = {&ConfigBlock::LharcProgram,  "ie C:\\UTIL\\LHARC.EXE   [F7 to Browse] ",                                " LHARC PROGRAM: ",   true};
// clang-format on

void BlankBottomRows() { kit::FillCells(kit::ScreenHeight() - 1, 1, 2 * kit::ScreenWidth(), ' ', 0x07); }

// Only the picker can change the name. Whatever comes back is trimmed, stored and checked by
// AskProgram just like a typed name.
void Browse(std::string& name) {
  if (gPicker) {
    gPicker(name);
    return;
  }
  kit::WriteAt(kit::PadRight(" The program list is not available yet: type the name. press any key... ", 80),
               kit::ScreenHeight(), 1, 0x4E);
  // A click counts as the key press; waiting for the release keeps the held button from answering
  // the next prompt too.
  if (kit::key::IsMouseCode(kit::ReadKeyOrButton())) kit::WaitForButtonRelease();
}

// Pre: the field holds the program as stored. A name that does not exist
// is shown with the message until it is corrected, blanked or skipped.
void AskProgram(const ProgramQuestion& q) {
  ConfigBlock& config = Config();
  std::string name = (config.*q.field).Get();
  const int h = kit::ScreenHeight();
  for (;;) {
    if (q.blankEachPass) BlankBottomRows();
    kit::WriteAt(q.hint, h - 1, 1, 0xF0);
    bool accepted = false, browse = false;
    common::PromptLineBrowse(q.prompt, name, h, 1, kMaxProgram, kProgramWidth, accepted, browse);
    if (browse) Browse(name);
    // The trimmed name goes into the block before the check, so a missing program is already
    // stored while its message shows.
    name = kit::Trim(name);
    (config.*q.field).Set(name);
    // Blank is a valid answer and ends the step without a file check.
    if (name.empty() || ProgramFileExists(name)) return;
    BlankBottomRows();
    kit::WriteAt(name, h - 1, 1, 0x07);
    kit::WriteAt(kDoesNotExist, h, 1, 0x4E);
    const uint16_t key = kit::ReadKeyOrButton();
    if (kit::key::IsMouseCode(key)) kit::WaitForButtonRelease();
    kit::FillCells(h, 1, kit::ScreenWidth(), ' ', 0x07);
    // Esc empties the field and does not bring back the earlier program. Another key or a click
    // asks again with the rejected name still in the prompt.
    if (key == kit::key::kEsc) {
      (config.*q.field).Set("");
      return;
    }
  }
}

// The escaped flag is not passed on, so Esc counts as no and switches a setting instead of leaving
// it alone.
bool Ask(std::string_view question) {
  bool escaped = false;
  const bool yes = common::AskYesNo(escaped, question);
  kit::FullScreenWindow();
  return yes;
}

// The menu's single questions leave the bottom rows as they are and word
// the skip question shorter.
void AskQuestion(ConfigStep step, bool alone) {
  if (!alone) BlankBottomRows();
  ConfigBlock& c = Config();
  switch (step) {
    case ConfigStep::Pause: c.PauseAfterRun = Ask("Pause after running programs?") ? 1 : 0; break;
    // The field means the opposite of the question: yes to prompting stores 0 in SkipExitPrompt,
    // no stores 1.
    case ConfigStep::ExitPrompt: c.SkipExitPrompt = Ask("Prompt when exiting Kestravolin?") ? 0 : 1; break;
    case ConfigStep::SkipSame:
      c.SkipSameFiles = Ask(alone ? "Skip copy or move if same name, size & time?"
                                  : "Skip copying or moving if same name, size & time?")
                            ? 1
                            : 0;
      break;
    case ConfigStep::AppMenu: c.StartWithAppMenu = Ask("Start up Kestravolin with Application Menu?") ? 1 : 0; break;
    default: break;
  }
}

void RunStep(ConfigStep step, bool alone) {
  switch (step) {
    case ConfigStep::Editor: AskProgram(kEditor); break;
    case ConfigStep::Unzip: AskProgram(kUnzip); break;
    case ConfigStep::Zip: AskProgram(kZip); break;
    case ConfigStep::Lharc: AskProgram(kLharc); break;
    default: AskQuestion(step, alone); break;
  }
}
}  // namespace

// The length 2 is needed because the text begins with a zero byte, which would otherwise end the
// literal at once and lose both leading bytes.
const std::string kDoesNotExist = std::string("\0\x1E", 2) + " DOES NOT EXIST !  press any key... <ESC TO SKIP> ";

bool ProgramFileExists(const std::string& name) {
  // A search accepts patterns, so "C:\UTIL\*.EXE" would pass as a program as soon as one file
  // matched.
  if (name.find_first_of("*?") != std::string::npos) return false;
  pc::SearchRec rec;
  // These attributes widen the search, so that hidden, system and read-only programs count as
  // existing.
  const uint16_t e = pc::FindFirst(name, pc::FileAttr::kHidden | pc::FileAttr::kSystem | pc::FileAttr::kReadOnly, rec);
  pc::FindClose(rec);
  // The record's attributes are looked at only after a successful search, since a failed one gives
  // no entry to judge.
  return e == 0 && !(rec.attr & (pc::FileAttr::kDirectory | pc::FileAttr::kVolume));
}

void SetProgramPicker(ProgramPicker picker) { gPicker = picker; }

// There is no way out of the dialog before its end: every step is asked,
// and the settings are stored whatever the answers.
void ConfigDialog() {
  for (ConfigStep step : {ConfigStep::Editor, ConfigStep::Unzip, ConfigStep::Zip, ConfigStep::Lharc, ConfigStep::Pause,
                          ConfigStep::ExitPrompt, ConfigStep::SkipSame, ConfigStep::AppMenu})
    RunStep(step, false);
  BlankBottomRows();
  // Comes after the last step, so the file receives all the answers in one store.
  StoreConfigBlock();
}

void AskConfigStep(ConfigStep step) { RunStep(step, true); }

}  // namespace kvn

// The keys every table starts with. Programs bind their own on top.
#include "kit/browser.h"
#include "kit/command_table.h"
#include "kit/editor.h"
#include "kit/keys.h"

namespace kit {

namespace {
using namespace key;

// One row of a key table. A second key of 0 marks a command on a single key; anything else makes a
// two-key sequence. Row order matters when several keys share a command, because
// CommandTable::KeyOf reports the first single key bound to it that is not a mouse code: with kEsc
// ahead of Q in the browser's rows, KeyOf(cmd::kQuit) gives kEsc.
struct Binding {
  // The first key is matched as the exact code, so a letter needs one row for each case, as with F
  // and f in the browser. The second key is folded by Bind and Lookup, so one row for Ctrl+K
  // Ctrl+B also answers to Ctrl+K B and Ctrl+K b.
  uint16_t first, second, command;
};

// clang-format off
// Moving through a list, a menu or a page; first key, second key, command.
constexpr Binding kListKeys[] = {
  {kEnter,      0, cmd::kSelect},  {kEsc,        0, cmd::kQuit},
  {kMouseLeft,  0, cmd::kMouse},   {kMouseRight, 0, cmd::kQuit},
  {kUp,         0, cmd::kUp},      {kDown,       0, cmd::kDown},
  {kLeft,       0, cmd::kLeft},    {kRight,      0, cmd::kRight},
  {kPgUp,       0, cmd::kPageUp},  {kPgDn,       0, cmd::kPageDown},
  {kHome,       0, cmd::kFirst},   {kEnd,        0, cmd::kLast},
  {kCtrlHome,   0, cmd::kFirst},   {kCtrlEnd,    0, cmd::kLast},
  {kCtrlPgUp,   0, cmd::kFirst},   {kCtrlPgDn,   0, cmd::kLast},
  {kTab,        0, cmd::kTab},     {kShiftTab,   0, cmd::kBackTab},
};

// The one-line editor: the keys and their WordStar alternatives.
const Binding kLineEditorKeys[] = {
  {kEnter,      0, cmd::kSelect},    {kMouseMiddle, 0, cmd::kSelect},
  {kEsc,        0, cmd::kQuit},      {kCtrlBreak,   0, cmd::kQuit},
  {kMouseRight, 0, cmd::kQuit},      {kMouseLeft,   0, cmd::kMouse},
  {kIns,        0, cmd::kInsToggle}, {Ctrl('V'),    0, cmd::kInsToggle},
  {kHome,       0, cmd::kHome},      {kEnd,         0, cmd::kEnd},
  {kLeft,       0, cmd::kLeft},      {kRight,       0, cmd::kRight},
  {kCtrlLeft,   0, cmd::kWordLeft},  {kCtrlRight,   0, cmd::kWordRight},
  {kDel,        0, cmd::kDelChar},   {kBackspace,   0, cmd::kBackspace},
  {Ctrl('H'),   0, cmd::kBackspace}, {Ctrl('T'),    0, cmd::kDelWord},
  {Ctrl('Y'),   0, cmd::kDelLine},   {kCtrlEnd,     0, cmd::kDelEol},
  {kCtrlHome,   0, cmd::kDelBol},    {Ctrl('R'),    0, cmd::kRestore},
  {Ctrl('P'),   0, cmd::kCtrlChar},
  {Ctrl('S'),   0, cmd::kLeft},      {Ctrl('D'),    0, cmd::kRight},
  {Ctrl('A'),   0, cmd::kWordLeft},  {Ctrl('F'),    0, cmd::kWordRight},
  {Ctrl('G'),   0, cmd::kDelChar},
  {Ctrl('Q'), Ctrl('S'), cmd::kHome},
  {Ctrl('Q'), Ctrl('D'), cmd::kEnd},
  {Ctrl('Q'), Ctrl('Y'), cmd::kDelEol},
};

// The file browser: the list keys, their WordStar twins, and letters for
// its own commands in either case.
const Binding kBrowserKeys[] = {
  {kEsc,        0, cmd::kQuit},      {kMouseRight, 0, cmd::kQuit},
  {Letter('Q'), 0, cmd::kQuit},      {Letter('q'), 0, cmd::kQuit},
  {kMouseLeft,  0, cmd::kMouse},
  {kUp,         0, cmd::kUp},        {Ctrl('E'),   0, cmd::kUp},
  {Ctrl('W'),   0, cmd::kUp},
  {kDown,       0, cmd::kDown},      {Ctrl('X'),   0, cmd::kDown},
  {Ctrl('Z'),   0, cmd::kDown},      {kEnter,      0, cmd::kDown},
  {kPgUp,       0, cmd::kPageUp},    {Ctrl('R'),   0, cmd::kPageUp},
  {kPgDn,       0, cmd::kPageDown},  {Ctrl('C'),   0, cmd::kPageDown},
  {kSpace,      0, cmd::kPageDown},
  {kHome,       0, cmd::kFirst},     {kCtrlHome,   0, cmd::kFirst},
  {kCtrlPgUp,   0, cmd::kFirst},     {Ctrl('Q'), Ctrl('R'), cmd::kFirst},
  {kEnd,        0, cmd::kLast},      {kCtrlEnd,    0, cmd::kLast},
  {kCtrlPgDn,   0, cmd::kLast},      {Ctrl('Q'), Ctrl('C'), cmd::kLast},
  {kLeft,       0, cmd::kLeft},      {Ctrl('S'),   0, cmd::kLeft},
  {kRight,      0, cmd::kRight},     {Ctrl('D'),   0, cmd::kRight},
  {kCtrlLeft,   0, cmd::kWordLeft},  {Ctrl('A'),   0, cmd::kWordLeft},
  {kCtrlRight,  0, cmd::kWordRight}, {Ctrl('F'),   0, cmd::kWordRight},
  {Ctrl('Q'), Ctrl('S'), cmd::kHome},
  {Letter('F'), 0, cmd::kFind},      {Letter('f'), 0, cmd::kFind},
  {0x352F,      0, cmd::kFind},      {Ctrl('Q'), Ctrl('F'), cmd::kFind},   // "/"
  {Letter('B'), 0, cmd::kFindBack},  {Letter('b'), 0, cmd::kFindBack},
  {0x353F,      0, cmd::kFindBack},                                        // "?"
  {Letter('N'), 0, cmd::kFindNext},  {Letter('n'), 0, cmd::kFindNext},
  {Ctrl('L'),   0, cmd::kFindNext},
  {Letter('G'), 0, cmd::kGoto},      {Letter('g'), 0, cmd::kGoto},
  {Letter('H'), 0, cmd::kHexToggle}, {Letter('h'), 0, cmd::kHexToggle},
};

// The text editor: the cursor keys and their WordStar twins, ^K for blocks
// and files, ^Q for the quick moves and the searches.
const Binding kEditorKeys[] = {
  {kEsc,        0, cmd::kQuit},        {kMouseRight, 0, cmd::kQuit},
  {Ctrl('K'), Ctrl('Q'), cmd::kQuit},  {kMouseLeft,  0, cmd::kMouse},
  {kEnter,      0, cmd::kNewLine},     {Ctrl('M'),   0, cmd::kNewLine},
  {Ctrl('N'),   0, cmd::kInsertLine},  {kTab,        0, cmd::kTab},
  {Ctrl('I'),   0, cmd::kTab},         {Ctrl('P'),   0, cmd::kCtrlChar},
  {kUp,         0, cmd::kUp},          {Ctrl('E'),   0, cmd::kUp},
  {kDown,       0, cmd::kDown},        {Ctrl('X'),   0, cmd::kDown},
  {kLeft,       0, cmd::kLeft},        {Ctrl('S'),   0, cmd::kLeft},
  {kRight,      0, cmd::kRight},       {Ctrl('D'),   0, cmd::kRight},
  {kCtrlLeft,   0, cmd::kWordLeft},    {Ctrl('A'),   0, cmd::kWordLeft},
  {kCtrlRight,  0, cmd::kWordRight},   {Ctrl('F'),   0, cmd::kWordRight},
  {kPgUp,       0, cmd::kPageUp},      {Ctrl('R'),   0, cmd::kPageUp},
  {kPgDn,       0, cmd::kPageDown},    {Ctrl('C'),   0, cmd::kPageDown},
  {Ctrl('W'),   0, cmd::kScrollUp},    {Ctrl('Z'),   0, cmd::kScrollDown},
  {kHome,       0, cmd::kHome},        {Ctrl('Q'), Ctrl('S'), cmd::kHome},
  {kEnd,        0, cmd::kEnd},         {Ctrl('Q'), Ctrl('D'), cmd::kEnd},
  {kCtrlHome,   0, cmd::kFirst},       {kCtrlPgUp,   0, cmd::kFirst},
  {Ctrl('Q'), Ctrl('R'), cmd::kFirst},
  {kCtrlEnd,    0, cmd::kLast},        {kCtrlPgDn,   0, cmd::kLast},
  {Ctrl('Q'), Ctrl('C'), cmd::kLast},
  {kDel,        0, cmd::kDelChar},     {Ctrl('G'),   0, cmd::kDelChar},
  {kBackspace,  0, cmd::kBackspace},   {Ctrl('H'),   0, cmd::kBackspace},
  {Ctrl('T'),   0, cmd::kDelWord},     {Ctrl('Y'),   0, cmd::kDelLine},
  {Ctrl('Q'), Ctrl('Y'), cmd::kDelEol},
  {kIns,        0, cmd::kInsToggle},   {Ctrl('V'),   0, cmd::kInsToggle},
  {Ctrl('U'),   0, cmd::kUndo},        {0x0E00,      0, cmd::kUndo},   // Alt+Backspace
  {Ctrl('K'), Ctrl('B'), cmd::kBlockBegin},  {Ctrl('K'), Ctrl('K'), cmd::kBlockEnd},
  {Ctrl('K'), Ctrl('C'), cmd::kBlockCopy},   {Ctrl('K'), Ctrl('V'), cmd::kBlockMove},
  {Ctrl('K'), Ctrl('Y'), cmd::kBlockDelete}, {Ctrl('K'), Ctrl('R'), cmd::kBlockRead},
  {Ctrl('K'), Ctrl('W'), cmd::kBlockWrite},  {Ctrl('K'), Ctrl('H'), cmd::kBlockHide},
  {Ctrl('Q'), Ctrl('F'), cmd::kFindText},    {Ctrl('Q'), Ctrl('A'), cmd::kReplace},
  {Ctrl('L'),   0, cmd::kFindAgain},
  {kF2,         0, cmd::kSave},        {Ctrl('K'), Ctrl('S'), cmd::kSave},
  {Ctrl('K'), Ctrl('D'), cmd::kSaveQuit},    {Ctrl('K'), Ctrl('X'), cmd::kSaveQuit},
};
// clang-format on

template <size_t N>
void BindAll(CommandTable& table, const Binding (&keys)[N]) {
  // The array's length is deduced, so rows can be added to a table without keeping a count. Rows
  // are bound from top to bottom; if a key pair appears twice, the later command wins but the
  // entry keeps its earlier place.
  for (const Binding& b : keys) table.Bind(b.first, b.second, b.command);
}
}  // namespace

// Adds to the table without clearing it: bindings on other keys stay, and those on the same keys
// are replaced. ResetCommandTables therefore assigns an empty table first. This also runs while
// the static array of tables is still being built, so it must work on the table it is handed and
// not call Commands(), which would enter that initialization again.
void BindDefaultKeys(TableKind kind, CommandTable& table) {
  if (kind == TableKind::LineEditor) {
    BindAll(table, kLineEditorKeys);
    // The editor's own field takes clicks; the mouse is on from the start.
    table.EnableMouse(true);
    // Without this return the list keys would be bound on top and take over shared keys: Home
    // would become cmd::kFirst instead of cmd::kHome, and Ctrl+Home would no longer delete to the
    // start of the line.
    return;
  }
  if (kind == TableKind::Editor) {
    // Ctrl+K and Ctrl+Q appear here only as first keys. ReadCommand tests for a prefix before it
    // looks up a single key, so a command bound to either one alone would not be reached. The same
    // second key can serve both: Ctrl+K Ctrl+S saves, while Ctrl+Q Ctrl+S goes to the start of the
    // line.
    BindAll(table, kEditorKeys);
    // Makes ReadCommand wait for buttons as well as keys, which the mouse rows of the table depend
    // on.
    table.EnableMouse(true);
    return;
  }
  if (kind == TableKind::Browser) {
    // Plain letters can be commands here; in the two editors such a binding would stop the letter
    // from arriving as cmd::kChar. For Ctrl+Q then f, the f (66h) is folded to 06h, the same as
    // Ctrl+F, and the pair gives cmd::kFind.
    BindAll(table, kBrowserKeys);
    table.EnableMouse(true);
    return;
  }
  // Every kind without a branch above gets the list keys, so a new kind behaves as a list until it
  // has its own. The mouse setting is left as the table already has it.
  BindAll(table, kListKeys);
}

}  // namespace kit

// The first steps of start-up, before anything is drawn: the DOS version,
// the archiver programs found along PATH, the start drive and the move to
// its root.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/start_messages.h"

namespace kvn {

// The DOS version as major * 256 + minor.
uint16_t DosVersionWord();
// DOS 3.30 or later; otherwise the message is written and false returned.
bool CheckDosVersion();

// Fills each empty archiver field with the full name of its program when
// the search along PATH finds it; a field already set is left alone.
void CompleteArchiverSettings();
// The same, once the first screen stands (kit::Defer): in the directory
// the program was started from, which is current again for the search.
// Nothing on that screen needs it; the archive commands and the exit's
// store come after it.
void CompleteArchiverSettingsLater();

// CurrentDrive, FileSpec and RootDir from the current DOS drive; the
// directory current until now is remembered for the program file's search.
void TakeStartDrive();
// The root of the start drive becomes the current directory. Start-up does
// it once the panes have first been read, so that the tree's bar and the
// file pane begin in the directory the program was started from.
void MoveToRoot();

}  // namespace kvn

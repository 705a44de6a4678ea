// The heart of the main screen: the active pane runs until it returns a
// command, the command is carried out, and the next turn begins, until the
// user leaves.
#pragma once

#include <cstdint>

namespace kvn {

enum class ActivePane : uint8_t { Tree, File };
ActivePane CurrentPane();
void SetActivePane(ActivePane pane);

// Runs until the user leaves, then the exit sequence; returns the exit code
// (0), which start-up hands back to DOS.
int CommandLoop();

// What a command does when the file pane or the tree pane returned it.
void DispatchFileCommand(uint16_t command);
void DispatchTreeCommand(uint16_t command);

// One turn: the file pane when it is active, then the tree pane when it is
// (also when the file pane's command has just made it so).
void CommandTurn();
// The quit question, unless SkipExitPrompt is set: true to leave.
bool QuitConfirmed();
// Panes disposed of, the normal font, the screen cleared, the settings
// stored, blinking and the cursor back.
void ExitSequence();

}  // namespace kvn

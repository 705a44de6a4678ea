// The two key sets of the panes' shared command table, as the command
// registry gives them. Both give the same function keys; the KEY set binds
// the command letters as plain keys, the ALT set as Alt+letter, so that in
// ALT mode a typed character stays free for the file pane's one-character
// search.
#pragma once

namespace kvn::ovr {

// Install the ALT or the KEY set in the pick lists' table. Either one first
// takes away what the other set bound, so switching sets leaves no key of
// the old one behind.
void BindAltKeys();
void BindPlainKeys();

}  // namespace kvn::ovr

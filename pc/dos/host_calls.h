// The host calls that change files, counted by kind where the PC makes them
// for the programs it runs, so that a test can make one of them fail with an
// error of its choice, end the process right there (as kill -9 would: no
// exit handler, nothing flushed), or change a file on the host just before
// it. Nothing in the programs arms it: with nothing armed a call costs one
// counter and one test.
#pragma once

#include <cstdint>
#include <functional>

namespace pc::hostcall {

enum class Kind : uint8_t {
  Create,  // a new file, or one truncated
  Write,   // data written into a file (write, copy_file_range)
  Sync,    // fdatasync, fsync of a directory, syncfs
  Rename,  // rename, exchange
  Link,    // a second name for a file
  Unlink,
  Mkdir,
  Chmod,     // permissions
  SetXattr,  // the DOS attributes kept beside the file
  SetTime,
  kKinds,
};

// For pc/dos, before the call: true (with errno set) when the call is to
// fail instead of being made. May end the process.
bool Fails(Kind kind);

// For tests. The `nth` call of the kind from now on (1 the next one).
void FailAt(Kind kind, unsigned nth, int error);
void EndAt(Kind kind, unsigned nth);
void RunAt(Kind kind, unsigned nth, std::function<void()> action);
// Forgets what was armed and sets every count to 0.
void Reset();
// Calls of the kind since the last Reset.
unsigned Calls(Kind kind);
// A name for messages ("rename").
const char* KindName(Kind kind);

}  // namespace pc::hostcall

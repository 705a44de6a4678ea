/*
 * Maps a DOS error number to the capital words that messages put after a file name or action. It
 * is one switch without state, so a code gives the same text at each call.
 */
#include "kit/dos_error_words.h"

#include "pc/dos/errors.h"

namespace kit {

std::string DosErrorWords(uint16_t code) {
  switch (code) {
    case pc::kFileNotFound: return "NOT FOUND";
    case pc::kPathNotFound: return "PATH NOT FOUND";
    case pc::kTooManyOpenFiles: return "TOO MANY OPEN FILES";
    case pc::kAccessDenied: return "ACCESS DENIED";
    case pc::kNotEnoughMemory: return "NOT ENOUGH MEMORY";
    case pc::kInvalidDrive: return "NO SUCH DRIVE";
    case pc::kCurrentDirectory: return "CURRENT DIRECTORY";
    case pc::kNotSameDevice: return "NOT SAME DRIVE";
    case pc::kWriteProtected: return "WRITE PROTECTED";
    case pc::kDriveNotReady: return "DRIVE NOT READY";
    case pc::kWriteFault: return "WRITE FAULT";
    case pc::kReadFault: return "READ FAULT";
    case pc::kGeneralFailure: return "GENERAL FAILURE";
    case pc::kSharingViolation: return "FILE IN USE";
    case pc::kEntryChanged: return "CHANGED SINCE IT WAS LISTED";
    case pc::kDiskFull: return "DISK FULL";
    case pc::kFileExists: return "NAME EXISTS";
    // The fallback keeps the number, so two codes without words can still be told apart. The
    // uint16_t widens to int for std::to_string, which writes it in decimal: 200 would end in
    // "200".
    default: return "DOS ERROR " + std::to_string(code);
  }
}

}  // namespace kit

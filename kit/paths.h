// DOS path routines. Paths are DOS strings: an optional drive letter and
// colon, "\" as the separator.
#pragma once

#include <string>
#include <string_view>

namespace kit {

// Appends "\" unless the path ends in "\" or ":"; an empty path becomes "\".
std::string AddBackslash(std::string_view path);
// The part before the last "\" or ":", keeping the backslash of a root
// (C:\ and \) and a final colon (C: for C:FILE). Empty when there is neither.
std::string DirPart(std::string_view path);
// The characters after the last "\" or ":" (at most 64).
std::string FilePart(std::string_view path);
// FilePart up to its first ".".
std::string NamePart(std::string_view path);
// Up to three characters after the last "." that no "\" follows.
std::string ExtPart(std::string_view path);
// The path with its extension replaced (or added).
std::string ForceExtension(std::string_view path, std::string_view ext);
// The path with an extension added only when it has none.
std::string DefaultExtension(std::string_view path, std::string_view ext);
// True when the name holds "*" or "?".
bool HasWildcards(std::string_view path);

}  // namespace kit

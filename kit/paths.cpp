/*
 * Cuts DOS path strings at a separator or a dot and puts them together again, working on the text
 * alone without asking the disk. Both "\" and ":" count as separators, so C:FILE splits into C:
 * and FILE. Results are new strings; the path passed in stays as it is.
 */
#include "kit/paths.h"

namespace kit {

namespace {
constexpr size_t kFilePartMax = 64;

// Position of the last "\" or ":", or npos.
size_t LastSeparator(std::string_view path) { return path.find_last_of("\\:"); }
}  // namespace

std::string AddBackslash(std::string_view path) {
  std::string out(path);
  if (out.empty() || (out.back() != '\\' && out.back() != ':')) out += '\\';
  return out;
}

std::string DirPart(std::string_view path) {
  size_t p = LastSeparator(path);
  if (p == std::string_view::npos) return {};
  if (path[p] == ':') return std::string(path.substr(0, p + 1));
  // C:\DIR\FILE gives C:\DIR. C:\FILE leaves only C: here, which in DOS means the drive's current
  // directory, not its root.
  std::string_view before = path.substr(0, p);
  // A root keeps its backslash: "C:\" and "\".
  if (before.empty() || before.back() == ':') return std::string(path.substr(0, p + 1));
  return std::string(before);
}

std::string FilePart(std::string_view path) {
  size_t p = LastSeparator(path);
  std::string_view name = p == std::string_view::npos ? path : path.substr(p + 1);
  return std::string(name.substr(0, std::min(name.size(), kFilePartMax)));
}

// Cuts at the first dot, where ExtPart looks from the last: A.B.TXT gives A here and TXT there.
std::string NamePart(std::string_view path) {
  std::string name = FilePart(path);
  size_t dot = name.find('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

std::string ExtPart(std::string_view path) {
  size_t dot = path.find_last_of('.');
  if (dot == std::string_view::npos) return {};
  std::string_view ext = path.substr(dot + 1);
  // In C:\A.B\FILE the last dot belongs to the directory, so there is no extension.
  if (ext.find('\\') != std::string_view::npos) return {};
  return std::string(ext.substr(0, std::min<size_t>(ext.size(), 3)));
}

std::string ForceExtension(std::string_view path, std::string_view ext) {
  size_t sep = LastSeparator(path);
  size_t dot = path.find_last_of('.');
  std::string out(path);
  if (dot != std::string_view::npos && (sep == std::string_view::npos || dot > sep)) out.resize(dot);
  out += '.';
  out.append(ext);
  return out;
}

std::string DefaultExtension(std::string_view path, std::string_view ext) {
  size_t sep = LastSeparator(path);
  size_t dot = path.find_last_of('.');
  // A trailing dot is enough: "FILE." comes back unchanged.
  if (dot != std::string_view::npos && (sep == std::string_view::npos || dot > sep)) return std::string(path);
  return ForceExtension(path, ext);
}

bool HasWildcards(std::string_view path) { return path.find_first_of("*?") != std::string_view::npos; }

}  // namespace kit

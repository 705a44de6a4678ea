#include "kit/host_names.h"

#include <cstdint>

#include "kit/dos_services.h"
#include "kit/paths.h"
#include "kit/strings.h"
#include "pc/dos/device_names.h"
#include "pc/dos/errors.h"
#include "pc/dos/long_names.h"
#include "pc/video/cp437.h"

namespace kit {

namespace {

std::optional<bool> forced;

bool HasLetter(std::string_view s, bool& lower) {
  bool letter = false;
  lower = false;
  for (char c : s) {
    if (c >= 'a' && c <= 'z') lower = letter = true;
    if (c >= 'A' && c <= 'Z') letter = true;
  }
  return letter;
}

}  // namespace

bool LongNamesOn(std::string_view path) {
  if (forced) return *forced;
  char letter = path.size() >= 2 && path[1] == ':' ? UpCase(path[0]) : CurrentDriveLetter();
  const uint16_t pending = pc::PeekDosError();
  pc::VolumeInfo info;
  const bool on = pc::GetVolumeInfo(std::string(1, letter) + ":\\", info) == pc::kDosOk &&
                  (info.flags & pc::VolumeInfo::kLongNames) != 0;
  pc::SetDosError(pending);
  return on;
}

void SetLongNamesForTesting(std::optional<bool> on) { forced = on; }

namespace {

// Where the last part of a path begins: after its last backslash, else
// after a drive's colon. A colon anywhere else is a letter of a host name.
size_t LastPartAt(std::string_view path) {
  size_t cut = path.find_last_of('\\');
  if (cut != std::string_view::npos) return cut + 1;
  return path.size() >= 2 && path[1] == ':' ? 2 : 0;
}

}  // namespace

std::string HostFilePart(std::string_view path) { return std::string(path.substr(LastPartAt(path))); }

std::string HostDirPart(std::string_view path) {
  const size_t at = LastPartAt(path);
  if (at == 0) return {};
  std::string_view before = path.substr(0, at);
  // "C:\", "\" and "C:" keep their ending; "C:\DIR\" loses its backslash.
  if (before.back() == ':' || before.size() == 1 || (before.size() == 3 && before[1] == ':'))
    return std::string(before);
  return std::string(before.substr(0, before.size() - 1));
}

std::string HostBaseName(std::string_view hostPath) {
  return std::string(hostPath.substr(hostPath.find_last_of('/') + 1));
}

std::string JoinPath(std::string_view dir, std::string_view name) {
  std::string out(dir);
  const bool driveOnly = out.size() == 2 && out[1] == ':';
  if (!out.empty() && out.back() != '\\' && !driveOnly) out += '\\';
  out += name;
  return out;
}

std::string HostSpelling(std::string_view typed) {
  std::string out;
  out.reserve(typed.size());
  for (char c : typed) {
    if (uint8_t(c) < 0x80) {
      out += c;
    } else {
      pc::AppendUtf8(out, pc::Cp437ToUnicode(uint8_t(c)));
    }
  }
  return out;
}

std::string ScreenSpelling(std::string_view host) {
  std::string out;
  out.reserve(host.size());
  for (size_t at = 0; at < host.size();) {
    const uint8_t b = uint8_t(host[at]);
    if (b >= 0x20 && b < 0x7F) {
      out += char(b);
      ++at;
      continue;
    }
    char32_t ch = 0;
    uint8_t code = 0;
    if (b >= 0x80 && pc::DecodeUtf8(host, at, ch)) {
      // Only codes of 80h and up: the lower ones are control characters
      // here, and typing them gives no glyph back.
      out += pc::UnicodeToCp437(ch, code) && code >= 0x80 ? char(code) : '?';
      continue;
    }
    out += '?';
    ++at;
  }
  return out;
}

bool ShownExactly(std::string_view host) { return HostSpelling(ScreenSpelling(host)) == host; }

bool IsDeviceName(std::string_view path) { return pc::IsDosDeviceName(FilePart(path)); }

bool UsableHostName(std::string_view name) {
  if (name.empty() || name.size() > pc::kMaxLongName || name == "." || name == "..") return false;
  if (name.find_first_of(std::string_view("\\/\0", 3)) != std::string_view::npos) return false;
  // The device check itself looks only at the part before the first dot.
  return !pc::IsDosDeviceName(name);
}

std::string HostBackupName(std::string_view hostName) {
  // A leading dot starts no extension: .bashrc is a name.
  const size_t dot = hostName.find_last_of('.');
  std::string_view stem = dot == std::string_view::npos || dot == 0 ? hostName : hostName.substr(0, dot);
  bool lower = false;
  const bool capitals = stem.size() < hostName.size() && HasLetter(hostName.substr(dot + 1), lower) && !lower;
  // A name too long for the extension loses the end of its stem, never in
  // the middle of a character.
  constexpr size_t kExtension = 4;
  if (stem.size() + kExtension > pc::kMaxLongName) {
    size_t keep = pc::kMaxLongName - kExtension;
    while (keep > 0 && (uint8_t(stem[keep]) & 0xC0) == 0x80) --keep;
    stem = stem.substr(0, keep);
  }
  return std::string(stem) + (capitals ? ".BAK" : ".bak");
}

}  // namespace kit

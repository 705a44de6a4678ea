// The forms of a name (7160h), a drive's volume information (71A0h) and the
// host path behind a name (the PC's own).
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "pc/dos/errors.h"
#include "pc/dos/long_names.h"
#include "pc/internal/dos/dos_path.h"
#include "pc/internal/dos/long_lookup.h"
#include "pc/internal/dos/named_services.h"
#include "pc/machine/ascii_case.h"

namespace pc {

using dos::Fail;

namespace dos {

namespace {

struct Step {
  std::string host;
  std::string dos;
  EntryKind kind = EntryKind::File;
};

// One part of a path found in the host directory `dir`; `host` stays empty
// when nothing answers to it.
uint16_t FindPart(const Drive& drive, const std::string& dir, const std::string& part, bool hostNamed, Step& out) {
  if (hostNamed) {
    LongMatch found;
    if (uint16_t error = LookUpLong(dir, drive.realRoot, part, false, found)) return error;
    if (found.host.empty()) return kDosOk;
    out.host = found.host;
    out.kind = found.kind;
    out.dos = DosNameIn(drive, dir, found.host);
    return kDosOk;
  }
  std::shared_ptr<const DirMap> map;
  uint16_t error = 0;
  const MappedEntry* e = FindInDirectory(dir, drive.realRoot, part, map, &error);
  if (!map) return error ? error : kPathNotFound;
  if (e) out = {e->host, e->dos, e->kind};
  return kDosOk;
}

// The file system type of the mount that holds the device `dev`, as the
// kernel names it ("ext4"); "" when the mount table does not say.
std::string MountType(dev_t dev) {
  std::ifstream in("/proc/self/mountinfo");
  const std::string wanted = std::to_string(major(dev)) + ":" + std::to_string(minor(dev));
  std::string line;
  while (std::getline(in, line)) {
    // Pre: "36 35 98:0 /root /mount options... - type source options".
    std::istringstream fields(line);
    std::string id, parent, devno;
    fields >> id >> parent >> devno;
    if (devno != wanted) continue;
    size_t dash = line.find(" - ");
    if (dash == std::string::npos) continue;
    std::istringstream rest(line.substr(dash + 3));
    std::string type;
    rest >> type;
    return type;
  }
  return {};
}

}  // namespace

uint16_t FormOf(const DosPath& path, NameForm form, std::string& out) {
  const Drive& drive = State().drives[path.drive];
  DosPath shown;
  shown.drive = path.drive;
  std::string dir = drive.root;
  // The full form is the names as given; only the current directory's
  // part, in 8.3 names, is found, to give its host names.
  bool walking = true;
  for (size_t i = 0; i < path.parts.size(); ++i) {
    const std::string& part = path.parts[i];
    const bool last = i + 1 == path.parts.size();
    if (form == NameForm::Full && (path.HostNamed(i) || !walking)) {
      walking = false;
      shown.parts.push_back(part);
      continue;
    }
    Step step;
    uint16_t error = FindPart(drive, dir, part, path.HostNamed(i), step);
    if (error || step.host.empty() || (!last && step.kind != EntryKind::Dir)) {
      if (form != NameForm::Full) return error ? error : last ? kFileNotFound : kPathNotFound;
      walking = false;
      shown.parts.push_back(part);
      continue;
    }
    const bool standsAsHost = StandsInPath(step.host);
    shown.parts.push_back(form == NameForm::Short  ? step.dos
                          : standsAsHost           ? step.host
                          : form == NameForm::Long ? step.dos
                                                   : part);
    if (dir != "/") dir += '/';
    dir += step.host;
  }
  out = shown.Full();
  return kDosOk;
}

}  // namespace dos

uint16_t LongNameForm(std::string_view name, NameForm form, std::string& out) {
  dos::DosPath path;
  if (uint16_t error = dos::ParseDosPath(name, dos::PathUse::Dir, path, dos::Names::Long)) return Fail(error);
  std::string shown;
  if (uint16_t error = dos::FormOf(path, form, shown)) return Fail(error);
  out = std::move(shown);
  return kDosOk;
}

uint16_t GetVolumeInfo(std::string_view root, VolumeInfo& out) {
  int drive = 0;
  if (uint16_t error = dos::TakeDrive(root, drive)) return Fail(error);
  if (!root.empty() && root != "\\" && root != "/") return Fail(kPathNotFound);
  const std::string& hostRoot = dos::State().drives[drive].root;
  struct statfs fs;
  struct stat st;
  if (statfs(hostRoot.c_str(), &fs) != 0 || stat(hostRoot.c_str(), &st) != 0) return Fail(kDriveNotReady);
  out.flags = VolumeInfo::kCasePreserved | VolumeInfo::kLongNames;
  out.maxName = uint16_t(std::min<long>(kMaxLongName, fs.f_namelen > 0 ? long(fs.f_namelen) : long(kMaxLongName)));
  out.maxPath = kMaxLongPath;
  std::string type = dos::MountType(st.st_dev);
  out.fileSystem = type.empty() ? "HOST" : internal::UpperAscii(type);
  return kDosOk;
}

uint16_t HostNameOf(std::string_view name, std::string& hostPath) {
  dos::DosPath path;
  if (uint16_t error = dos::ParseDosPath(name, dos::PathUse::Dir, path, dos::Names::Either)) return Fail(error);
  dos::HostEntry entry;
  if (uint16_t error = dos::ResolveEntry(path, entry)) return Fail(error);
  if (!entry.exists) return Fail(kFileNotFound);
  hostPath = entry.path;
  return kDosOk;
}

}  // namespace pc

// The mount points of the kernel's pseudo file systems (proc, sysfs, cgroup
// and the like): no user file lives there, so they are entries of no drive.
// Private to pc/dos.
#pragma once

#include "pc/internal/inside_pc.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pc::dos {

// The mount points by the directory that holds them: "/" -> {"proc", "sys"}.
using PseudoMounts = std::unordered_map<std::string, std::vector<std::string>>;

// The pseudo file systems' mount points of a mountinfo text (the format of
// /proc/self/mountinfo, octal escapes included).
PseudoMounts ParsePseudoMounts(std::string_view mountinfo);

// The names of `hostDir` (a host directory, no trailing slash but for "/")
// that are mount points of pseudo file systems; null when there are none.
// /proc/self/mountinfo is read once; safe on any thread.
const std::vector<std::string>* PseudoMountsIn(std::string_view hostDir);

// For tests: the mount table stands for the host's from here on.
void SetPseudoMountsForTest(std::string_view mountinfo);

}  // namespace pc::dos

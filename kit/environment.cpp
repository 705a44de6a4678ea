/*
 * Reads and rewrites DOS environment blocks in the PC's memory. A query parses the whole block
 * into strings and a program name; a change edits that parsed copy and writes all of it back. The
 * room check comes before the first write, so a refused change leaves the block alone. A record
 * with segment 0 reads as empty and refuses changes.
 */
#include "kit/environment.h"

#include <algorithm>
#include <cstring>

#include "kit/strings.h"
#include "pc/dos/errors.h"
#include "pc/dos/memory_blocks.h"
#include "pc/machine/memory.h"
#include "pc/program/environment.h"

namespace kit {

namespace {
constexpr uint16_t kEnvSegOffset = 0x2C;

using Contents = pc::DosEnvironment;

uint8_t* Bytes(const EnvRec& env) { return pc::Mem(pc::FarPtr{env.seg, 0}); }

Contents Parse(const EnvRec& env) {
  if (env.seg == 0 || env.size == 0) return {};
  return pc::ParseEnvironment(Bytes(env), env.size);
}

// With the one variable A=1 this gives 1 + 4 = 5; an 8-character program name adds the count word,
// its text and a NUL, 11 more, for 16. The floor of 2 is for a block with neither variables nor
// name.
size_t BytesNeeded(const Contents& c) {
  size_t n = 1;  // the empty string
  for (const std::string& v : c.vars) n += v.size() + 1;
  if (c.hasProgramName) n += 2 + c.programName.size() + 1;
  return std::max<size_t>(n, 2);
}

bool Store(EnvRec& env, const Contents& c) {
  if (env.seg == 0 || BytesNeeded(c) > env.size) return false;
  uint8_t* p = Bytes(env);
  std::memset(p, 0, env.size);
  size_t at = 0;
  for (const std::string& v : c.vars) {
    // NOLINTNEXTLINE(bugprone-not-null-terminated-result): the block was zeroed above, so each NUL is there.
    std::memcpy(p + at, v.data(), v.size());
    at += v.size() + 1;
  }
  ++at;
  if (c.hasProgramName) {
    // Low byte of the count word; the high byte is already 0 from the wipe.
    p[at] = 1;
    at += 2;
    // NOLINTNEXTLINE(bugprone-not-null-terminated-result): the block was zeroed above, so the NUL is there.
    std::memcpy(p + at, c.programName.data(), c.programName.size());
  }
  return true;
}

bool NameMatches(const std::string& var, std::string_view name) {
  return var.size() > name.size() && var[name.size()] == '=' &&
         EqualNoCase(std::string_view(var).substr(0, name.size()), name);
}
}  // namespace

EnvRec CurrentEnvironment() {
  EnvRec env;
  env.seg = pc::PeekW(pc::PrefixSeg(), kEnvSegOffset);
  if (env.seg == 0) return env;
  // The memory control block is the paragraph below; its size is in paragraphs.
  uint32_t paragraphs = pc::PeekW(uint16_t(env.seg - 1), 3);
  // 4096 paragraphs are 65536 bytes, which would wrap to 0 in 16 bits, hence the cap.
  env.size = uint16_t(std::min<uint32_t>(paragraphs * 16, 0xFFF0));
  return env;
}

bool NewEnvironment(EnvRec& env, uint16_t size) {
  env = {};
  // Rounds up to whole paragraphs: 100 bytes become 7 paragraphs, so the block holds 112.
  uint16_t paragraphs = uint16_t((uint32_t(size) + 15) / 16);
  if (paragraphs == 0) paragraphs = 1;
  uint16_t seg = 0, largest = 0;
  if (pc::DosAllocate(paragraphs, seg, largest) != pc::kDosOk) {
    pc::DosError();
    return false;
  }
  env.seg = seg;
  env.size = uint16_t(std::min<uint32_t>(uint32_t(paragraphs) * 16, 0xFFF0));
  std::memset(Bytes(env), 0, env.size);
  return true;
}

void DisposeEnvironment(EnvRec& env) {
  if (env.seg != 0 && pc::DosFreeBlock(env.seg) != pc::kDosOk) pc::DosError();
  env = {};
}

bool CopyEnvironment(const EnvRec& from, EnvRec& to) {
  if (Store(to, Parse(from))) return true;
  // A refused Store leaves the old contents, so they are wiped here.
  if (to.seg != 0) std::memset(Bytes(to), 0, to.size);
  return false;
}

uint16_t EnvironmentUsed(const EnvRec& env) {
  if (env.seg == 0) return 0;
  return uint16_t(std::min<size_t>(BytesNeeded(Parse(env)), env.size));
}

std::string GetEnvVar(const EnvRec& env, std::string_view name) {
  for (const std::string& v : Parse(env).vars)
    if (NameMatches(v, name)) return v.substr(name.size() + 1);
  return {};
}

bool SetEnvVar(EnvRec& env, std::string_view name, std::string_view value) {
  // The explicit length 2 keeps the NUL in the search set; a plain literal would end before it.
  if (name.empty() || name.find_first_of(std::string_view("=\0", 2)) != std::string_view::npos ||
      value.find('\0') != std::string_view::npos)
    return false;
  Contents c = Parse(env);
  auto it = std::find_if(c.vars.begin(), c.vars.end(), [&](const std::string& v) { return NameMatches(v, name); });
  std::string entry = std::string(name) + "=" + std::string(value);
  if (value.empty()) {
    if (it != c.vars.end()) c.vars.erase(it);
  } else if (it != c.vars.end()) {
    *it = entry;
  } else {
    c.vars.push_back(entry);
  }
  return Store(env, c);
}

std::vector<std::string> EnvStrings(const EnvRec& env) { return Parse(env).vars; }

std::string EnvProgramName(const EnvRec& env) { return Parse(env).programName; }

bool SetEnvProgramName(EnvRec& env, std::string_view name) {
  if (name.find('\0') != std::string_view::npos) return false;
  Contents c = Parse(env);
  c.programName = std::string(name);
  c.hasProgramName = true;
  return Store(env, c);
}

// Only the segment is recorded; CurrentEnvironment takes the size from the memory control block
// again.
void MakeCurrentEnvironment(const EnvRec& env) { pc::PokeW(pc::PrefixSeg(), kEnvSegOffset, env.seg); }

}  // namespace kit

#include "programs/archivers/testing/lzh_fixture.h"

#include <cstring>
#include <random>

#include "pc/dos/dostime.h"
#include "programs/archivers/lh5_encoder.h"

namespace pc::archivers::fixture {

namespace {

void Put(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}
void Set(std::vector<uint8_t>& out, size_t at, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + size_t(i)] = uint8_t(value >> (8 * i));
}
void Append(std::vector<uint8_t>& out, const std::string& s) { out.insert(out.end(), s.begin(), s.end()); }

std::string Packed(const std::string& method, const std::string& bytes) {
  if (method != "-lh5-") return bytes;
  std::string out;
  Lh5Encoder enc([&](const uint8_t* p, size_t n) {
    out.append(reinterpret_cast<const char*>(p), n);
    return true;
  });
  enc.Add(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  enc.Finish();
  return out;
}

int64_t UnixTime(uint32_t stamp) {
  int64_t seconds = 0;
  UnixFromDosStamp(stamp, seconds);
  return seconds;
}

// An extended header of levels 1 and 2 (2-byte sizes) or 3 (4-byte sizes):
// its type, its data, and the size of the one after it, written by the next.
void Extended(std::vector<uint8_t>& out, int sizeBytes, uint8_t type, const std::string& data) {
  out.push_back(type);
  Append(out, data);
  Put(out, 0, sizeBytes);  // the size of the next one, set when it comes
}

}  // namespace

std::vector<uint8_t> LzhMemberBytes(const LzhEntry& e) {
  const bool dir = !e.name.empty() && e.name.back() == '/';
  const std::string method = dir ? "-lhd-" : e.data.empty() && e.stored.empty() ? "-lh0-" : e.method;
  const std::string& original = e.stored.empty() ? e.data : e.stored;
  const std::string packed = dir ? std::string() : Packed(method, original);
  const uint16_t crc = LzhCrc(0, reinterpret_cast<const uint8_t*>(original.data()), original.size());
  const size_t cut = e.name.find_last_of('/', dir ? e.name.size() - 2 : std::string::npos);
  std::string path = cut == std::string::npos ? "" : e.name.substr(0, cut + 1);  // "a/b/"
  std::string file = dir ? "" : e.name.substr(cut == std::string::npos ? 0 : cut + 1);
  if (dir) path = e.name;
  std::string ffPath = path;  // 0xFF separated, as the directory header holds it
  for (char& c : ffPath)
    if (c == '/') c = '\xff';
  std::vector<uint8_t> h;
  if (e.level == 0) {
    std::string name = path + file;
    for (char& c : name)
      if (c == '/') c = '\\';
    h.push_back(uint8_t(22 + name.size()));
    h.push_back(0);
    Append(h, method);
    Put(h, packed.size(), 4);
    Put(h, original.size(), 4);
    Put(h, e.dosStamp, 4);
    h.push_back(0x20);
    h.push_back(0);
    h.push_back(uint8_t(name.size()));
    Append(h, name);
    Put(h, crc, 2);
  } else if (e.level == 1) {
    h.push_back(uint8_t(25 + file.size()));
    h.push_back(0);
    Append(h, method);
    Put(h, 0, 4);  // the packed size with the extended headers, below
    Put(h, original.size(), 4);
    Put(h, e.dosStamp, 4);
    h.push_back(0x20);
    h.push_back(1);
    h.push_back(uint8_t(file.size()));
    Append(h, file);
    Put(h, crc, 2);
    h.push_back(uint8_t(e.os));
    const size_t base = h.size();
    Put(h, 0, 2);
    if (!ffPath.empty()) {
      Set(h, h.size() - 2, 1 + ffPath.size() + 2, 2);
      Extended(h, 2, 0x02, ffPath);
    }
    Set(h, 7, packed.size() + (h.size() - base - 2), 4);
  } else {
    const int sizeBytes = e.level == 3 ? 4 : 2;
    if (e.level == 2) {
      Put(h, 0, 2);  // the header's size, below
    } else {
      Put(h, 4, 2);  // the size of a word
    }
    Append(h, method);
    Put(h, packed.size(), 4);
    Put(h, original.size(), 4);
    Put(h, uint64_t(UnixTime(e.dosStamp)), 4);
    h.push_back(0x20);
    h.push_back(uint8_t(e.level));
    Put(h, crc, 2);
    h.push_back(uint8_t(e.os));
    if (e.level == 3) Put(h, 0, 4);  // the header's size, below
    Put(h, 0, sizeBytes);
    auto add = [&](uint8_t type, const std::string& data) {
      Set(h, h.size() - size_t(sizeBytes), 1 + data.size() + size_t(sizeBytes), sizeBytes);
      Extended(h, sizeBytes, type, data);
    };
    if (!dir) add(0x01, file);
    if (!ffPath.empty()) add(0x02, ffPath);
    // A level-2 header whose size ends in a zero byte would read as the
    // end of the archive: its writers add a byte.
    if (e.level == 2 && (h.size() & 0xFF) == 0) h.push_back(0);
    if (e.level == 2) Set(h, 0, h.size(), 2);
    if (e.level == 3) Set(h, 24, h.size(), 4);
  }
  if (e.level <= 1) {
    uint8_t sum = 0;
    for (size_t i = 2; i < size_t(h[0]) + 2; ++i) sum = uint8_t(sum + h[i]);
    h[1] = sum;
  }
  Append(h, packed);
  return h;
}

std::vector<uint8_t> LzhArchiveBytes(const std::vector<LzhEntry>& entries, Ending ending) {
  std::vector<uint8_t> out;
  for (const LzhEntry& e : entries) {
    std::vector<uint8_t> m = LzhMemberBytes(e);
    out.insert(out.end(), m.begin(), m.end());
  }
  if (ending == Ending::ZeroByte) out.push_back(0);
  if (ending == Ending::Padding) out.insert(out.end(), 5, 0x1A);
  return out;
}

std::string MacBinary(const std::string& filename, const std::string& data, const std::string& resource,
                      int64_t unixTime) {
  std::string h(128, '\0');
  h[1] = char(filename.size());
  std::memcpy(&h[2], filename.data(), filename.size());
  std::memcpy(&h[0x41], "TEXTttxt", 8);
  auto be32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) h[at + size_t(i)] = char(v >> (24 - 8 * i));
  };
  be32(0x53, uint32_t(data.size()));
  be32(0x57, uint32_t(resource.size()));
  const uint32_t mac = uint32_t(unixTime + 2082844800);
  be32(0x5B, mac);
  be32(0x5F, mac);
  std::string all = h + data + resource;
  all.resize((all.size() + 127) & ~size_t(127), '\0');
  return all;
}

std::vector<FixtureArchive> LzhFixtureSet() {
  std::mt19937 rng(7);
  std::string text, random(3000, '\0');
  for (int i = 0; i < 400; ++i) text += "line " + std::to_string(i) + " of a text that packs well\n";
  for (char& c : random) c = char(rng());
  auto members = [&](int level, char os) {
    std::vector<LzhEntry> m = {
        {.name = "readme.txt", .data = text},
        {.name = "data/", .data = ""},
        {.name = "data/random.bin", .data = random, .method = "-lh0-"},
        {.name = "data/empty.txt", .data = ""},
        {.name = "docs/deep/note.txt", .data = text.substr(0, 700)},
    };
    for (LzhEntry& e : m) e.level = level, e.os = os;
    return m;
  };
  std::vector<FixtureArchive> out;
  auto add = [&](std::string file, const std::vector<LzhEntry>& m, Ending ending = Ending::ZeroByte) {
    out.push_back({std::move(file), LzhArchiveBytes(m, ending)});
  };
  add("l0.lzh", members(0, 'M'));
  add("l1_dos.lzh", members(1, 'M'));
  add("l1_unix.lzh", members(1, 'U'));
  add("l2_unix.lzh", members(2, 'U'));
  add("l2_os2.lzh", members(2, '2'));
  add("l3_unix.lzh", members(3, 'U'));
  // Archivers of OS/2 and OS-9 leave out the closing zero byte; some
  // transfers pad a file with ^Z.
  add("l2_noend.lzh", members(2, '2'), Ending::None);
  add("l1_osk.lzh", members(1, 'K'), Ending::None);
  add("l0_noend.lzh", members(0, 'M'), Ending::None);
  add("l1_pad.lzh", members(1, 'M'), Ending::Padding);
  // Stored methods of other LZH archivers: LArc's -lz4-, PMarc's -pm0-.
  add("stored.lzh", {{.name = "larc.txt", .data = text.substr(0, 300), .level = 0, .method = "-lz4-"},
                     {.name = "pmarc.txt", .data = text.substr(0, 500), .level = 2, .os = 'M', .method = "-pm0-"}});
  // A Macintosh archiver's file with its MacBinary header and resource fork.
  LzhEntry mac{.name = "pict.dat", .data = text.substr(0, 900), .level = 1, .os = 'm'};
  mac.stored = MacBinary(mac.name, mac.data, std::string(200, 'r'), UnixTime(mac.dosStamp));
  add("macbin.lzh", {mac, {.name = "plain.txt", .data = text.substr(0, 100), .level = 1, .os = 'm'}});
  // An absolute name: extracted below the target.
  add("absolute.lzh", {{.name = "/abs.txt", .data = "absolute\n", .level = 0}});
  // Long names, names in two cases, UTF-8 and the bytes of a code page, as
  // lhasa makes them: as stored, but names in capitals of MS-DOS and OS/2
  // archivers in lower case.
  auto longNames = [&](int level, char os) {
    std::vector<LzhEntry> m = {
        {.name = "Long Name Here.txt", .data = text.substr(0, 400)},
        {.name = "Dir One/Mixed Case.TXT", .data = text.substr(0, 300)},
        {.name = "Makefile", .data = "upper\n"},
        {.name = "makefile", .data = "lower\n"},
        {.name = "caf\xc3\xa9 cr\xc3\xa8me.txt", .data = "utf-8\n"},
        {.name = "CAPITALS.TXT", .data = "capitals\n"},
    };
    for (LzhEntry& e : m) e.level = level, e.os = os;
    return m;
  };
  add("long_l1_unix.lzh", longNames(1, 'U'));
  add("long_l2_unix.lzh", longNames(2, 'U'));
  add("long_l3_unix.lzh", longNames(3, 'U'));
  add("long_l2_win95.lzh", longNames(2, 'w'));
  add("long_l2_dos.lzh", longNames(2, 'M'));
  add("long_l0.lzh", {{.name = "README.TXT", .data = "readme\n", .level = 0},
                      {.name = "Mixed.Txt", .data = "mixed\n", .level = 0},
                      {.name = "DIR\\CP437\x82.TXT", .data = "cp437\n", .level = 0}});
  return out;
}

}  // namespace pc::archivers::fixture

/*
 * Checks how the machine's variables become a MachineDescription, and which version word a PC then
 * reports. The parsing tests put their variables in a map that a lookup callback serves in place
 * of the process environment, so a variable left out counts as unset and the host's own settings
 * play no part. Accepted input is judged by the resulting fields, refused input by its error text
 * and an untouched output. The last test builds a PC for each version instead of calling the
 * parser.
 */
#include "pc/machine/machine.h"

#include <gtest/gtest.h>

#include <map>

#include "pc/boot/boot.h"
#include "tests/kit/test_pc.h"

namespace {

using Vars = std::map<std::string, std::string, std::less<>>;

// `context` must point to a Vars. An entry with an empty value still counts as set, which is how
// the empty DOSDRIVES case differs from no DOSDRIVES at all.
std::optional<std::string> Lookup(std::string_view name, void* context) {
  auto* vars = static_cast<Vars*>(context);
  auto it = vars->find(name);
  if (it == vars->end()) return std::nullopt;
  return it->second;
}

// `vars` is taken by value, so a braced list can be passed and its address stays valid as the
// context until the parse returns.
bool Parse(Vars vars, pc::MachineDescription& out, std::string& error) {
  return pc::ParseMachineDescription(&Lookup, &vars, out, error);
}

TEST(MachineDescription, UnsetVariablesGiveTheDefaults) {
  pc::MachineDescription m;
  std::string error;
  ASSERT_TRUE(Parse({{"HOME", "/home/ann/"}}, m, error)) << error;
  ASSERT_EQ(m.drives.size(), 2u);
  EXPECT_EQ(m.drives[0].letter, 'C');
  EXPECT_EQ(m.drives[0].hostDir, "/home/ann");
  EXPECT_EQ(m.drives[1].letter, 'D');
  EXPECT_EQ(m.drives[1].hostDir, "/");
  EXPECT_EQ(m.dosMajor, 6);
  EXPECT_EQ(m.dosMinor, 22);
  EXPECT_EQ(m.memoryKB, 640u);
  EXPECT_EQ(m.emsPages, 256u);
  EXPECT_FALSE(m.display.has_value());
  EXPECT_FALSE(m.mouse.has_value());

  // `m` still holds two drives from the first parse, so a count of one also shows that a parse
  // replaces the list instead of adding to it.
  ASSERT_TRUE(Parse({{"HOME", "/"}}, m, error));
  ASSERT_EQ(m.drives.size(), 1u) << "no D: when HOME is the root";
  EXPECT_EQ(m.drives[0].hostDir, "/");
}

TEST(MachineDescription, DrivesCarryTheirOptions) {
  pc::MachineDescription m;
  std::string error;
  ASSERT_TRUE(Parse({{"DOSDRIVES",
                      "C=/srv/c;D=/mnt/d/,label=DATA,type=floppy1440;E=/media/cd,type=cdrom;"
                      "f=/x,type=subst:c,free=1000,size=5000000000,readonly"},
                     {"DOSVERSION", "3.3"},
                     {"DOSMEMORY", "512"},
                     {"DOSEMS", "0"},
                     {"DOSDISPLAY", "EGA"},
                     {"DOSMOUSE", "0"}},
                    m, error))
      << error;
  ASSERT_EQ(m.drives.size(), 4u);
  EXPECT_EQ(m.drives[1].hostDir, "/mnt/d");
  EXPECT_EQ(m.drives[1].label, "DATA");
  EXPECT_EQ(m.drives[1].type, pc::DriveType::Floppy1440);
  EXPECT_EQ(m.drives[2].type, pc::DriveType::Cdrom);
  const pc::DriveSpec& f = m.drives[3];
  EXPECT_EQ(f.letter, 'F');
  EXPECT_EQ(f.type, pc::DriveType::Subst);
  EXPECT_EQ(f.substOf, 'C');
  EXPECT_EQ(f.freeBytes, 1000u);
  // 5000000000 is above 4294967295, so this value would not survive a 32-bit size.
  EXPECT_EQ(f.sizeBytes, 5000000000u);
  EXPECT_TRUE(f.readOnly);
  EXPECT_FALSE(m.drives[0].readOnly);
  EXPECT_EQ(m.dosMajor, 3);
  EXPECT_EQ(m.dosMinor, 30) << "3.3 is DOS 3.30";
  EXPECT_EQ(m.memoryKB, 512u);
  EXPECT_EQ(m.emsPages, 0u);
  EXPECT_EQ(m.display, pc::DisplayClass::Ega);
  // An unset optional does not equal false, so this also proves that "0" sets the field.
  EXPECT_EQ(m.mouse, false);
}

TEST(MachineDescription, ValuesAtTheirLimitsAreTaken) {
  pc::MachineDescription m;
  std::string error;
  // A blank is a label's own character; free space may be the whole disk.
  ASSERT_TRUE(Parse({{"DOSDRIVES", "C=/a,label=MY DISK-1_#,free=5000,size=5000"}}, m, error)) << error;
  // This label is exactly 11 characters long, the most a drive may have.
  EXPECT_EQ(m.drives[0].label, "MY DISK-1_#");
  // Too old a DOS is the program's to refuse, with its own message.
  ASSERT_TRUE(Parse({{"DOSVERSION", "1.0"}}, m, error)) << error;
  EXPECT_EQ(m.dosMajor, 1);
  EXPECT_EQ(m.dosMinor, 0);
  // What a parent PC hands its child.
  ASSERT_TRUE(Parse({{"DOSMEMORYFROM", "3a2F"}, {"DOSEMSHELD", "14"}}, m, error)) << error;
  // The segment is read as hexadecimal in either letter case, while the EMS count below is
  // decimal.
  EXPECT_EQ(m.firstMcbSeg, 0x3A2F);
  EXPECT_EQ(m.emsHeld, 14u);
}

TEST(MachineDescription, ABadValueIsRefusedWithOneLineNamingTheVariable) {
  struct Case {
    const char* variable;
    const char* value;
  };
  // Several values sit just past a limit: a 12-character label, 641 KB, 2049 pages. Free space
  // above the size comes in both option orders, so the check cannot depend on which is read first.
  const Case cases[] = {
      {"DOSDRIVES", ""},
      {"DOSDRIVES", "C:/srv"},
      {"DOSDRIVES", "C=relative/dir"},
      {"DOSDRIVES", "1=/srv"},
      {"DOSDRIVES", "C=/a;C=/b"},
      {"DOSDRIVES", "C=/a,label=TWELVECHARSX"},
      {"DOSDRIVES", "C=/a,label=A*B"},
      {"DOSDRIVES", "C=/a,label=WHAT?"},
      {"DOSDRIVES", "C=/a,label=\"Q\""},
      {"DOSDRIVES", "C=/a,label=A.B"},
      {"DOSDRIVES", "C=/a,label=A=B"},
      {"DOSDRIVES", "C=/a,free=5001,size=5000"},
      {"DOSDRIVES", "C=/a,size=5000,free=5001"},
      {"DOSDRIVES", "C=/a,type=zip"},
      {"DOSDRIVES", "C=/a,type=subst:C"},
      {"DOSDRIVES", "C=/a,type=subst:Q"},
      {"DOSDRIVES", "C=/a,free=-5"},
      {"DOSDRIVES", "C=/a,size=12K"},
      {"DOSDRIVES", "C=/a,readonly=yes"},
      {"DOSDRIVES", "C=/a,colour=red"},
      {"DOSVERSION", "6"},
      {"DOSVERSION", "0.9"},
      {"DOSVERSION", "6.220"},
      {"DOSVERSION", "six"},
      {"DOSMEMORY", "641"},
      {"DOSMEMORY", "32"},
      {"DOSMEMORY", "640K"},
      {"DOSEMS", "-1"},
      {"DOSEMS", "2049"},
      {"DOSEMS", "99999999999999999999999"},
      {"DOSMEMORYFROM", "12"},
      {"DOSMEMORYFROM", "03FF"},
      {"DOSMEMORYFROM", "A000"},
      {"DOSMEMORYFROM", "4G00"},
      {"DOSEMSHELD", "-1"},
      {"DOSDISPLAY", "hercules"},
      {"DOSMOUSE", "yes"},
      {"DOSDRIVES", "C=/a,\nlabel=X"},
      {"DOSMOUSE", "1\n"},
  };
  for (const auto& c : cases) {
    pc::MachineDescription m;
    // 123 differs from the default of 640, so writing either defaults or parsed values before
    // failing would show.
    m.memoryKB = 123;
    std::string error;
    EXPECT_FALSE(Parse({{c.variable, c.value}}, m, error)) << c.variable << "=" << c.value;
    // Searching backwards from position 0 can match only at the start, so the error must open with
    // the variable's name.
    EXPECT_EQ(error.rfind(c.variable, 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_EQ(m.memoryKB, 123u) << "nothing half-parsed is handed back";
  }
}

}  // namespace

namespace {

TEST(MachineDescription, ControlCharactersOfABadValueAreShownAsHex) {
  pc::MachineDescription m;
  std::string error;
  EXPECT_FALSE(Parse({{"DOSDISPLAY", "\x1b[2Jvga\r"}}, m, error));
  // The doubled backslashes stand for one each: the escape byte must appear as the four visible
  // characters \x1B.
  EXPECT_EQ(error, "DOSDISPLAY=\\x1B[2Jvga\\x0D: not one of mono, cga, mcga, ega, vga");
}

// The minor version is the high byte: 3.20 has minor 20, which is 14h, giving 1403h.
TEST(DosVersion, ReportsTheDescribedVersionAsFunction30hDoes) {
  const struct {
    const char* version;
    uint16_t word;
  } kCases[] = {
      {"3.20", 0x1403},
      {"3.30", 0x1E03},
      {"5.0", 0x0005},
      {"6.22", 0x1606},
  };
  for (const auto& c : kCases) {
    // Each PC lives for one pass of the loop, so the version is read while it exists. The variable
    // `pc` does not hide the namespace, as a name before :: is not looked up among variables.
    testkit::TestPc pc({.dosVersion = c.version});
    EXPECT_EQ(pc::DosVersion(), c.word) << c.version;
  }
}

}  // namespace

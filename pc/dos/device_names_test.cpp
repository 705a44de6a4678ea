#include "pc/dos/device_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/dos/dos_fixture_test.h"
#include "pc/dos/errors.h"
#include "pc/dos/files.h"
#include "pc/internal/dos/long_lookup.h"
#include "pc/internal/dos/names.h"
#include "pc/machine/ascii_case.h"

namespace pc::dos::testing {
namespace {

// The host files of a folder, whatever case the PC gave them.
std::vector<std::string> HostFiles(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (!entry.is_directory()) names.push_back(UpperAscii(entry.path().filename().string()));
  std::sort(names.begin(), names.end());
  return names;
}

// The names DOS reserves, in any case and with any extension; the ports it
// does not reserve are names of files.
TEST(DeviceNames, AreTheNamesDosReservesInAnyCaseAndWithAnyExtension) {
  DosDrives pc({{.letter = 'C'}}, {}, 6, 22, /*emsPages=*/0);
  const struct {
    const char* name;
    DosDevice device;
  } kCases[] = {
      {"CON", DosDevice::Con},
      {"con.txt", DosDevice::Con},
      {"Prn", DosDevice::Printer},
      {"LPT1.DOC", DosDevice::Printer},
      {"aux", DosDevice::NoDevice},
      {"NUL.", DosDevice::Nul},
      {"COM1", DosDevice::NoDevice},
      {"com4.x", DosDevice::NoDevice},
      {"LPT3", DosDevice::NoDevice},
      {"clock$", DosDevice::NoDevice},
      {"CLOCK$.BAK", DosDevice::NoDevice},
      {"COM5", DosDevice::None},
      {"LPT4", DosDevice::None},
      {"COM9.TXT", DosDevice::None},
      {"COM10", DosDevice::None},
      {"CO", DosDevice::None},
      {"CONFIG.SYS", DosDevice::None},
      {"NULL", DosDevice::None},
      {"EMMXXXX0", DosDevice::None},
      {"", DosDevice::None},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(DosDeviceNamed(c.name), c.device) << c.name;
    // Every part of the PC that asks, asks the one table.
    EXPECT_EQ(IsReservedDeviceName(c.name), c.device != DosDevice::None) << c.name;
    EXPECT_EQ(NamesDevice(c.name), c.device != DosDevice::None) << c.name;
  }
}

TEST(DeviceNames, TheManagersDeviceIsANameOnlyWhileThereIsOne) {
  for (unsigned ems : {0u, 16u}) {
    DosDrives pc({{.letter = 'C'}}, {}, 6, 22, ems);
    EXPECT_EQ(IsDosDeviceName("emmxxxx0.sys"), ems > 0) << ems;
  }
}

// What the services do with them: a reserved name opens a device (here one
// with nothing behind it) and makes no file, in any directory; COM5 is a
// file like any other.
TEST(DeviceNames, OpenTheirDevicesAndOtherPortNamesAreFiles) {
  DosDrives pc({{.letter = 'C'}}, {}, 6, 22, /*emsPages=*/0);
  pc.MakeDir('C', "DIR");
  for (const char* device : {"C:\\CLOCK$", "C:\\DIR\\COM3.TXT", "LPT2", "c:\\dir\\com4"}) {
    uint16_t h = 0;
    ASSERT_EQ(CreateFile(device, 0, h), kDosOk) << device;
    uint32_t done = 0;
    EXPECT_EQ(WriteFile(h, "x", 1, done), kDriveNotReady) << device << ": no port behind it";
    CloseFile(h);
    EXPECT_EQ(DeleteFile(device), kAccessDenied) << device << ": no file to delete";
  }
  EXPECT_TRUE(HostFiles(pc.HostPath('C', "")).empty());
  EXPECT_TRUE(HostFiles(pc.HostPath('C', "DIR")).empty());
  for (const char* file : {"C:\\COM5", "C:\\DIR\\LPT4.TXT"}) {
    uint16_t h = 0;
    ASSERT_EQ(CreateFile(file, 0, h), kDosOk) << file;
    CloseFile(h);
  }
  EXPECT_EQ(HostFiles(pc.HostPath('C', "")), std::vector<std::string>{"COM5"});
  EXPECT_EQ(HostFiles(pc.HostPath('C', "DIR")), std::vector<std::string>{"LPT4.TXT"});
  EXPECT_EQ(DeleteFile("C:\\COM5"), kDosOk);
}

}  // namespace
}  // namespace pc::dos::testing

// The overlaid routines: their code lives in KVN.OVR and is reached through
// the record of entry points its table points at. The program calls them by
// the names below, which go through that record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kvn {

constexpr int kMaxOverlaidModules = 8;

// The record KVN.OVR's entry table points at. Program and overlay come from
// one build, so the layout is the same on both sides; its size is checked.
struct OverlaidEntries {
  // The modules' initialisation entries in module order (null: none).
  const char* moduleNames[kMaxOverlaidModules];
  void (*moduleInit[kMaxOverlaidModules])();
  int moduleCount;

  // The operations module.
  void (*StartupSetup)();
  void (*BindAltKeys)();
  void (*BindPlainKeys)();
  void (*ChooseDrive)(char& drive);
  bool (*RenameEntry)(std::string_view name);
  bool (*DeleteEntry)(uint8_t pane, std::string_view name);
  std::string (*FirstWord)(std::string_view text, int number);

  // File operations. The front ends give kFilesChanged and kTreeChanged.
  uint8_t (*CopyMarked)();
  uint8_t (*MoveMarked)();
  uint8_t (*MoveOneFile)();
  uint8_t (*DeleteMarked)();
  uint8_t (*CopyMoveDirectory)(bool move);
  uint8_t (*CopyCurrentFile)(uint8_t pane);
  void (*TransferOneFile)(uint8_t mode, std::string_view source, std::string_view dest, bool ask);
  void (*MoveOneTracked)(std::string_view source, std::string_view dest, bool ask, bool& moved);
  void (*DeleteOneFile)(std::string_view name, bool ask, bool& deleted);
  void (*AskDateTimeAttr)(std::string_view name, std::string& changeSpec, uint8_t apply);
  void (*ApplyDateTimeAttr)(std::string_view name, std::string_view changeSpec, uint8_t askEach);
  bool (*ChangeDateTimeAttr)(uint8_t onlyAsk);
  bool (*Operation206)();
  void (*Operation200)(uint8_t pane);
};

// What a file operation's front end changed, for the panes to be read again.
constexpr uint8_t kFilesChanged = 0x01;
constexpr uint8_t kTreeChanged = 0x02;

// Opens KVN.OVR as start-up's first step and places it in expanded memory.
// On failure the messages are written to standard output and the exit code
// (1) is returned; 0 when the overlaid routines can be used.
int OpenOverlayFile();

// Runs each module's initialisation entry once, in module order.
void InitOverlaidModules();

// The record in use (null before the overlay file is open). Tests that link
// the overlaid modules directly hand their record in here.
const OverlaidEntries* Overlaid();
void UseOverlaidEntries(const OverlaidEntries* entries);

// The overlaid operations. Before the overlay file is open they do nothing
// and give empty results.
void StartupSetup();
void BindAltKeys();
void BindPlainKeys();
void ChooseDrive(char& drive);
bool RenameEntry(std::string_view name);
bool DeleteEntry(uint8_t pane, std::string_view name);
std::string FirstWord(std::string_view text, int number);
uint8_t CopyMarked();
uint8_t MoveMarked();
uint8_t MoveOneFile();
uint8_t DeleteMarked();
uint8_t CopyMoveDirectory(bool move);
uint8_t CopyCurrentFile(uint8_t pane);
void TransferOneFile(uint8_t mode, std::string_view source, std::string_view dest, bool ask);
void MoveOneTracked(std::string_view source, std::string_view dest, bool ask, bool& moved);
void DeleteOneFile(std::string_view name, bool ask, bool& deleted);
void AskDateTimeAttr(std::string_view name, std::string& changeSpec, uint8_t apply);
void ApplyDateTimeAttr(std::string_view name, std::string_view changeSpec, uint8_t askEach);
bool ChangeDateTimeAttr(uint8_t onlyAsk);
bool Operation206();
void Operation200(uint8_t pane);

}  // namespace kvn

/*
 * Checks the row texts column by column, without a screen. Whole rows are compared with a Columns
 * row built from absolute positions, so a field one character too wide fails even when its own
 * text is right. Other tests cut single fields out with substr, whose offsets start at 0: offset
 * 21 is column 22.
 */
#include "settings/info_panel_rows.h"

#include <gtest/gtest.h>

#include <string>

namespace kvn {
namespace {

// 28 March 1994, 14:05:08.
constexpr uint32_t kStamp = 0x1C7C70A4;

// An expected row built field by field: each text from its first column (1-based)
// on a row of blanks, so a test reads as the list of columns the row must have.
class Columns {
 public:
  explicit Columns(size_t width) : row_(width, ' ') {}
  Columns& At(size_t col, std::string_view text) {
    // As many characters are overwritten as `text` holds, so the row keeps its width while the
    // text ends inside it. A text running past the end makes the row longer, and the comparison
    // then fails; a column of 0 wraps around and makes replace throw.
    row_.replace(col - 1, text.size(), text);
    return *this;
  }
  const std::string& Row() const { return row_; }

 private:
  std::string row_;
};

TEST(InfoRows, DriveRowPutsEveryFieldInItsColumns) {
  // The label is split after \xDD because a hex escape takes in all hex digits that follow, and
  // the A of ALT is one.
  DriveRowData data{.keyModeLabel =
                        "\xDD"
                        "ALT\xDE ",
                    .drive = 'C',
                    .volumeLabel = "DATA",
                    .diskSize = 1'000'000,
                    .diskFree = 500'000,
                    .freeMemory = 301'234};
  std::string expected = Columns(80)
                             .At(1,
                                 "\xDD"
                                 "ALT\xDE ")
                             .At(7, "C")
                             .At(8, ": ")
                             .At(10, "DATA")
                             .At(22, "  1,000,000")
                             .At(33, " bytes")
                             .At(40, "    500,000")
                             .At(51, " free\xDE ")
                             .At(58, "    301,234")
                             .At(69, " free ram  \xDE")
                             .Row();
  EXPECT_EQ(DriveRowText(data), expected);
}

TEST(InfoRows, DriveRowKeepsItsColumnsWithOverlongFieldsAndHugeNumbers) {
  // The label has 9 characters and must be padded to 11. The size, 4,294,967,295 bytes, is a
  // fraction short of 4,194,304K and shows as 4,194,303K, because figures are rounded down.
  DriveRowData data{.keyModeLabel =
                        "\xDD"
                        "KEY\xDE ",
                    .drive = 'D',
                    .volumeLabel = "NO VOLUME",
                    .diskSize = 0xFFFFFFFF,
                    .diskFree = 0,
                    .freeMemory = 0};
  std::string row = DriveRowText(data);
  // ASSERT ends the test here on a wrong length; substr would throw if the row were shorter than
  // the offset.
  ASSERT_EQ(row.size(), 80u);
  EXPECT_EQ(row.substr(9, 11), "NO VOLUME  ");
  EXPECT_EQ(row.substr(21, 11), " 4,194,303K");
  EXPECT_EQ(row.substr(39, 11), "          0");
  EXPECT_EQ(row.substr(68, 12), " free ram  \xDE");
}

// A disk figure keeps its 11 columns: bytes while they fit, then whole
// kilobytes, then whole megabytes, with the unit in the last column.
TEST(InfoRows, DiskFiguresTooLongForBytesShowInKilobytesOrMegabytes) {
  // clang-format off
  const std::pair<uint64_t, const char*> cases[] = {
    {0,                        "          0"},
    {999'999'999,              "999,999,999"},
    {1'000'000'000,            "   976,562K"},
    {2'147'483'648,            " 2,097,152K"},
    {1'457'664 * 1'000ull,     " 1,423,500K"},
    {99'999'999ull * 1024,     "99,999,999K"},
    {100'000'000ull * 1024,    "    97,656M"},
    {8'000'000'000'000ull,     " 7,629,394M"},
  };
  // clang-format on
  for (auto [bytes, text] : cases) {
    // 1,000,000,000 / 1024 is 976,562.5 and shows as 976,562K. K reaches up to 99,999,999K, which
    // fills all 11 columns; one kilobyte more would need 12, so 100,000,000K is divided again and
    // shows as 97,656M.
    DriveRowData data{.keyModeLabel =
                          "\xDD"
                          "ALT\xDE ",
                      .volumeLabel = "",
                      .diskSize = bytes,
                      .diskFree = bytes};
    std::string row = DriveRowText(data);
    ASSERT_EQ(row.size(), 80u) << bytes;
    EXPECT_EQ(row.substr(21, 11), text) << bytes;
    EXPECT_EQ(row.substr(39, 11), text) << bytes;
    // The fixed text after a figure is checked as well: it stays " bytes " even behind a K or M,
    // and it would move if the figure were not 11 wide.
    EXPECT_EQ(row.substr(32, 7), " bytes ") << bytes;
    EXPECT_EQ(row.substr(50, 7), " free\xDE ") << bytes;
  }
}

TEST(InfoRows, MarkedAndListTotalsFillTheirColumns) {
  EXPECT_EQ(MarkedTotalText(1234),
            " "
            "      1,234"
            " bytes \xFB ");
  // One blank, 11 columns of figure and 9 of text make 21, so the marked total ends just before
  // the banner's column 22.
  EXPECT_EQ(MarkedTotalText(1234).size(), size_t(kBannerCol - kMarkedTotalCol));
  EXPECT_EQ(ListTotalText(987'654'321), "987,654,321 bytes ");
  // 80 - 63 + 1 is 18: 11 columns of figure and 7 of " bytes ", ending at the right edge of an
  // 80-column row.
  EXPECT_EQ(ListTotalText(0).size(), size_t(80 - kListTotalCol + 1));
  // Totals of a billion bytes or more keep their columns in K.
  EXPECT_EQ(MarkedTotalText(1'500'000'090),
            " "
            " 1,464,843K"
            " bytes \xFB ");
  EXPECT_EQ(ListTotalText(0xFFFFFFFF), " 4,194,303K bytes ");
}

TEST(InfoRows, AttributeDecidesHowAnEntryIsDescribed) {
  struct Case {
    uint8_t attr;
    EntryKind kind;
  };
  // clang-format off
  //        attr  kind
  const Case cases[] = {
      {0x00, EntryKind::File},      {0x07, EntryKind::File},
      {0x20, EntryKind::File},      {0x21, EntryKind::File},
      {0x27, EntryKind::File},      {0x10, EntryKind::Directory},
      {0x12, EntryKind::Other},     {0x30, EntryKind::Other},
      {0x08, EntryKind::Other},     {0x28, EntryKind::Other},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The cast makes the message print a number; a uint8_t would be streamed as a character.
    EXPECT_EQ(KindOfEntry(c.attr), c.kind) << "attr " << int(c.attr);
  }
}

// kStamp is in DOS format: the high word holds 14 years after 1980, month 3 and day 28; the low
// word holds hour 14, minute 5 and 4 two-second steps, hence 02:05:08 PM.
TEST(InfoRows, DescribesADirectoryByItsNameWithoutExtension) {
  pc::SearchRec dir{.attr = 0x10, .time = kStamp, .size = 0, .name = "SOME.DIR"};
  std::string expected = Columns(80)
                             .At(1, " SOME    ")
                             .At(10, std::string("\0\x11", 2))
                             .At(12, " DIRECTORY  created ")
                             .At(32, "03-28-1994 02:05:08 PM  ")
                             .Row();
  EXPECT_EQ(EntryDescriptionText(dir, 80), expected);
}

TEST(InfoRows, DescribesAFileWithSizeAttributesAndStamp) {
  // 21h is read-only plus archive, which gives "R..A" with dots for the hidden and system bits
  // that are not set.
  pc::SearchRec file{.attr = 0x21, .time = kStamp, .size = 5120, .name = "KVN.EXE"};
  std::string expected = Columns(80)
                             .At(1, " KVN     .EXE ")
                             .At(15, "      5,120")
                             .At(26, " R..A ")
                             .At(32, "03-28-1994 02:05:08 PM  ")
                             .Row();
  EXPECT_EQ(EntryDescriptionText(file, 80), expected);
  pc::SearchRec big{.attr = 0x20, .time = kStamp, .size = 1u << 30, .name = "DVD.ISO"};
  EXPECT_EQ(EntryDescriptionText(big, 80).substr(0, 31), " DVD     .ISO  1,048,576K ...A ");
  // A name without an extension keeps the dot and three blanks, so the size still starts in column
  // 15.
  pc::SearchRec bare{.attr = 0x20, .time = kStamp, .size = 0, .name = "README"};
  EXPECT_EQ(EntryDescriptionText(bare, 80).substr(0, 26), " README  .              0 ");
}

TEST(InfoRows, LeavesAHiddenDirectoryUndescribed) {
  // 12h is directory plus hidden. The result is an empty string and not 80 blanks, as the function
  // returns before it pads.
  pc::SearchRec hidden{.attr = 0x12, .time = kStamp, .size = 0, .name = "SECRET"};
  EXPECT_EQ(EntryDescriptionText(hidden, 80), "");
}

}  // namespace
}  // namespace kvn

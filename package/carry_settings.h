// The settings of a user's copy of KVN.EXE carried into the copy of a new
// version. The block is found by its marker, as the program's own store
// finds it; its layout by the stamp the program file holds beside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kvn::package {

using Image = std::vector<uint8_t>;

struct BlockLayout {
  int number = 0;
  size_t size = 0;
  bool operator==(const BlockLayout&) const = default;
};

// Where the settings block begins: the first place of its marker with
// room for a whole block of `size` bytes after it.
std::optional<size_t> FindBlock(const Image& program, size_t size);

// The layout the program file states; a program file made before the
// stamp is of the first layout. Text inside the block is not the stamp.
BlockLayout LayoutOf(const Image& program);

// The layout this tool was built with: the new version's.
BlockLayout OurLayout();

// Whether `copy` is `shipped` with settings of its own: the same bytes
// everywhere but inside the block.
bool SameProgram(const Image& shipped, const Image& copy);

enum class Carry { Carried, NoBlockInOld, NoBlockInNew, LayoutChanged };

// The old copy's block into the new copy's, field for field, but for the
// banner: that names the version and stays the new one's.
Carry CarrySettings(const Image& old, Image& fresh);

// The whole file; false when it cannot be read.
bool ReadImage(const char* path, Image& image);

// What kvn-settings answers for `carry`.
constexpr int kCarried = 0, kNotCarried = 1, kLayoutChanged = 3;

// kvn-settings carry OLD NEW: OLD's settings into the file NEW, which
// changes only when they are carried, and then only in the block's bytes.
// kCarried, or kNotCarried or kLayoutChanged with the line that says why
// in `why`.
int CarryFileSettings(const char* old, const char* fresh, std::string& why);

}  // namespace kvn::package

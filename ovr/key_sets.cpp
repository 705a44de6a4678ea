#include "ovr/key_sets.h"

#include "core/command_registry.h"
#include "kit/command_table.h"
#include "kit/keys.h"
#include "kit/strings.h"

namespace kvn::ovr {

namespace {
using namespace kit::key;

// A plain letter binds in either case.
template <typename Each>
void ForEachCase(uint16_t key, Each each) {
  each(key);
  const char ch = char(CharOf(key));
  if (LetterIndex(ch) >= 0 && key == Letter(ch)) {
    const char other = ch >= 'a' ? kit::UpCase(ch) : kit::LoCase(ch);
    each(Letter(other));
  }
}

// The rows from 200 on; the pack binds its own (Enter, Esc, the right
// button, F1 through its help handler).
void BindSet(bool altSet) {
  kit::CommandTable& table = kit::Commands(kit::TableKind::PickList);
  for (const CommandInfo& row : Commands()) {
    if (row.PackOwned()) continue;
    for (const KeyList* keys : {&row.altKeys, &row.plainKeys})
      for (uint16_t key : *keys) ForEachCase(key, [&](uint16_t k) { table.Unbind(k); });
  }
  for (const CommandInfo& row : Commands()) {
    if (row.PackOwned()) continue;
    for (uint16_t key : altSet ? row.altKeys : row.plainKeys)
      ForEachCase(key, [&](uint16_t k) { table.Bind(k, row.code); });
  }
}
}  // namespace

void BindAltKeys() { BindSet(true); }
void BindPlainKeys() { BindSet(false); }

}  // namespace kvn::ovr

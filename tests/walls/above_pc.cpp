// Code of a room above the PC reaching for a device's private header: the
// build must refuse it.
#include "pc/internal/dos/names.h"

int main() { return 0; }

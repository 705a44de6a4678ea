// Every header under pc/internal/ starts with this one: they are the devices'
// own business, and code above the PC reaches it through the public headers.
#pragma once

#ifndef KVN_INSIDE_PC
#error "pc/internal/ is private to pc/: include the PC's public headers instead"
#endif

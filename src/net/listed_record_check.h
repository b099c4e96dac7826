// The check every design from the server passes before it is drawn or
// loaded: the server is outside input, so part identifiers, colour types,
// sizes, positions and angles must be ones the editors could have made.
//
// RECORD-CHECK: this is the call site of the shared record check that the
// store adds in storage/record_check.h; it switches over once that is on
// main. Until then designs pass as they come.
#pragma once

#include "wire/save_item_info.h"

namespace brastel::net {

inline saveItemInfo checkListedDesign(const saveItemInfo& design) { return design; }

} // namespace brastel::net

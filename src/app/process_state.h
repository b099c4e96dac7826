// The process-wide state as one: the app's process-state table, built once
// from the list of every layer's holders in process_state.cpp, resets and
// dumps them all.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "core/process_state_table.h"

namespace brastel {

// Every holder of process-wide state, in the order they reset.
const ProcessStateTable& processStateTable();

// Every process-wide value back to that of a freshly started process (what a
// test needs before it starts the app or a scene).
void resetProcessState();

// Every process-wide value under its own name (the headless dump-state).
nlohmann::json dumpProcessState();

} // namespace brastel

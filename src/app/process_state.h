// The process-wide state as one: the live design, the design store, the
// network counters, the login bonus and the device registration. Each keeps
// its own resetState() and dumpState() beside its fields; these call them all.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace brastel {

// Every process-wide value back to that of a freshly started process (what a
// test needs before it starts the app or a scene).
void resetProcessState();

// Every process-wide value under its own name (the headless dump-state).
nlohmann::json dumpProcessState();

} // namespace brastel

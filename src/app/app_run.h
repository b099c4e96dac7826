// Starting the app: settings, services, SDL, then either the window loop or
// the headless driver. main() calls runApp with the parsed flags.
#pragma once

#include <iosfwd>

#include "app/app_options.h"

namespace brastel {

// Returns the process exit status.
int runApp(const AppOptions& options);

} // namespace brastel

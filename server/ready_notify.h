// Tells the service manager that the server is ready, once its socket is
// bound and it is about to serve. Outside systemd (no NOTIFY_SOCKET) it does
// nothing, so the same binary runs by hand, in tests and under a unit with
// Type=notify.
#pragma once

namespace brastel::server {

void notifyReady();

} // namespace brastel::server

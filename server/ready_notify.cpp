#include "server/ready_notify.h"

#include <systemd/sd-daemon.h>

namespace brastel::server {

void notifyReady() {
    // A failure to notify is not ours to handle: systemd times the start out
    // and says so in the journal.
    sd_notify(0, "READY=1");
}

} // namespace brastel::server

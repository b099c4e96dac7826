// The share sheet of a desktop build: there is no system sheet, so a share
// opens the app's own panel, which the current scene attaches here. Without
// an attached panel a share is refused, as on a platform without a sheet.
#pragma once

#include <functional>
#include <memory>

#include "platform/desktop.h"
#include "platform/share_sheet.h"

namespace brastel {

class DesktopShareSheet final : public ShareSheet {
public:
    using Present = std::function<bool(const ShareRequest&)>;

    explicit DesktopShareSheet(Desktop& desktop) : m_desktop(&desktop) {}
    bool available() const override { return static_cast<bool>(m_present); }
    bool share(const ShareRequest& request) override { return m_present && m_present(request); }

    // While the returned handle lives, shares go to `present`; the scene's
    // panel holds it, so a scene change detaches the panel with its views.
    std::shared_ptr<void> attach(Present present) {
        m_present = std::move(present);
        const uint64_t mine = ++m_attachments;
        return std::shared_ptr<void>(nullptr, [this, mine](void*) {
            if (m_attachments == mine) m_present = nullptr;
        });
    }

    Desktop& desktop() const { return *m_desktop; }
    // The headless driver puts a fake desktop in; the caller keeps both alive.
    void setDesktop(Desktop& desktop) { m_desktop = &desktop; }

private:
    Desktop* m_desktop;
    Present m_present;
    uint64_t m_attachments = 0;
};

} // namespace brastel

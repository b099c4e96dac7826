// The busy indicator: a turning mark over the scene while a request runs.
// It turns only while shown, so a hidden indicator costs no frames.
#pragma once

#include "platform/ui/image_view.h"
#include "platform/ui/scheduler.h"

namespace brastel {

class BusyIndicator : public ui::View {
public:
    explicit BusyIndicator(ui::Scheduler* scheduler, std::string name = "m_indecator");
    const char* typeName() const override { return "Busy"; }

protected:
    void onVisibilityChanged(bool visible) override;

private:
    void tick();

    ui::Scheduler* m_scheduler;
    ui::ImageView* m_mark = nullptr;
    ui::Scheduler::Id m_timer = 0;
};

} // namespace brastel

// Touch in preview: two fingers spread or closed zoom the figure (one step
// per 5 %, as a wheel notch takes one) and a pinch neither pans nor taps.
#include <string>

#include "app_fixture.h"
#include "editor/go_main.h"

namespace brastel::testing {
namespace {

class Touch : public HeadlessApp {
protected:
    go_Main& main() const { return *shell->scene()->controllerAs<go_Main>(); }
};

TEST_F(Touch, APinchInPreviewZoomsTheFigure) {
    launch();
    run({"wait 0.3", "tap onStart", "wait 0.3"});
    dismissLoginBonus();
    main().onPREVIEWBtn();
    main().onswBack();
    run({"expect-shown m_previewPad"});
    const float before = main().m_nowSacle;
    struct Case {
        const char* line;
        bool larger;
    } cases[] = {{"pinch m_previewPad 2", true}, {"pinch m_previewPad 0.5", false}};
    float last = before;
    for (const Case& c : cases) {
        run({c.line});
        SCOPED_TRACE(c.line);
        if (c.larger) EXPECT_GT(main().m_nowSacle, last + 0.2f);
        else EXPECT_LT(main().m_nowSacle, last - 0.2f);
        last = main().m_nowSacle;
    }
    EXPECT_EQ(attempt("pinch m_previewPad 0").status, HeadlessDriver::Status::BadLine);
}

} // namespace
} // namespace brastel::testing

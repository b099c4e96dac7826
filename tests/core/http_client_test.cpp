// The scenes' HTTP seam: a task posts a form and co_awaits the answer; a task
// whose owner dies abandons its request, which the client sees as cancelled.
#include "core/http_client.h"

#include <gtest/gtest.h>

#include <memory>

namespace brastel {
namespace {

void play(ui::Scheduler& s, int frames) {
    for (int i = 0; i < frames; ++i) {
        s.beginFrame(static_cast<double>(s.frame() + 1) / 60.0);
        s.runDue();
    }
}

HttpRequest checkRequest() {
    HttpRequest r;
    r.url = "http://127.0.0.1/api/check";
    r.form = {{"b", "2"}, {"a", "1 x"}};
    r.timeoutSeconds = 5;
    return r;
}

ui::Task postOnce(HttpClient& http, std::optional<HttpResponse>& out) {
    out = co_await http.post(checkRequest());
}

// A scene's task, owned by `owner`, that posts once and keeps the answer.
class HttpClientTask : public ::testing::Test {
protected:
    // Starts the task and plays the frames that send its request.
    void postThrough(HttpClient& http) {
        s.start(owner, postOnce(http, got));
        play(s, 2);
    }

    ui::Scheduler s;
    std::shared_ptr<int> owner = std::make_shared<int>(0);
    std::optional<HttpResponse> got;
};

TEST_F(HttpClientTask, TaskAwaitsTheAnswerOfItsPost) {
    FakeHttpClient http;
    postThrough(http);
    ASSERT_EQ(http.requests().size(), 1u);
    EXPECT_EQ(http.requests()[0].url, "http://127.0.0.1/api/check");
    EXPECT_EQ(encodeForm(http.requests()[0].form), "b=2&a=1%20x"); // order kept
    EXPECT_EQ(http.requests()[0].timeoutSeconds, 5);
    EXPECT_FALSE(got);
    ASSERT_TRUE(http.answer(200, "ok"));
    play(s, 1);
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->ok());
    EXPECT_EQ(got->body, "ok");
    EXPECT_EQ(http.cancelledCount(), 0u);
}

TEST_F(HttpClientTask, AbandonedRequestIsCancelled) {
    FakeHttpClient http;
    postThrough(http);
    ASSERT_EQ(http.pendingCount(), 1u);
    owner.reset(); // the scene went away while the request was out
    play(s, 1);
    EXPECT_EQ(http.cancelledCount(), 1u);
    EXPECT_EQ(http.pendingCount(), 0u);
    EXPECT_FALSE(http.answer(200, "late")); // nothing left to answer
    EXPECT_FALSE(got);
}

TEST_F(HttpClientTask, OfflineClientFailsEveryRequest) {
    OfflineHttpClient http;
    postThrough(http);
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->ok());
    EXPECT_EQ(got->outcome, HttpResponse::Outcome::Failed);
}

} // namespace
} // namespace brastel

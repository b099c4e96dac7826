// HTTP requests as a scene sees them: POST an ordered URL-encoded form with a
// time-out, and co_await the answer in a scheduler task. The call is a handle:
// when it is dropped before the answer came (the task's owner died and the
// task was destroyed where it waited), the request is cancelled.
//
//   ui::Task upload(SceneContext& c, HttpRequest request) {
//       HttpResponse r = co_await c.http->post(std::move(request));
//       if (!r.ok()) ...;
//   }
//
// (Build the request outside the co_await: GCC 12 rejects a braced request
// inside it.)
#pragma once

#include <memory>
#include <string>

#include "platform/ui/scheduler.h"
#include "wire/form.h"

namespace brastel {

struct HttpRequest {
    // A script is a POST of its form; a shared design's file is fetched with
    // a GET of its address (the form is then not sent).
    enum class Method { Post, Get };
    std::string url;
    Form form;                   // sent in this order, URL-encoded
    double timeoutSeconds = 30;  // for the whole exchange
    Method method = Method::Post;
};

struct HttpResponse {
    enum class Outcome { Answered, Failed, TimedOut, Cancelled };
    Outcome outcome = Outcome::Failed;
    int status = 0;     // the HTTP status when answered
    std::string body;   // the answer's body when answered
    std::string error;  // what went wrong otherwise, for the log
    bool ok() const { return outcome == Outcome::Answered && status == 200; }
};

// The client's side of one request: whether the scene still wants it.
class HttpCallState {
public:
    bool cancelled() const { return m_cancelled; }
    // Called once when the call is abandoned before its answer arrived.
    void setOnCancel(std::function<void()> fn) { m_onCancel = std::move(fn); }
    void cancel();

private:
    bool m_cancelled = false;
    std::function<void()> m_onCancel;
};

// One request in flight, awaitable in a ui::Task. Move-only; destroying it
// before the answer cancels the request.
class HttpCall {
public:
    HttpCall(ui::Future<HttpResponse> answer, std::shared_ptr<HttpCallState> state)
        : m_answer(std::move(answer)), m_state(std::move(state)) {}
    HttpCall(HttpCall&&) noexcept = default;
    HttpCall& operator=(HttpCall&&) noexcept = default;
    HttpCall(const HttpCall&) = delete;
    HttpCall& operator=(const HttpCall&) = delete;
    ~HttpCall();

    bool ready() const { return m_answer.ready(); }
    bool await_ready() const noexcept { return m_answer.await_ready(); }
    void await_suspend(ui::Task::Handle h) const noexcept { m_answer.await_suspend(h); }
    HttpResponse await_resume() { return m_answer.await_resume(); }

private:
    ui::Future<HttpResponse> m_answer;
    std::shared_ptr<HttpCallState> m_state;
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Starts the request; the answer (or the failure, or the time-out) comes
    // through the returned call on a later frame, never inside post().
    virtual HttpCall post(HttpRequest request) = 0;
};

// Answers every request with a failure on the next frame: the app's client
// until a network one is installed, so code using it already takes its
// failure path.
class OfflineHttpClient final : public HttpClient {
public:
    HttpCall post(HttpRequest request) override;
};

// Records every request and answers only when the test says so.
class FakeHttpClient final : public HttpClient {
public:
    struct Pending {
        HttpRequest request;
        ui::Resolver<HttpResponse> resolver;
        std::shared_ptr<HttpCallState> state;
    };
    HttpCall post(HttpRequest request) override;

    // Requests in the order they were posted (answered or not).
    const std::vector<HttpRequest>& requests() const { return m_requests; }
    // Requests posted and neither answered nor cancelled.
    size_t pendingCount() const;
    size_t cancelledCount() const;
    // Answers the oldest pending request; false when none is pending.
    bool answer(int status, std::string body);
    bool fail(HttpResponse::Outcome outcome, std::string error);

private:
    bool resolveOldest(HttpResponse r);
    std::vector<HttpRequest> m_requests;
    std::vector<Pending> m_pending;
};

} // namespace brastel

/*
 * Implements the cancelling call handle and two clients that use no network. A posted request's
 * future is shared by the resolver that answers it and the call that waits on it, while the call
 * state carries cancellation back to the client.
 */
#include "core/http_client.h"

namespace brastel {

void HttpCallState::cancel() {
    if (m_cancelled) return;
    m_cancelled = true;
    // The flag is already set here, so a callback that calls cancel() again returns at once.
    if (auto fn = std::move(m_onCancel)) fn();
}

HttpCall::~HttpCall() {
    // A moved-from call has a null state, so only the handle that took the request over can cancel
    // it.
    if (m_state && !m_answer.ready()) m_state->cancel();
}

HttpCall OfflineHttpClient::post(HttpRequest request) {
    ui::Future<HttpResponse> answer;
    ui::Resolver<HttpResponse>(answer).resolve(
        {HttpResponse::Outcome::Failed, 0, "", "no network client for " + request.url});
    return HttpCall(answer, std::make_shared<HttpCallState>());
}

HttpCall FakeHttpClient::post(HttpRequest request) {
    m_requests.push_back(request);
    ui::Future<HttpResponse> answer;
    auto state = std::make_shared<HttpCallState>();
    m_pending.push_back({std::move(request), ui::Resolver<HttpResponse>(answer), state});
    return HttpCall(answer, state);
}

size_t FakeHttpClient::pendingCount() const {
    size_t n = 0;
    for (const Pending& p : m_pending)
        if (!p.resolver.resolved() && !p.state->cancelled()) ++n;
    return n;
}

size_t FakeHttpClient::cancelledCount() const {
    size_t n = 0;
    for (const Pending& p : m_pending)
        if (p.state->cancelled()) ++n;
    return n;
}

bool FakeHttpClient::resolveOldest(HttpResponse r) {
    for (Pending& p : m_pending) {
        // Finished entries stay in the list, so they are skipped here.
        if (p.resolver.resolved() || p.state->cancelled()) continue;
        p.resolver.resolve(std::move(r));
        return true;
    }
    return false;
}

bool FakeHttpClient::answer(int status, std::string body) {
    return resolveOldest({HttpResponse::Outcome::Answered, status, std::move(body), ""});
}

bool FakeHttpClient::fail(HttpResponse::Outcome outcome, std::string error) {
    return resolveOldest({outcome, 0, "", std::move(error)});
}

} // namespace brastel

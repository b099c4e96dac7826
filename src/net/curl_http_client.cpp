/*
 * Runs HTTP requests through one libcurl multi handle without blocking. post() sets up a transfer
 * and returns a future at once; the scheduler then calls pump(), which moves the sockets on, turns
 * each finished transfer into an HttpResponse, resolves its future and frees it. Network traffic
 * and answers therefore progress only while pump() is called. The list of transfers in Impl owns
 * each running one, and a transfer leaves it by finishing, by being cancelled or when Impl is
 * destroyed.
 */
#include "curl_http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace brastel {

namespace {

// curl_global_init is not thread-safe and must run before any handle is
// made; one call for the process, kept until exit.
void globalInitOnce() {
    static const bool done = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)done;
}

// Held by unique_ptr because libcurl keeps raw pointers to this object, its postBody and its error
// buffer: the address must not change when the vector grows, and the object must outlive its easy
// handle.
struct Transfer {
    explicit Transfer(const ui::Future<HttpResponse>& answer) : resolver(answer) {}
    CURL* easy = nullptr;
    std::string postBody; // libcurl reads it while the transfer runs
    std::string body;
    size_t maxBody = 0;
    bool tooLarge = false;
    char error[CURL_ERROR_SIZE] = {};
    ui::Resolver<HttpResponse> resolver;
    std::shared_ptr<HttpCallState> state;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // Tested before appending, so body never exceeds maxBody; an answer of exactly maxBody bytes
    // still passes. The flag lets pump() tell this case from other write errors.
    if (t->body.size() + n > t->maxBody) {
        t->tooLarge = true;
        return 0; // ends the transfer with CURLE_WRITE_ERROR
    }
    t->body.append(data, n);
    return n;
}

} // namespace

struct CurlHttpClient::Impl {
    CURLM* multi = nullptr;
    size_t maxBody = 0;
    std::vector<std::unique_ptr<Transfer>> transfers;

    // Each easy handle leaves the multi handle before the multi handle itself is cleaned up, the
    // order libcurl requires.
    ~Impl() {
        for (auto& t : transfers) drop(*t);
        transfers.clear();
        if (multi) curl_multi_cleanup(multi);
    }
    void drop(Transfer& t) {
        if (!t.easy) return;
        curl_multi_remove_handle(multi, t.easy);
        curl_easy_cleanup(t.easy);
        t.easy = nullptr;
    }
    // Compares addresses without reading through `which`, so a pointer that is not in the list
    // does nothing.
    void cancel(Transfer* which) {
        auto it = std::find_if(transfers.begin(), transfers.end(), [which](auto& t) { return t.get() == which; });
        if (it == transfers.end()) return;
        drop(**it);
        transfers.erase(it);
    }
};

CurlHttpClient::CurlHttpClient(ui::Scheduler& scheduler, size_t maxBody)
    : m_scheduler(scheduler), m_impl(std::make_shared<Impl>()) {
    globalInitOnce();
    m_impl->multi = curl_multi_init();
    m_impl->maxBody = maxBody;
    m_pump = m_scheduler.addPump([this] { return pump(); });
}

// The pump captures `this`, so it must be unregistered before the members go. Releasing m_impl
// afterwards drops the transfers still running.
CurlHttpClient::~CurlHttpClient() { m_scheduler.removePump(m_pump); }

size_t CurlHttpClient::inFlight() const { return m_impl->transfers.size(); }

HttpCall CurlHttpClient::post(HttpRequest request) {
    ui::Future<HttpResponse> answer;
    auto state = std::make_shared<HttpCallState>();
    auto t = std::make_unique<Transfer>(answer);
    t->state = state;
    t->maxBody = m_impl->maxBody;
    // libcurl does not copy CURLOPT_POSTFIELDS, so the encoded form lives in the transfer. It does
    // copy the URL string, so `request` may end with this call.
    t->postBody = encodeForm(request.form);
    t->easy = curl_easy_init();
    CURL* e = t->easy;
    // A failed start is reported through the future like any other failure, so callers have a
    // single path to handle.
    if (!e || !m_impl->multi) {
        t->resolver.resolve({HttpResponse::Outcome::Failed, 0, "", "cannot start a transfer"});
        if (e) curl_easy_cleanup(e);
        return HttpCall(answer, state);
    }
    // libcurl reads a total timeout of 0 as no limit, hence the floor of 1 ms: 0.0002 s rounds to
    // 0 and becomes 1.
    const long timeoutMs = std::max(1L, std::lround(request.timeoutSeconds * 1000.0));
    curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
    if (request.method == HttpRequest::Method::Get) {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->postBody.c_str());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->postBody.size()));
    }
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // Only the two schemes the base URL may have; a redirect is an answer
    // like any other and is judged by its body, never followed.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_TCP_NODELAY, 1L);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
    // Lets pump() get from a finished easy handle back to its Transfer.
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    // On failure the handle never joined the multi handle and the transfer is not in the list yet,
    // so only the easy handle needs cleaning up here.
    if (curl_multi_add_handle(m_impl->multi, e) != CURLM_OK) {
        t->resolver.resolve({HttpResponse::Outcome::Failed, 0, "", "cannot start a transfer"});
        curl_easy_cleanup(e);
        return HttpCall(answer, state);
    }
    // A call dropped before its answer stops its transfer at once. The client
    // may be gone by then (the app is shutting down): the weak pointer says so.
    std::weak_ptr<Impl> impl = m_impl;
    // Taken before the move below empties `t`; the object itself stays at this address.
    Transfer* raw = t.get();
    state->setOnCancel([impl, raw] {
        if (auto i = impl.lock()) i->cancel(raw);
    });
    m_impl->transfers.push_back(std::move(t));
    return HttpCall(answer, state);
}

void CurlHttpClient::wait(int maxMs) {
    // curl_multi_poll sleeps for the whole time even with no sockets to watch, so an idle client
    // returns first. Waiting resolves nothing; the next pump() does.
    if (m_impl->transfers.empty() || maxMs <= 0) return;
    curl_multi_poll(m_impl->multi, nullptr, 0, maxMs, nullptr);
}

bool CurlHttpClient::pump() {
    Impl& impl = *m_impl;
    if (impl.transfers.empty()) return false;
    int running = 0;
    curl_multi_perform(impl.multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(impl.multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
        if (!t) continue;
        // Copied now because removing the handle, as cancel() does below, invalidates `msg`.
        const CURLcode result = msg->data.result;
        HttpResponse r;
        if (result == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
            // Any HTTP status counts as Answered, 404 and 500 included; Failed and TimedOut mean
            // that no complete answer came.
            r = {HttpResponse::Outcome::Answered, static_cast<int>(status), std::move(t->body), ""};
        } else if (t->tooLarge) {
            r = {HttpResponse::Outcome::Failed, 0, "",
                 "the answer is larger than " + std::to_string(impl.maxBody) + " bytes"};
        } else if (result == CURLE_OPERATION_TIMEDOUT) {
            r = {HttpResponse::Outcome::TimedOut, 0, "", "no answer in time"};
        } else {
            // libcurl may leave the error buffer empty, in which case the general text for the
            // code is used.
            r = {HttpResponse::Outcome::Failed, 0, "", t->error[0] ? t->error : curl_easy_strerror(result)};
        }
        t->resolver.resolve(std::move(r));
        impl.cancel(t); // finished: removes the handle and the transfer
    }
    return !impl.transfers.empty();
}

} // namespace brastel

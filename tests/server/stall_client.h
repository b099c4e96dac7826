// The app's side of the protocol for the stall tests: every request waits
// a bounded time for its answer, so a server that hangs fails the test
// instead of holding it.
#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "wire/check_key.h"
#include "wire/design_form.h"
#include "wire/form.h"
#include "wire/protocol.h"

namespace brastel::server::test {

class StallClient {
public:
    using json = nlohmann::json;

    StallClient(int port, std::string key) : m_port(port), m_key(std::move(key)) {}

    // An answer within the client's 5 s, or null: nothing may hang longer.
    json post(std::string_view script, const Form& form) const {
        httplib::Client client("127.0.0.1", m_port);
        client.set_read_timeout(5, 0);
        auto res = client.Post((std::string("/brastel/") + std::string(script)).c_str(), encodeForm(form),
                               "application/x-www-form-urlencoded");
        if (!res) return nullptr;
        return json::parse(res->body, nullptr, false);
    }
    Form frame(const std::string& uuid) const {
        return {{"uuid", uuid}, {"chkKey", getNetChkKey("1", uuid, m_key)}, {"sendtime", "1"}};
    }
    json listing(const std::string& uuid, int mode) const {
        Form form = frame(uuid);
        form.insert(form.end(), {{"PAGEITEMCNT", "4"}, {"pageCnt", "1"}, {"selectMode", std::to_string(mode)}});
        return post(protocol::kListScript, form);
    }
    json upload(const std::string& uuid) const {
        Form form = frame(uuid);
        saveItemInfo design;
        appendUploadFields(form, design);
        return post(protocol::kUploadScript, form);
    }
    json like(const std::string& uuid, int64_t infoNo) const {
        Form form = frame(uuid);
        form.push_back({"infoNo", std::to_string(infoNo)});
        return post(protocol::kGoodScript, form);
    }
    bool healthy() const {
        httplib::Client client("127.0.0.1", m_port);
        client.set_read_timeout(1, 0);
        auto res = client.Get("/healthz");
        return res && res->status == 200;
    }

private:
    int m_port;
    std::string m_key;
};

// The answer's sub-status, or -1 for no answer or one that is not JSON.
inline int code(const nlohmann::json& answer) {
    return answer.is_object() ? answer.value("errorstatusSub", -1) : -1;
}

} // namespace brastel::server::test

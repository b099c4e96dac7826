// brastel-writeload: write traffic for the crash test. Each thread registers
// a device, then uploads 60-jewel designs, likes and downloads them over one
// keep-alive connection until the server stops answering (or the time is
// up), and appends every acknowledged change to the acknowledgement file:
//
//   device UUID | design INFONO | like INFONO UUID | download INFONO UUID
//
// The server must run with --upload-interval 0 and its per-address limits
// off, so one device may upload again at once.
//
//   brastel-writeload --port P --acks FILE [--threads 16] [--seconds 30]
//   brastel-writeload --upload-body UUID    (prints a 60-jewel upload form, for wrk)
#include <httplib.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "wire/check_key.h"
#include "wire/defaults.h"
#include "wire/design_form.h"
#include "wire/form.h"
#include "wire/protocol.h"

using namespace brastel;
using json = nlohmann::json;

namespace {

saveItemInfo fullDesign(int seed) {
    saveItemInfo d;
    int n = 0;
    for (const RecordField& f : recordFields()) d.*f.member = seed + n++;
    auto jewels = std::make_shared<JewelArray>();
    for (int j = 0; j < kRecordJewelCount; ++j) {
        int k = 0;
        for (const JewelField& f : jewelFields()) (*jewels)[size_t(j)].*f.member = seed * 7 + j * 13 + k++;
    }
    d.jitemCnt = kRecordJewelCount;
    d.structJewelArr = jewels;
    return d;
}

} // namespace

int main(int argc, char** argv) {
    int port = 0, threads = 16, seconds = 30;
    std::string acksPath;
    const char* keyEnv = std::getenv("BRASTEL_CHKKEY");
    const std::string key = keyEnv && *keyEnv ? keyEnv : std::string(kDefaultChkKey);
    if (argc == 3 && std::string(argv[1]) == "--upload-body") {
        const std::string uuid = argv[2], time = "1700000000";
        Form form = {{"uuid", uuid}, {"chkKey", getNetChkKey(time, uuid, key)}, {"sendtime", time}};
        appendUploadFields(form, fullDesign(1));
        std::fputs(encodeForm(form).c_str(), stdout);
        return 0;
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string flag = argv[i];
        if (flag == "--port") port = std::atoi(argv[i + 1]);
        else if (flag == "--threads") threads = std::atoi(argv[i + 1]);
        else if (flag == "--seconds") seconds = std::atoi(argv[i + 1]);
        else if (flag == "--acks") acksPath = argv[i + 1];
    }
    if (port <= 0 || acksPath.empty() || threads < 1) {
        std::fprintf(stderr, "usage: brastel-writeload --port P --acks FILE [--threads N] [--seconds S]\n");
        return 2;
    }
    std::FILE* acks = std::fopen(acksPath.c_str(), "a");
    if (!acks) {
        std::fprintf(stderr, "brastel-writeload: cannot open %s\n", acksPath.c_str());
        return 1;
    }
    std::mutex ackMutex;
    auto ack = [&](const std::string& line) {
        std::lock_guard lock(ackMutex);
        std::fputs((line + "\n").c_str(), acks);
        std::fflush(acks); // this process outlives the server; the page cache keeps it
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::atomic<long> acknowledged{0}, refused{0};

    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t) {
        running.emplace_back([&, t] {
            httplib::Client client("127.0.0.1", port);
            client.set_tcp_nodelay(true);
            client.set_read_timeout(10, 0);
            // The server's answer, or nothing once it is gone.
            auto post = [&](std::string_view script, const Form& form) -> std::optional<json> {
                auto res = client.Post(("/brastel/" + std::string(script)).c_str(), encodeForm(form),
                                       "application/x-www-form-urlencoded");
                if (!res) return std::nullopt;
                json body = json::parse(res->body, nullptr, false);
                if (!body.is_object()) return std::nullopt;
                return body;
            };
            auto reg = post(protocol::kInitScript, {{"uuid", ""}, {"osInfo", "writeload"}, {"sendtime", "1"}, {"OS", "20"}});
            if (!reg || reg->value("retstatus", 0) != 1) return;
            const std::string uuid = reg->value("uuid", "");
            ack("device " + uuid);
            ++acknowledged;
            const std::string time = "1700000000";
            Form frame = {{"uuid", uuid}, {"chkKey", getNetChkKey(time, uuid, key)}, {"sendtime", time}};
            for (int n = 0; std::chrono::steady_clock::now() < deadline; ++n) {
                Form upload = frame;
                appendUploadFields(upload, fullDesign(t * 100000 + n));
                auto stored = post(protocol::kUploadScript, upload);
                if (!stored) return;
                if (stored->value("errorstatus", 1) != 0) {
                    ++refused;
                    continue;
                }
                std::string infoNo = std::to_string(stored->value("infoNo", int64_t(0)));
                ack("design " + infoNo);
                ++acknowledged;
                for (auto [script, word] : {std::pair{protocol::kGoodScript, "like"}, {protocol::kDownloadScript, "download"}}) {
                    Form react = frame;
                    react.push_back({"infoNo", infoNo});
                    auto answer = post(script, react);
                    if (!answer) return;
                    if (answer->value("errorstatus", 1) != 0) {
                        ++refused;
                        continue;
                    }
                    ack(std::string(word) + " " + infoNo + " " + uuid);
                    ++acknowledged;
                }
            }
        });
    }
    for (std::thread& t : running) t.join();
    std::fclose(acks);
    std::printf("brastel-writeload: %ld acknowledged, %ld refused\n", acknowledged.load(), refused.load());
    return 0;
}

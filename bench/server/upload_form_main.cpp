// brastel-upload-form: prints the form body of one design upload (every
// field set, 60 jewels by default) for a registered identity, frame
// included, for load tests that replay it. The key comes from BRASTEL_CHKKEY.
//
//   brastel-upload-form UUID SENDTIME [JEWELS]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "upload_design.h"
#include "wire/check_key.h"
#include "wire/defaults.h"
#include "wire/design_form.h"
#include "wire/form.h"

using namespace brastel;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: brastel-upload-form UUID SENDTIME [JEWELS]\n");
        return 2;
    }
    std::string uuid = argv[1], sendtime = argv[2];
    int jewels = argc > 3 ? std::atoi(argv[3]) : kRecordJewelCount;
    if (jewels < 0 || jewels > kRecordJewelCount) {
        std::fprintf(stderr, "brastel-upload-form: JEWELS is 0..%d\n", kRecordJewelCount);
        return 2;
    }
    const char* key = std::getenv("BRASTEL_CHKKEY");
    std::string chkKey = key && *key ? key : std::string(kDefaultChkKey);

    saveItemInfo design = uploadBenchDesign(jewels);

    Form form = {{"uuid", uuid}, {"chkKey", getNetChkKey(sendtime, uuid, chkKey)}, {"sendtime", sendtime}};
    appendUploadFields(form, design);
    std::fputs(encodeForm(form).c_str(), stdout);
    return 0;
}

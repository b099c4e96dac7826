/*
 * Builds and parses links to shared designs, and keeps a newest-first list that pairs designs with
 * their numbers. Uploads and direct calls to rememberSharedDesign feed the list; lookups go
 * through sameDesign. The list and the last uploaded number live in one static object for the
 * whole process.
 */
#include "shared/design_links.h"

#include <deque>
#include <utility>

namespace brastel {

namespace {

// Enough for every design a user shares or loads in one sitting; the
// oldest are forgotten first.
constexpr size_t kKnownDesigns = 32;
// Eighteen nines still fit in int64_t, so the digit loop in parseDesignLink cannot overflow.
constexpr size_t kLongestNumber = 18;

struct Known {
    std::deque<std::pair<saveItemInfo, int64_t>> designs;
    int64_t lastUploaded = 0;
};

Known& known() {
    static Known k;
    return k;
}

} // namespace

std::string designPageUrl(std::string_view hostUrl, int64_t infoNo) {
    std::string url(hostUrl);
    // "host/app" and "host/app/" both give "host/app/d/7" for number 7.
    if (!url.empty() && url.back() != '/') url.push_back('/');
    return url + "d/" + std::to_string(infoNo);
}

std::string designFileUrl(std::string_view hostUrl, int64_t infoNo) { return designPageUrl(hostUrl, infoNo) + ".brastel"; }

std::string designLink(int64_t infoNo) { return std::string(kDesignLinkPrefix) + std::to_string(infoNo); }

ParsedLink parseDesignLink(std::string_view text) {
    ParsedLink out;
    if (text.substr(0, kDesignLinkPrefix.size()) != kDesignLinkPrefix) {
        out.error = LinkError::NotALink;
        return out;
    }
    std::string_view number = text.substr(kDesignLinkPrefix.size());
    if (!number.empty() && number.back() == '/') number.remove_suffix(1);
    // Refusing a leading zero also rules out 0 itself: "7" passes, "07" does not.
    if (number.empty() || number.size() > kLongestNumber || number[0] == '0') {
        out.error = LinkError::BadNumber;
        return out;
    }
    for (char c : number) {
        if (c < '0' || c > '9') {
            // infoNo keeps the digits read so far ("12a" leaves 12), so callers must check error
            // first.
            out.error = LinkError::BadNumber;
            return out;
        }
        out.infoNo = out.infoNo * 10 + (c - '0');
    }
    return out;
}

void rememberSharedDesign(const saveItemInfo& design, int64_t infoNo) {
    if (infoNo <= 0) return;
    auto& designs = known().designs;
    // An equal design loses its old entry, so it appears once, in front, with its newest number.
    for (auto it = designs.begin(); it != designs.end(); ++it) {
        if (it->first.sameDesign(design)) {
            designs.erase(it);
            break;
        }
    }
    designs.emplace_front(design, infoNo);
    if (designs.size() > kKnownDesigns) designs.pop_back();
}

std::optional<int64_t> sharedNumberOf(const saveItemInfo& design) {
    for (const auto& [d, n] : known().designs)
        if (d.sameDesign(design)) return n;
    return std::nullopt;
}

int64_t lastUploadedNumber() { return known().lastUploaded; }

void noteUploaded(const saveItemInfo& design, int64_t infoNo) {
    known().lastUploaded = infoNo;
    rememberSharedDesign(design, infoNo);
}

void forgetSharedDesigns() { known() = {}; }

} // namespace brastel

// Links to shared designs: the web page of a design on the configured server
// ("<DATA_HOSTURL>d/<infoNo>"), the link that opens one in the app
// ("brastel://d/<infoNo>"), and the numbers of the designs this process
// knows to be shared (uploaded from here, or loaded from the shared-design
// browser), so that sharing the live design can give its page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "wire/save_item_info.h"

namespace brastel {

inline constexpr std::string_view kDesignLinkPrefix = "brastel://d/";

// "<hostUrl>d/<infoNo>"; the host URL ends with its base path's slash.
std::string designPageUrl(std::string_view hostUrl, int64_t infoNo);
// "<hostUrl>d/<infoNo>.brastel": the design file of a shared design.
std::string designFileUrl(std::string_view hostUrl, int64_t infoNo);
std::string designLink(int64_t infoNo);

enum class LinkError { None, NotALink, BadNumber };
struct ParsedLink {
    LinkError error = LinkError::None;
    int64_t infoNo = 0;
};
// A design link: "brastel://d/" and a positive decimal of at most 18
// digits (a trailing "/" is allowed, as some programs add one); anything
// else is not one.
ParsedLink parseDesignLink(std::string_view text);

// Remembers that `design` is shared as `infoNo` (the last few are kept).
void rememberSharedDesign(const saveItemInfo& design, int64_t infoNo);
// The number `design` is shared under, when this process knows it.
std::optional<int64_t> sharedNumberOf(const saveItemInfo& design);
// The number of the last design uploaded from here (0: none), for the
// state dump.
int64_t lastUploadedNumber();
void noteUploaded(const saveItemInfo& design, int64_t infoNo);
void forgetSharedDesigns();

} // namespace brastel

// Names of the sharing protocol that both ends use: the scripts under the
// server's base path, the frame's form fields and the answer's keys.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace brastel::protocol {

inline constexpr std::string_view kInitScript = "app_init.php";
inline constexpr std::string_view kListScript = "app_getDataListBrastel.php";
inline constexpr std::string_view kUploadScript = "app_updataBrastelData.php";
inline constexpr std::string_view kGoodScript = "app_updataGoodItemBrastel.php";
inline constexpr std::string_view kReportScript = "app_updataTuuhouItemBrastel.php";
inline constexpr std::string_view kDownloadScript = "app_updataDLItemBrastel.php";

// Frame fields, sent with every request.
inline constexpr std::string_view kUuid = "uuid";
inline constexpr std::string_view kChkKey = "chkKey";
inline constexpr std::string_view kSendtime = "sendtime";

// Registration fields and answer keys.
inline constexpr std::string_view kOsInfo = "osInfo";
inline constexpr std::string_view kOs = "OS";
inline constexpr std::string_view kRetstatus = "retstatus";
inline constexpr std::string_view kIsInitApp = "isInitApp";
inline constexpr std::string_view kVersionChk = "versionChk";
inline constexpr std::string_view kAccountId = "accountID";

// Keys of every data answer.
inline constexpr std::string_view kErrorstatus = "errorstatus";
inline constexpr std::string_view kErrorstatusSub = "errorstatusSub";

// Listing request fields and answer keys.
inline constexpr std::string_view kPageItemCnt = "PAGEITEMCNT";
inline constexpr std::string_view kPageCnt = "pageCnt";
inline constexpr std::string_view kSelectMode = "selectMode";
inline constexpr std::string_view kTtlSWCnt = "ttlSWCnt";
inline constexpr std::string_view kGetswCnt = "getswCnt";

// Like, report and download requests name the design by this field.
inline constexpr std::string_view kInfoNo = "infoNo";

inline constexpr std::string_view kJitemCnt = "jitemCnt";

// Designs per page the app asks for; a listing never holds more.
inline constexpr int kPageItemMax = 4;

// Listing modes.
enum class ListMode : int32_t { Newest = 1, MostLiked = 2, MostDownloaded = 3, Own = 4 };

} // namespace brastel::protocol

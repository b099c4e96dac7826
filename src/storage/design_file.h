// Designs as files the user keeps or passes on: one design (".brastel") or a
// backup of every saved design. Both are one JSON object:
//   {"brastelFile":"design","version":1,"check":"<md5>","designs":{…}}
// where "designs" is exactly a save file's text ("unixtime", the records'
// "si<i>…" keys, "saveCnt") and "check" is the MD5 of the kind, the version in
// decimal and that text. The check ties the file to nothing on this device,
// so a file travels between devices; it only tells a damaged file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "wire/save_item_info.h"

namespace brastel {

enum class DesignFileKind { Design, Backup };

enum class DesignFileError {
    None,
    CannotRead,    // missing, unreadable or not a regular file
    TooLarge,      // far larger than any store
    NotDesignFile, // not JSON, or not one of our files
    WrongKind,     // a backup where a design was expected, or the other way round
    NewerVersion,  // written by a newer version of the app
    CheckMismatch, // damaged: the check does not match
    BadContent,    // the check matches but the designs cannot be read
    NotOneDesign,  // a design file must hold exactly one design
    CannotWrite,
};

// A message for the user that says what happened and what is unchanged.
std::string_view to_string(DesignFileError error);

inline constexpr int32_t kDesignFileVersion = 1;
// Larger files are refused unread: a full backup is about 2.6 MB.
inline constexpr size_t kMaxDesignFileBytes = size_t(16) << 20;
inline constexpr std::string_view kDesignFileExtension = ".brastel";

struct DesignFileContent {
    DesignFileError error = DesignFileError::None;
    std::string detail; // for the log: what exactly was wrong
    std::vector<saveItemInfo> designs;
    bool ok() const { return error == DesignFileError::None; }
};

std::string writeDesignFileText(DesignFileKind kind, std::span<const saveItemInfo> designs, int32_t unixtime);
// `readableAfter`: bytes after the text that may be read (see
// kSaveFileReadAhead); the text is copied when fewer. The designs come
// through the record check (storage/record_check.h).
DesignFileContent readDesignFileText(std::string_view text, DesignFileKind expected, size_t readableAfter = 0);

// Replaces the file at `path` atomically; None or CannotWrite.
DesignFileError writeDesignFile(const std::filesystem::path& path, DesignFileKind kind,
                                std::span<const saveItemInfo> designs, int32_t unixtime);
DesignFileContent readDesignFile(const std::filesystem::path& path, DesignFileKind expected);

} // namespace brastel

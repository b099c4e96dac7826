// A zip file written with libzip: entries from memory or from files on disk,
// stored or deflated, in the order they are added. Nothing is written until
// close(), which writes "<path>.part" and renames it onto the path, so a file
// under the final name is always a complete archive.
#pragma once

#include <deque>
#include <filesystem>
#include <string>

struct zip;

namespace brastel::capture {

enum class ZipEntry { Stored, Deflated };

class ZipArchive {
public:
    ZipArchive() = default;
    ~ZipArchive(); // an archive not closed is discarded
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    [[nodiscard]] bool open(const std::filesystem::path& path, std::string* error = nullptr);
    // The text is kept by the archive until close().
    [[nodiscard]] bool addText(const std::string& name, std::string text, ZipEntry how, std::string* error = nullptr);
    // The file is read at close(); it must exist until then.
    [[nodiscard]] bool addFile(const std::string& name, const std::filesystem::path& file, ZipEntry how,
                               std::string* error = nullptr);
    [[nodiscard]] bool close(std::string* error = nullptr);

private:
    bool added(long long index, const std::string& name, ZipEntry how, std::string* error);
    void discard();

    zip* m_zip = nullptr;
    std::filesystem::path m_path, m_part;
    std::deque<std::string> m_texts;
};

} // namespace brastel::capture

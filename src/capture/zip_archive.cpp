/*
 * Writes a zip through libzip: open(), then any number of addText() and addFile() calls, then
 * close(). Adding only registers an entry; its bytes are read while zip_close() runs, so the kept
 * texts and the named files must last until then. Both add functions end in added(), which sets
 * method and time. The destructor, a new open() and a failed write go through discard(), which
 * drops the handle, the part file and the texts.
 */
#include "capture/zip_archive.h"

#include <zip.h>

namespace brastel::capture {

namespace {

// Every entry carries this time, so two exports of one design are the same
// bytes (1 January 2000, the earliest time every zip reader shows alike).
constexpr time_t kEntryTime = 946684800;

void set(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// Returns a copy, because libzip's own text goes away with the archive.
std::string zipError(zip* z) { return z ? zip_strerror(z) : "no archive"; }

} // namespace

ZipArchive::~ZipArchive() { discard(); }

void ZipArchive::discard() {
    if (m_zip) zip_discard(m_zip);
    m_zip = nullptr;
    std::error_code ec;
    // The error_code overload does not throw, which matters because the destructor runs this.
    if (!m_part.empty()) std::filesystem::remove(m_part, ec);
    m_texts.clear();
}

bool ZipArchive::open(const std::filesystem::path& path, std::string* error) {
    discard();
    m_path = path;
    m_part = path;
    m_part += ".part";
    int code = 0;
    m_zip = zip_open(m_part.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!m_zip) {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        set(error, "cannot write " + m_part.string() + ": " + zip_error_strerror(&e));
        zip_error_fini(&e);
        // Clearing the name keeps a later discard() from removing a file this object did not
        // create.
        m_part.clear();
        return false;
    }
    return true;
}

// Must run straight after zip_file_add(): a negative index means that call failed, and the archive
// still holds its error text.
bool ZipArchive::added(long long index, const std::string& name, ZipEntry how, std::string* error) {
    if (index < 0) {
        set(error, "cannot add " + name + " to the archive: " + zipError(m_zip));
        return false;
    }
    const auto i = zip_uint64_t(index);
    const zip_int32_t method = how == ZipEntry::Stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
    if (zip_set_file_compression(m_zip, i, method, 0) != 0 || zip_file_set_mtime(m_zip, i, kEntryTime, 0) != 0) {
        set(error, "cannot add " + name + " to the archive: " + zipError(m_zip));
        return false;
    }
    return true;
}

bool ZipArchive::addText(const std::string& name, std::string text, ZipEntry how, std::string* error) {
    if (!m_zip) {
        set(error, "the archive is not open");
        return false;
    }
    // A deque does not move its elements when it grows at the end, so the pointer given to libzip
    // stays valid. The final 0 tells libzip not to free it.
    const std::string& kept = m_texts.emplace_back(std::move(text));
    zip_source_t* source = zip_source_buffer(m_zip, kept.data(), kept.size(), 0);
    if (!source) {
        set(error, "cannot add " + name + " to the archive: " + zipError(m_zip));
        return false;
    }
    const zip_int64_t index = zip_file_add(m_zip, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    // libzip owns the source once the add succeeds; after a failure it must be freed here.
    if (index < 0) zip_source_free(source);
    return added(index, name, how, error);
}

bool ZipArchive::addFile(const std::string& name, const std::filesystem::path& file, ZipEntry how,
                         std::string* error) {
    if (!m_zip) {
        set(error, "the archive is not open");
        return false;
    }
    zip_source_t* source = zip_source_file(m_zip, file.c_str(), 0, -1);
    if (!source) {
        set(error, "cannot read " + file.string() + ": " + zipError(m_zip));
        return false;
    }
    const zip_int64_t index = zip_file_add(m_zip, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) zip_source_free(source);
    return added(index, name, how, error);
}

bool ZipArchive::close(std::string* error) {
    if (!m_zip) {
        set(error, "the archive is not open");
        return false;
    }
    if (zip_close(m_zip) != 0) {
        set(error, "cannot write " + m_part.string() + ": " + zipError(m_zip));
        discard();
        return false;
    }
    // A successful zip_close() has freed the handle, so discarding it later would free it twice.
    m_zip = nullptr;
    m_texts.clear();
    std::error_code ec;
    std::filesystem::rename(m_part, m_path, ec);
    if (ec) {
        set(error, "cannot rename " + m_part.string() + " to " + m_path.filename().string() + ": " + ec.message());
        // The message is built first because remove() reuses ec.
        std::filesystem::remove(m_part, ec);
        m_part.clear();
        return false;
    }
    m_part.clear();
    return true;
}

} // namespace brastel::capture

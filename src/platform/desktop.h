// The desktop around the app: where the user keeps pictures, handing a file
// to the system's viewer (the desktop share sheet) and a web address to the
// user's browser (the link buttons).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/link_opener.h"

namespace brastel {

class Desktop {
public:
    virtual ~Desktop() = default;
    // The user's pictures folder (it may not exist yet).
    virtual std::filesystem::path picturesFolder() const = 0;
    // Opens the file in the program the desktop uses for it; false (and
    // `error`) when nothing could be started.
    [[nodiscard]] virtual bool openFile(const std::filesystem::path& file, std::string* error = nullptr) = 0;
};

// `xdg-user-dir PICTURES`, else ~/Pictures; files open with `xdg-open`. Both
// run from an argument vector, never through a shell, so a file name is
// never read as a command.
class SystemDesktop final : public Desktop {
public:
    std::filesystem::path picturesFolder() const override;
    bool openFile(const std::filesystem::path& file, std::string* error = nullptr) override;
};

// Hands web addresses to `xdg-open`, started from an argument vector (never
// through a shell); false when it cannot be started, so the app can say that
// no browser could open the address.
class XdgLinkOpener final : public LinkOpener {
public:
    bool open(const std::string& url) override;
};

// A fixed pictures folder; opened files are recorded, or, once refusing,
// refused as a desktop without a viewer refuses them.
class FakeDesktop final : public Desktop {
public:
    explicit FakeDesktop(std::filesystem::path pictures = {}) : m_pictures(std::move(pictures)) {}
    std::filesystem::path picturesFolder() const override { return m_pictures; }
    bool openFile(const std::filesystem::path& file, std::string* error = nullptr) override {
        if (m_refuse) {
            if (error) *error = "cannot start xdg-open: it is not on the PATH";
            return false;
        }
        m_opened.push_back(file);
        return true;
    }
    void setPicturesFolder(std::filesystem::path p) { m_pictures = std::move(p); }
    void setRefuse(bool refuse) { m_refuse = refuse; }
    const std::vector<std::filesystem::path>& opened() const { return m_opened; }

private:
    std::filesystem::path m_pictures;
    std::vector<std::filesystem::path> m_opened;
    bool m_refuse = false;
};

// True when `program` names an executable file in one of the PATH's
// folders, as posix_spawnp would find it (nothing is run).
bool programOnPath(const std::string& program);

// The first line `program args…` prints on standard output (no shell; at
// most `maxBytes`); nullopt when it cannot run or exits with a failure.
std::optional<std::string> runForLine(const std::vector<std::string>& argv, size_t maxBytes = 4096);

} // namespace brastel

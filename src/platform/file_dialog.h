// Asking the user for a file to read or write: the desktop's own file dialog
// where one is installed. Answers come back on the main thread through
// poll(), which the app calls once per frame.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brastel {

struct FileDialogRequest {
    std::string title;
    bool save = false;         // a file to write (asks before overwriting)
    std::string suggestedPath; // the folder and name it opens with
};

class FileDialog {
public:
    using Done = std::function<void(std::optional<std::filesystem::path>)>;
    virtual ~FileDialog() = default;
    // `done` gets the chosen path, or nothing when the user cancelled or the
    // dialog could not open. One dialog at a time: a second is cancelled.
    virtual void choose(const FileDialogRequest& request, Done done) = 0;
    // Delivers a finished answer; true while a dialog is open.
    virtual bool poll() = 0;
};

// `zenity --file-selection`, started with an argument vector (no shell, so
// no name or title is ever read as a command).
class ZenityFileDialog final : public FileDialog {
public:
    // Null when no zenity is on the PATH.
    static std::unique_ptr<ZenityFileDialog> ifInstalled();
    explicit ZenityFileDialog(std::filesystem::path program) : m_program(std::move(program)) {}
    ~ZenityFileDialog() override;
    void choose(const FileDialogRequest& request, Done done) override;
    bool poll() override;

    // The arguments after the program name, for a request.
    static std::vector<std::string> arguments(const FileDialogRequest& request);

private:
    std::filesystem::path m_program;
    int m_pid = -1;
    int m_out = -1; // read end of the child's standard output
    std::string m_answer;
    Done m_done;
};

// Records the requests; the test answers them.
class FakeFileDialog final : public FileDialog {
public:
    void choose(const FileDialogRequest& request, Done done) override {
        m_requests.push_back(request);
        m_done = std::move(done);
    }
    bool poll() override { return bool(m_done); }
    // Answers the open request (nothing: the user cancelled).
    void answer(std::optional<std::filesystem::path> path) {
        Done done = std::move(m_done);
        m_done = nullptr;
        if (done) done(std::move(path));
    }
    const std::vector<FileDialogRequest>& requests() const { return m_requests; }

private:
    std::vector<FileDialogRequest> m_requests;
    Done m_done;
};

} // namespace brastel

// Where no desktop file dialog is at hand: a small card that shows the path
// a file action will use, which the user edits by typing (keys reach it
// while it is open), then accepts or cancels.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/ui/button_view.h"
#include "platform/ui/text_entry.h"
#include "platform/ui/text_view.h"

class obj_filePathPanel : public brastel::ui::View, public brastel::ui::TextEntry {
public:
    // Hidden until opened.
    explicit obj_filePathPanel(std::string name = "obj_filePathPanel");
    const char* typeName() const override { return "FilePathPanel"; }

    // Shows the card with `path` to edit; `done` gets the path on accept.
    void openPanl(const std::string& title, const std::string& path,
                  std::function<void(std::filesystem::path)> done);
    void doFilePath();   // accept
    void hideFilePath(); // cancel

    // Typing while the card is open; Return accepts, Escape cancels.
    void typeText(const std::string& utf8) override;
    void backspace() override;
    void accept() override { doFilePath(); }
    void cancel() override { hideFilePath(); }
    const std::string& path() const { return m_path; }

    brastel::ui::TextView* m_titleText = nullptr;
    brastel::ui::TextView* m_pathText = nullptr;

private:
    void showPath();
    std::string m_path;
    std::function<void(std::filesystem::path)> m_done;
};

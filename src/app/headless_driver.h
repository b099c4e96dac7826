// The headless driver: runs the real app against a software-rendered frame
// with simulated time (60 frames per second) and a fake wall clock, driven by
// line commands. A test harness and a user feature ("reproduce this bug with
// a script"). See helpText() in app_options.cpp for the commands.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_shell.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/link_opener.h"

namespace brastel {

class HeadlessDriver {
public:
    static constexpr int kFps = 60;
    static constexpr double kMaxWait = 3600; // seconds; a longer wait is a typo

    enum class Status { Ok, Quit, Failed, BadLine };
    struct Result {
        Status status = Status::Ok;
        std::string message;
    };

    // `clock` is the wall clock the app's services use.
    HeadlessDriver(AppShell& shell, FakeClock& clock);
    // Hands the shell its own link opener and clipboard back.
    ~HeadlessDriver();
    HeadlessDriver(const HeadlessDriver&) = delete;
    HeadlessDriver& operator=(const HeadlessDriver&) = delete;

    // Runs one command line (comments and blank lines do nothing).
    Result run(std::string_view line);
    // Runs every line until quit or the first failure; messages go to `err`.
    // Returns the exit status: 0 passed, 1 failed, 2 a bad line.
    int runScript(std::istream& in, std::ostream& err);

    // Runs `n` frames of simulated time.
    void frames(int n);
    double simulatedSeconds() const { return static_cast<double>(m_frame) / kFps; }

    // The view a command names: a unique name, a path "a/b", or a name of
    // which exactly one view is shown. On failure `error` says why.
    ui::View* resolve(std::string_view name, std::string* error) const;
    // A view's path from the scene root ("obj_msgPanel/hidePanl").
    static std::string scenePath(const ui::View& v);

    std::string viewsJson() const;
    std::string stateJson() const;

    // One command line split into words; `rest` is the text after the first
    // argument, for commands that take the rest of the line.
    struct CommandLine {
        std::string_view line;
        std::vector<std::string> words;
        std::string_view rest;
    };
    using Handler = Result (HeadlessDriver::*)(const CommandLine&);
    static constexpr int kRestOfLine = -1;
    static constexpr int kOneOptional = -2; // nothing or one word
    static constexpr int kLastOptional = -3; // the words of its usage, the last one optional
    static constexpr double kRequestWait = 15; // wait-requests' default, real seconds
    // A driver command: its name, its arguments as the help shows them, how
    // many words follow the name (or kRestOfLine), its help (one line per
    // '\n'), its handler, and what the usage error adds after the arguments.
    struct Command {
        std::string_view name;
        std::string_view args;
        int argCount;
        std::string_view help;
        Handler handler;
        std::string_view usageNote = "";
    };
    // Every command, in the order the help lists them.
    static const std::vector<Command>& commands();
    // The "Headless commands" lines of --help, made from commands().
    static std::string commandHelp();

private:
    Result cmdTap(const CommandLine& c);
    Result cmdTapAt(const CommandLine& c);
    Result cmdDrag(const CommandLine& c);
    Result cmdPinch(const CommandLine& c);
    Result cmdDragTo(const CommandLine& c);
    Result cmdHold(const CommandLine& c);
    Result cmdWheel(const CommandLine& c);
    Result cmdWait(const CommandLine& c);
    Result cmdAdvanceClock(const CommandLine& c);
    Result cmdPickColor(const CommandLine& c);
    Result cmdScreenshot(const CommandLine& c);
    Result cmdDumpViews(const CommandLine& c);
    Result cmdDumpState(const CommandLine& c);
    Result cmdCheckTexts(const CommandLine& c);
    Result cmdExpectScene(const CommandLine& c);
    Result cmdExpectShown(const CommandLine& c);
    Result cmdExpectText(const CommandLine& c);
    Result cmdQuit(const CommandLine& c);
    Result cmdWaitRequests(const CommandLine& c);
    Result cmdDesignFile(const CommandLine& c);
    Result cmdExportLayers(const CommandLine& c);
    Result cmdType(const CommandLine& c);
    Result cmdKey(const CommandLine& c);

    Result tap(std::string_view name);
    Result tapAt(float x, float y);
    Result drag(std::string_view name, float dx, float dy);
    // Two fingers on the view spread to `scale` times their distance.
    Result pinch(std::string_view name, float scale);
    Result dragTo(std::string_view name, std::string_view target);
    Result hold(std::string_view name, double seconds, const std::string& heldShot);
    Result wheel(std::string_view name, float notches);
    Result pickColor(std::string_view name, const std::string& r, const std::string& g, const std::string& b);
    Result screenshot(const std::string& file);
    Result writeFile(const std::string& file, const std::string& text);
    Result expectText(std::string_view name, std::string_view rest);

    AppShell& m_shell;
    FakeClock& m_clock;
    uint64_t m_frame = 0;
    int64_t m_clockStart;
    int64_t m_clockAdvanced = 0; // by advance-clock
    // A headless run opens no browser and leaves the desktop's clipboard
    // alone: links and copied text are recorded and shown by dump-state.
    FakeLinkOpener m_links;
    FakeClipboard m_clipboard;
    LinkOpener* m_shellLinks;
    Clipboard* m_shellClipboard;
    // Nor does it reach the user's pictures folder or viewer: the share
    // sheet saves under DATA/Pictures and opened pictures are recorded.
    FakeDesktop m_desktop;
    Desktop* m_shellDesktop = nullptr;
};

// Text of a view for expect-text: a text view's text, a button's label, a
// message panel's message; nullopt for views that hold no text.
std::optional<std::string> viewText(const ui::View& v);

} // namespace brastel

#include "app/app_run.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string_view>

#include <SDL.h>
#include <SDL_image.h>

#include "app/app_shell.h"
#include "app/headless_driver.h"
#include "capture/share_panels.h"
#include "core/language_setting.h"
#include "core/settings.h"
#include "net/net_panels.h"
#include "platform/i18n.h"
#include "platform/instance_channel.h"
#include "platform/log.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/ui/audio.h"

namespace brastel {

namespace {

// Polled before every step of the running app: links from other starts.
std::function<void()>& incomingLinks() {
    static std::function<void()> poll;
    return poll;
}

constexpr int kExitFailed = 1;
constexpr int kExitCannotStart = 3;
// While something moves (an animation, a request in flight) the loop turns
// at about 60 Hz; when idle it sleeps until the next timer or event, but
// wakes at least this often.
constexpr Uint32 kBusyFrameMs = 16;
constexpr Uint32 kLongestSleepMs = 1000;

// Resets SDL's subsystems at the end of a run, whatever path it takes.
struct SdlSession {
    bool ok = false;
    explicit SdlSession(Uint32 flags) {
        ok = SDL_Init(flags) == 0;
        if (ok) IMG_Init(IMG_INIT_PNG);
    }
    ~SdlSession() {
        if (ok) {
            IMG_Quit();
            SDL_Quit();
        }
    }
};

// SDL waits for events inside the display system where the video driver can
// (X11, Wayland); the dummy and offscreen drivers instead poll every
// millisecond, which keeps an idle app busy. With those, sleep in slices and
// poll: their only events are a quit or a resize we push ourselves.
bool waitForEvent(SDL_Event* e, Uint32 timeoutMs, bool driverCanWait) {
    if (driverCanWait) return SDL_WaitEventTimeout(e, static_cast<int>(timeoutMs)) != 0;
    constexpr Uint32 kSlice = 100;
    for (Uint32 slept = 0;;) {
        if (SDL_PollEvent(e)) return true;
        if (slept >= timeoutMs) return false;
        const Uint32 step = std::min(kSlice, timeoutMs - slept);
        SDL_Delay(step);
        slept += step;
    }
}

// The wall clock of a window run started with --clock: it starts at the
// given time and runs on in real time.
class ShiftedClock final : public Clock {
public:
    explicit ShiftedClock(int64_t start) : m_offset(start - m_system.localUnixSeconds()) {}
    int64_t localUnixSeconds() const override { return m_system.localUnixSeconds() + m_offset; }

private:
    SystemClock m_system;
    int64_t m_offset;
};

double secondsNow() { return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency()); }

int runWindow(const AppOptions& o, Services& services, const std::filesystem::path& assets) {
    SdlSession sdl(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (!sdl.ok) {
        std::cerr << "brastel: cannot open a window (" << SDL_GetError()
                  << "). Without a display, run it headless:\n  brastel --headless --data-dir DIR --script FILE\n";
        return kExitCannotStart;
    }
    // Without a display SDL may settle for its invisible offscreen driver: a
    // window nobody sees is no use, unless a driver was asked for by name.
    const char* chosen = SDL_GetCurrentVideoDriver();
    const std::string driverName = chosen ? chosen : "";
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    if ((driverName == "offscreen" || driverName == "dummy") && !(requested && *requested)) {
        std::cerr << "brastel: no display found (SDL could only start its " << driverName
                  << " video driver). Without a display, run it headless:\n"
                     "  brastel --headless --data-dir DIR --script FILE\n";
        return kExitCannotStart;
    }
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    SDL_Window* window = SDL_CreateWindow("Brastel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.size.w, o.size.h,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        std::cerr << "brastel: cannot open a window (" << SDL_GetError()
                  << "). Without a display, run it headless:\n  brastel --headless --data-dir DIR --script FILE\n";
        return kExitCannotStart;
    }
    SDL_SetWindowMinimumSize(window, AppOptions::kMinSize.w, AppOptions::kMinSize.h);
    if (SDL_Surface* icon = IMG_Load((assets / "ui" / "app_icon.png").string().c_str())) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        std::cerr << "brastel: cannot draw into the window: " << SDL_GetError() << "\n";
        SDL_DestroyWindow(window);
        return kExitCannotStart;
    }
    int status = 0;
    {
        sdl::SdlAudio audio;
        AppShell shell(renderer, window, assets, audio, services);
        shell.m_beforeStep = incomingLinks();
        if (!shell.start()) {
            status = kExitCannotStart;
        } else {
            const double t0 = secondsNow();
            const bool driverCanWait = driverName != "dummy" && driverName != "offscreen";
            bool running = true;
            while (running) {
                // Sleep until an event, the next timer, or the next frame
                // when something is in motion.
                Uint32 wait = kLongestSleepMs;
                if (shell.needsRedraw() || shell.scheduler().busy()) {
                    wait = shell.needsRedraw() ? 0 : kBusyFrameMs;
                } else if (auto due = shell.scheduler().nextWakeTime()) {
                    const double ms = (*due - (secondsNow() - t0)) * 1000.0;
                    wait = ms <= 0 ? 0 : static_cast<Uint32>(std::min<double>(ms + 1, kLongestSleepMs));
                }
                SDL_Event e;
                if (waitForEvent(&e, wait, driverCanWait)) {
                    running = shell.handleEvent(e);
                    while (running && SDL_PollEvent(&e)) running = shell.handleEvent(e);
                }
                if (!running) break;
                shell.step(secondsNow() - t0);
                if (shell.needsRedraw()) {
                    shell.draw();
                    SDL_RenderPresent(renderer);
                }
            }
            // A window closed, a quit, or SIGTERM (which SDL turns into a quit).
            shell.finish();
        }
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    return status;
}

int runHeadless(const AppOptions& o, Services& services, FakeClock& clock, const std::filesystem::path& assets) {
    // No window and no sound device: the dummy drivers, unless the caller
    // chose others on purpose. Nobody hears SDL's dummy audio device, and
    // closing it joins its mixing thread, which costs every run tens of
    // milliseconds at exit; so the mixer opens a device only when the caller
    // named a real audio driver, and is silent otherwise (it keeps the level
    // the state dump reports either way).
    const char* audioDriver = SDL_getenv("SDL_AUDIODRIVER");
    const bool sound = audioDriver && *audioDriver && std::string_view(audioDriver) != "dummy";
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SdlSession sdl(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (!sdl.ok) {
        std::cerr << "brastel: SDL cannot start even headless: " << SDL_GetError() << "\n";
        return kExitCannotStart;
    }
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, o.size.w, o.size.h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = frame ? SDL_CreateSoftwareRenderer(frame) : nullptr;
    if (!renderer) {
        std::cerr << "brastel: cannot make the headless frame: " << SDL_GetError() << "\n";
        if (frame) SDL_FreeSurface(frame);
        return kExitCannotStart;
    }
    int status = 0;
    {
        ui::NullAudio silent;
        std::optional<sdl::SdlAudio> mixer;
        if (sound) mixer.emplace();
        ui::Audio& audio = mixer ? static_cast<ui::Audio&>(*mixer) : silent;
        AppShell shell(renderer, nullptr, assets, audio, services);
        shell.m_beforeStep = incomingLinks();
        if (!shell.start()) {
            status = kExitCannotStart;
        } else {
            HeadlessDriver driver(shell, clock);
            const std::string script = o.script.value_or("-");
            if (script == "-") {
                status = driver.runScript(std::cin, std::cerr);
            } else {
                std::ifstream in(script);
                if (!in) {
                    std::cerr << "brastel: cannot read the script " << script << "\n";
                    status = kExitCannotStart;
                } else {
                    status = driver.runScript(in, std::cerr);
                }
            }
            shell.finish();
        }
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(frame);
    return status;
}

} // namespace

int runApp(const AppOptions& o) {
    std::vector<std::string> errors;
    appSettings() = AppSettings::load(o.settingsFile, &errors);
    for (const auto& e : errors) logWarning("settings: " + e);
    if (o.settingsFile && !errors.empty()) {
        std::cerr << "brastel: the settings file " << o.settingsFile->string() << " has errors (see above)\n";
        return kExitFailed;
    }

    const std::filesystem::path dataPath = o.dataDir.value_or(defaultDataDir());
    DataDir dataDir(dataPath);
    if (!dataDir.ensureExists()) {
        std::cerr << "brastel: cannot create the data folder " << dataPath.string()
                  << "; give a writable one with --data-dir DIR\n";
        return kExitCannotStart;
    }
    const std::filesystem::path assets = o.assetsDir.value_or(defaultAssetDir());
    std::error_code ec;
    if (!std::filesystem::is_directory(assets, ec))
        logWarning("the artwork folder " + assets.string() +
                   " does not exist; the app runs without pictures (build target brastel_assets, or pass --assets DIR)");

    PrefStore prefs(dataDir);
    i18n::setLanguage(LanguageSetting::choose(prefs, o.language, o.headless ? Environment::Ignore : Environment::Follow));
    SystemClock systemClock;
    FakeClock fakeClock(o.clock.value_or(systemClock.localUnixSeconds()));
    ShiftedClock shiftedClock(o.clock.value_or(systemClock.localUnixSeconds()));
    Clock* clock = &systemClock;
    if (o.headless)
        clock = &fakeClock; // moves only with the script's wait and advance-clock
    else if (o.clock)
        clock = &shiftedClock;
    // One app per data folder takes the links: a second start hands its
    // link to the first and ends, and one that finds none becomes it.
    InstanceChannel channel;
    std::string channelError;
    const auto socket = InstanceChannel::socketFor(dataPath, &channelError);
    if (socket && o.openLink && InstanceChannel::handOver(*socket, *o.openLink)) {
        std::cerr << "brastel: the link went to the Brastel already running on " << dataPath.string() << "\n";
        return 0;
    }
    if (!socket || !channel.listen(*socket, &channelError))
        logWarning("links from other starts cannot reach this app: " + channelError);

    Services& services = brastel::services();
    services = Services{clock, &prefs, &dataDir};
    capture::setPictureToOpen(o.openPicture);
    if (o.openLink) net::openDesignLink(*o.openLink);
    incomingLinks() = [&channel] {
        for (std::string& link : channel.take()) net::openDesignLink(std::move(link));
    };

    const int status = o.headless ? runHeadless(o, services, fakeClock, assets) : runWindow(o, services, assets);
    incomingLinks() = nullptr;
    services = Services{};
    capture::setPictureToOpen(std::nullopt);
    net::forgetDesignLink();
    i18n::setLanguage("en");
    return status;
}

} // namespace brastel

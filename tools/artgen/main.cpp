// brastel-artgen: draws every picture the app loads into an asset folder, and
// on request a contact sheet and a preview of the assembled figure.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "sheets.h"
#include "sprites.h"

namespace fs = std::filesystem;
using namespace artgen;

namespace {

// The stream is a parameter because requested help goes to stdout, while help after a bad command
// line goes to stderr.
void usage(FILE* to) {
    std::fputs("usage: brastel-artgen [--out DIR] [--only PREFIX] [--contact-sheet FILE.png]\n"
               "                      [--preview-figure FILE.png] [--jobs N] [--quiet]\n"
               "  --out DIR              write every picture as DIR/<resource path>.png\n"
               "  --only PREFIX          only the pictures whose resource path starts with PREFIX\n"
               "  --contact-sheet FILE   every catalogue table as a grid of thumbnails\n"
               "  --preview-figure FILE  the default figure and a fully armoured one\n"
               "  --jobs N               worker threads (default: up to 8, one per core)\n"
               "  --quiet                no summary line\n",
               to);
}

// Renders and saves the pictures on `jobs` threads. The workers share one counter, so each index
// is taken by exactly one of them and slow pictures do not hold up the rest. Since render runs on
// several threads at once, the drawing functions must not change shared state without a lock.
bool writeAll(const std::vector<Sprite>& sprites, const fs::path& outDir, unsigned jobs) {
    // Folders first, from one thread, so the workers only write files.
    std::set<fs::path> dirs;
    // The set keeps each folder once, however many pictures go into it.
    for (const Sprite& s : sprites) dirs.insert((outDir / (s.path + ".png")).parent_path());
    for (const fs::path& d : dirs) {
        std::error_code ec;
        fs::create_directories(d, ec);
        if (ec) {
            std::fprintf(stderr, "brastel-artgen: cannot create the folder %s: %s\n", d.c_str(), ec.message().c_str());
            return false;
        }
    }
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex errLock;
    auto worker = [&] {
        // An index past the end finishes the worker, as does a failure in another one; a picture
        // already being drawn is still completed first.
        for (size_t i = next++; i < sprites.size() && !failed; i = next++) {
            const Sprite& s = sprites[i];
            Surface pic = s.render();
            std::string error;
            const fs::path file = outDir / (s.path + ".png");
            // Write next to the target and rename, so an interrupted build never
            // leaves a half-written picture that looks finished.
            const fs::path tmp = file.string() + ".tmp";
            bool ok = pic && pic.writePng(tmp.string(), error);
            std::error_code ec;
            // The temporary file is in the same folder as the target, so the rename never has to
            // cross file systems, and it replaces a picture from an earlier run.
            if (ok) fs::rename(tmp, file, ec);
            if (!ok || ec) {
                // The lock keeps messages from different workers from mixing.
                std::lock_guard<std::mutex> l(errLock);
                std::fprintf(stderr, "brastel-artgen: cannot write %s: %s\n", file.c_str(),
                             ec ? ec.message().c_str() : error.c_str());
                failed = true;
            }
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < jobs; ++t) pool.emplace_back(worker);
    // The workers use this function's locals by reference, so all must have ended before it
    // returns.
    for (std::thread& t : pool) t.join();
    return !failed;
}

bool writeOne(const Surface& pic, const std::string& file) {
    std::string error;
    const fs::path parent = fs::path(file).parent_path();
    std::error_code ec;
    // A bare file name such as sheet.png has no parent; the folder step is then skipped and ec
    // stays clear.
    if (!parent.empty()) fs::create_directories(parent, ec);
    if (ec || !pic.writePng(file, error)) {
        std::fprintf(stderr, "brastel-artgen: cannot write %s: %s\n", file.c_str(),
                     ec ? ec.message().c_str() : error.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::string outDir, only, sheetFile, previewFile;
    // hardware_concurrency may return 0 when the count is unknown, which the clamp turns into 1;
    // 16 cores give 8.
    unsigned jobs = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument as the value and moves i past it, so the loop does not read it
        // as an option. Whatever follows is accepted, even text that begins with dashes.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "brastel-artgen: %s needs a value\n", a.c_str());
                usage(stderr);
                std::exit(2);
            }
            into = argv[++i];
        };
        if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        } else if (a == "--out") {
            value(outDir);
        } else if (a == "--only") {
            value(only);
        } else if (a == "--contact-sheet") {
            value(sheetFile);
        } else if (a == "--preview-figure") {
            value(previewFile);
        } else if (a == "--quiet") {
            quiet = true;
        } else if (a == "--jobs") {
            std::string n;
            value(n);
            char* end = nullptr;
            long v = std::strtol(n.c_str(), &end, 10);
            // The first test catches text with no number, the second trailing characters as in
            // "4x". A number too big for long comes back as the largest long, which the range
            // check rejects.
            if (end == n.c_str() || *end || v < 1 || v > 64) {
                std::fprintf(stderr, "brastel-artgen: --jobs takes a number from 1 to 64, not \"%s\"\n", n.c_str());
                return 2;
            }
            jobs = static_cast<unsigned>(v);
        } else {
            std::fprintf(stderr, "brastel-artgen: unknown argument \"%s\"\n", a.c_str());
            usage(stderr);
            return 2;
        }
    }
    if (outDir.empty() && sheetFile.empty() && previewFile.empty()) {
        std::fprintf(stderr, "brastel-artgen: nothing to do: give --out, --contact-sheet or --preview-figure\n");
        usage(stderr);
        return 2;
    }

    const auto start = std::chrono::steady_clock::now();
    const std::vector<Sprite> sprites = allSprites();
    // Exit codes: 0 for success, 1 when a picture could not be written, 2 for a bad command line
    // or a prefix that matches nothing.
    int rc = 0;
    if (!outDir.empty()) {
        std::vector<Sprite> chosen;
        // rfind with position 0 can match only at the start, so this is a prefix test; an empty
        // prefix selects every picture.
        for (const Sprite& s : sprites)
            if (s.path.rfind(only, 0) == 0) chosen.push_back(s);
        if (chosen.empty()) {
            std::fprintf(stderr, "brastel-artgen: no picture's path starts with \"%s\"\n", only.c_str());
            return 2;
        }
        if (!writeAll(chosen, outDir, jobs)) {
            releaseFontCaches();
            // Failing here also skips the contact sheet and the preview.
            return 1;
        }
        if (!quiet) {
            const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::printf("brastel-artgen: %zu pictures in %s (%.1f s, %u threads)\n", chosen.size(), outDir.c_str(),
                        secs, jobs);
        }
    }
    // The sheet and the preview are independent: if one fails, the other is still attempted. The
    // prefix is passed to the sheet only, and the preview gets the full list.
    if (!sheetFile.empty() && !writeOne(drawContactSheet(sprites, only), sheetFile)) rc = 1;
    if (!previewFile.empty() && !writeOne(drawPreviewFigure(sprites), previewFile)) rc = 1;
    releaseFontCaches();
    return rc;
}

// The catalogues against the fonts and the code's texts: every translation
// keeps the places its English text fills, and every character of it has a
// glyph in DejaVu or Noto Sans CJK, so no text shows a box. And a text too
// long for its box is drawn smaller or on more lines, inside the box.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <SDL.h>

#include "platform/sdl/sdl_renderer.h"
#include "platform/ui/draw_tree.h"
#include "platform/ui/text_view.h"

using namespace brastel;

namespace {

struct Entry {
    std::string id, text;
    int line = 0;
};

// The string of a quoted .po line, escapes undone.
std::string unquote(const std::string& line) {
    const size_t a = line.find('"'), b = line.rfind('"');
    std::string out;
    for (size_t i = a + 1; i < b; ++i) {
        if (line[i] == '\\' && i + 1 < b) {
            const char e = line[++i];
            out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        } else {
            out += line[i];
        }
    }
    return out;
}

// The translated entries of a catalogue (its header and obsolete entries left out).
std::vector<Entry> readCatalogue(const std::filesystem::path& po) {
    std::vector<Entry> out;
    std::ifstream in(po);
    std::string line;
    Entry e;
    std::string* field = nullptr;
    int number = 0;
    auto flush = [&] {
        if (!e.id.empty()) out.push_back(e);
        e = {};
        field = nullptr;
    };
    while (std::getline(in, line)) {
        ++number;
        if (line.rfind("msgid ", 0) == 0) {
            flush();
            e.line = number;
            e.id = unquote(line);
            field = &e.id;
        } else if (line.rfind("msgstr ", 0) == 0) {
            e.text = unquote(line);
            field = &e.text;
        } else if (!line.empty() && line[0] == '"' && field) {
            *field += unquote(line);
        } else if (line.empty() || line.rfind("#~", 0) == 0) {
            field = nullptr;
        }
    }
    flush();
    return out;
}

// The places "{1}" … a text fills, with how often each stands in it.
std::multiset<std::string> places(const std::string& s) {
    std::multiset<std::string> out;
    for (size_t i = 0; i + 2 < s.size(); ++i)
        if (s[i] == '{' && s[i + 1] >= '1' && s[i + 1] <= '9' && s[i + 2] == '}') out.insert(s.substr(i, 3));
    return out;
}

std::vector<std::filesystem::path> catalogues() {
    std::vector<std::filesystem::path> out;
    for (const auto& f : std::filesystem::directory_iterator(BRASTEL_PO_DIR))
        if (f.path().extension() == ".po") out.push_back(f.path());
    return out;
}

class Fonts : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        target = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_RGBA32);
        renderer = SDL_CreateSoftwareRenderer(target);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        backend = std::make_unique<sdl::SdlRenderBackend>(renderer);
        ASSERT_TRUE(backend->fontAvailable()) << "fonts-dejavu-core is missing";
        ASSERT_TRUE(backend->fallbackAvailable()) << "fonts-noto-cjk is missing (Noto Sans CJK JP)";
    }
    void TearDown() override {
        backend.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (target) SDL_FreeSurface(target);
        SDL_Quit();
    }
    SDL_Surface* target = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<sdl::SdlRenderBackend> backend;
};

} // namespace

TEST(Catalogues, EveryTranslationKeepsItsPlaces) {
    const auto files = catalogues();
    ASSERT_EQ(files.size(), 4u) << "ja, es, fr and de";
    for (const auto& po : files) {
        for (const Entry& e : readCatalogue(po)) {
            EXPECT_FALSE(e.text.empty()) << po.filename() << ":" << e.line << " \"" << e.id << "\" is not translated";
            EXPECT_EQ(places(e.text), places(e.id)) << po.filename() << ":" << e.line << " \"" << e.id << '"';
        }
    }
}

TEST_F(Fonts, EveryTranslatedCharacterHasAGlyph) {
    for (const auto& po : catalogues()) {
        for (const Entry& e : readCatalogue(po)) {
            for (bool bold : {false, true}) {
                const std::u32string missing = backend->missingGlyphs(e.text, bold);
                EXPECT_TRUE(missing.empty()) << po.filename() << ":" << e.line << " \"" << e.text << "\" has "
                                             << missing.size() << " character(s) without a glyph"
                                             << (bold ? " (bold)" : "") << ", the first U+" << std::hex
                                             << static_cast<unsigned>(missing.empty() ? 0 : missing.front());
            }
        }
    }
    // The check itself sees a character no font has (a private-use one).
    EXPECT_EQ(backend->missingGlyphs("a\xEE\x80\x80" "b", false), std::u32string(1, U'\uE000'));
}

TEST_F(Fonts, ALongTextShrinksOrWrapsIntoItsBox) {
    struct Case {
        const char* text;
        ui::Vec2 box;      // canvas units, drawn 1:1 here
        float fontSize;
        bool shrinks;      // drawn smaller than its size
        bool wraps;        // broken into lines
    } cases[] = {
        {"Face", {300, 96}, 44, false, false},                       // fits: drawn as it is
        {"Gesichtsform", {270, 96}, 44, true, false},                // a little long: a little smaller
        {"Alle Entwürfe sichern", {300, 120}, 44, true, true},       // much too long: two lines
        {"スタート画面に戻る", {200, 96}, 44, true, false},          // no space to break at: smaller
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ui::View root;
        auto* t = root.emplace<ui::TextView>("label", c.text, c.fontSize, ui::Rgba{1, 1, 1, 1});
        t->setSize(c.box.x, c.box.y);
        backend->beginFrame({0, 0, 0, 1});
        ui::CanvasScaler scaler;
        ui::drawTree(root, *backend, scaler.canvasToScreen({1080, 1920}));
        backend->endFrame();
        const ui::Rect d = t->drawnRect();
        ASSERT_FALSE(d.empty());
        // Within the slack a block may reach past each edge.
        const float slack = ui::TextView::fitSlack(t->drawnStyle().pixelSize);
        EXPECT_LE(d.w, c.box.x + 2 * slack);
        EXPECT_LE(d.h, c.box.y + 2 * slack);
        EXPECT_EQ(t->drawnStyle().pixelSize < c.fontSize, c.shrinks) << t->drawnStyle().pixelSize << " px, " << d.w << " wide";
        EXPECT_EQ(t->drawnStyle().wrapWidth > 0, c.wraps) << t->drawnStyle().pixelSize << " px, " << d.w << " wide";
        EXPECT_GE(t->drawnStyle().pixelSize, ui::TextView::kMinPixels);
    }
}

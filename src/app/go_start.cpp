#include "app/go_start.h"

#include <algorithm>

#include "app/language_panel.h"
#include "core/busy_indicator.h"
#include "core/language_setting.h"
#include "core/msg_panel.h"
#include "core/pref_keys.h"
#include "core/sound_setting.h"
#include "core/ui_sprites.h"
#include "engage/engage_panels.h"
#include "engage/outbound_links.h"
#include "net/util_net.h"
#include "platform/ui/button_view.h"
#include "platform/ui/image_view.h"
#include "platform/ui/text_view.h"
#include "platform/i18n.h"
#include "platform/log.h"
#include "platform/util.h"
#include "shared/util_login_bonus.h"
#include "storage/save_data.h"

using brastel::Sound;
using brastel::SoundSetting;

DeviceRegistration& DeviceRegistration::current() {
    static DeviceRegistration r;
    return r;
}

go_Start::go_Start(brastel::Scene& scene) : m_scene(scene) {}

void go_Start::start() {
    brastel::SceneContext& ctx = m_scene.context();
    brastel::PrefStore& prefs = ctx.prefs();

    // 1. Artwork of the previous scene that nothing shows any more.
    if (ctx.sprites) ctx.sprites->releaseUnused();

    // 2. The local store, once per process until it succeeds.
    if (util_SaveData::g_isStart == 0) {
        util_SaveData::g_isStart = 1;
        if (!util_SaveData::initData()) {
            if (obj_msgPanel* msg = m_scene.msgPanel()) msg->openPanl(kDataLoadFailure);
            util_SaveData::g_isStart = 0;
        }
    }

    // 3. The login bonus; its check uses the store's first-start time.
    util_loginBonus::loadData();

    // 4. The device registration, until a run has ended with an identity.
    DeviceRegistration& reg = DeviceRegistration::current();
    if (util_Net::g_isStart == 0 && reg.installed() && util_Net::sharingConfigured()) {
        if (reg.isInit() > 0) util_Net::g_uuid = reg.getUUID();
        if (m_indecator) m_indecator->show();
        ctx.scheduler->start(owner(), reg.PostUUData([this](int64_t s, int32_t c) { endPostUUData(s, c); }));
    }

    // 5. The browser-open count.
    util_Net::g_netAccCnt = prefs.getInt(brastel::pref_keys::kCautionShow, 0);

    // 6. The tutorial flag: 1 means the tutorial has just ended, so the title
    // moves on to the main scene by itself.
    util_SaveData::g_TtrEnd = prefs.getInt(brastel::pref_keys::kTtrEnd, 0);
    if (util_SaveData::g_TtrEnd == 1) {
        prefs.setInt(brastel::pref_keys::kTtrEnd, 2);
        // Unsaved, the next launch moves on to the main scene by itself again.
        prefs.saveOrWarn("that the walk-through has been seen");
        util_SaveData::g_TtrEnd = 2;
        ctx.scheduler->after(kTutorialAdvanceDelay, owner(), [this] { onStart(); });
    }

    // 7. The stored sound setting.
    SoundSetting::apply(SoundSetting::stored(prefs), ctx.audio, m_soundONBtn, m_soundOffBtn);
}

void go_Start::onStart() { m_scene.context().requestScene("S_Main"); }

void go_Start::onTtrRestart() {
    brastel::PrefStore& prefs = m_scene.context().prefs();
    prefs.setInt(brastel::pref_keys::kTtrEnd, 0);
    // Unsaved, only this run shows the walk-through again.
    prefs.saveOrWarn("the restart of the walk-through");
    util_SaveData::g_TtrEnd = 0;
    onStart();
}

void go_Start::onSoundOn() {
    SoundSetting::store(m_scene.context().prefs(), Sound::On);
    SoundSetting::apply(Sound::On, m_scene.context().audio, m_soundONBtn, m_soundOffBtn);
}

void go_Start::onSoundOff() {
    SoundSetting::store(m_scene.context().prefs(), Sound::Off);
    SoundSetting::apply(Sound::Off, m_scene.context().audio, m_soundONBtn, m_soundOffBtn);
}

void go_Start::onLanguage() {
    if (m_languagePanel) m_languagePanel->open();
}

void go_Start::chooseLanguage(std::string_view code) {
    brastel::PrefStore& prefs = m_scene.context().prefs();
    brastel::LanguageSetting::store(prefs, code);
    if (!prefs.save()) brastel::logWarning("the language choice could not be saved; it holds until the app ends");
    brastel::i18n::setLanguage(code);
    m_scene.context().requestScene("S_Start");
}

void go_Start::endPostUUData(int64_t /*retStatus*/, int32_t retCode) {
    if (retCode != 0)
        if (obj_msgPanel* msg = m_scene.msgPanel()) msg->openPanl(kConnectFailure);
    if (m_indecator) m_indecator->hide();
}

void go_Start::onAppLing() {
    util::showAppXLog("onAppLing");
    brastel::engage::openLink(m_scene.context(), brastel::engage::Link::TitleApp1);
}

void go_Start::onAppLing2() {
    util::showAppXLog("onAppLing2");
    brastel::engage::openLink(m_scene.context(), brastel::engage::Link::TitleApp2);
}

void go_Start::onAppLing3() {
    util::showAppXLog("onAppLing3");
    brastel::engage::openLink(m_scene.context(), brastel::engage::Link::TitleApp3);
}

void go_Start::onHlp() {
    util::showAppXLog("onHlp");
    brastel::engage::openLink(m_scene.context(), brastel::engage::Link::Help);
}

namespace brastel {

namespace {
constexpr ui::Rgba kStartTint{0.86f, 0.62f, 0.22f, 1};
constexpr ui::Rgba kRoundTint{0.18f, 0.15f, 0.26f, 0.85f};
constexpr ui::Rgba kCaption{1, 1, 1, 0.85f};
} // namespace

std::unique_ptr<Scene> buildTitleScene(SceneContext& context) {
    auto scene = std::make_unique<Scene>("S_Start", context);
    scene->setBackgroundColour({0.11f, 0.09f, 0.16f, 1});
    auto* c = scene->setController(std::make_unique<go_Start>(*scene));
    ui::View& root = scene->root();

    // On screens wider than the picture a dimmed, enlarged copy fills the
    // sides behind it.
    auto* fill = root.emplace<ui::ImageView>("m_titleBackFill", ui_sprites::kTitleBack, ui::Rgba{0.45f, 0.45f, 0.5f, 1});
    auto* back = root.emplace<ui::ImageView>("m_titleBack", ui_sprites::kTitleBack);
    auto* logo = root.emplace<ui::ImageView>("m_titleLogo", ui_sprites::kTitleLogo);
    logo->setSize(900, 300);
    logo->setPosition(0, 520);

    auto* start = root.emplace<ui::ButtonView>("onStart", ui::Vec2{580, 180});
    start->setPosition(0, -620);
    start->setBackground(ui_sprites::kButtonBack, kStartTint);
    start->setLabel(tr("START"), 78, {1, 1, 1, 1})->setBold(true);
    start->onPress = [c] { c->onStart(); };

    auto* hint = root.emplace<ui::TextView>("m_titleHint", tr("Dress your knight, piece by piece"), 40, kCaption);
    hint->setPosition(0, -780);
    hint->setSize(1000, 60);

    // The tutorial again, in the top bar between the help and sound buttons
    // (the foot of the screen holds the links to other games).
    auto* tutorial = root.emplace<ui::ButtonView>("onTtrRestart", ui::Vec2{300, 96});
    tutorial->setBackground(ui_sprites::kButtonBack, kRoundTint);
    tutorial->setLabel(tr("Tutorial"), 44, {1, 1, 1, 1});
    tutorial->onPress = [c] { c->onTtrRestart(); };

    // The language, under the tutorial button, named in its own language.
    auto* language = root.emplace<ui::ButtonView>("onLanguage", ui::Vec2{300, 80});
    language->setBackground(ui_sprites::kButtonBack, kRoundTint);
    for (const i18n::Language& l : i18n::kLanguages)
        if (l.code == i18n::language()) language->setLabel(std::string(l.name), 36, kCaption);
    language->onPress = [c] { c->onLanguage(); };

    // Sound buttons in the upper right corner of the visible screen. Exactly
    // one shows: the one that switches to the other state, with an icon for
    // the state now in force.
    auto* soundOn = root.emplace<ui::ButtonView>("onSoundOn", ui::Vec2{150, 150});
    soundOn->setBackground(ui_sprites::kRoundButton, kRoundTint);
    soundOn->setIcon("ui/sound_off", {1, 1, 1, 1}, {96, 96});
    soundOn->onPress = [c] { c->onSoundOn(); };
    auto* soundOff = root.emplace<ui::ButtonView>("onSoundOff", ui::Vec2{150, 150});
    soundOff->setBackground(ui_sprites::kRoundButton, kRoundTint);
    soundOff->setIcon("ui/sound_on", {1, 1, 1, 1}, {96, 96});
    soundOff->onPress = [c] { c->onSoundOff(); };
    c->m_soundONBtn = soundOn;
    c->m_soundOffBtn = soundOff;

    const engage::TitleLinks links = engage::addTitleLinks(
        *scene, {[c] { c->onAppLing(); }, [c] { c->onAppLing2(); }, [c] { c->onAppLing3(); }, [c] { c->onHlp(); }});

    auto* busy = root.emplace<BusyIndicator>(context.scheduler);
    busy->setPosition(0, -120);
    c->m_indecator = busy;
    scene->setBusyIndicator(busy);

    c->m_languagePanel = root.emplace<LanguagePanel>([c](std::string_view code) { c->chooseLanguage(code); });

    scene->setMsgPanel(root.emplace<obj_msgPanel>());

    scene->setLayoutHandler([fill, back, soundOn, soundOff, links, tutorial, language](ui::Vec2 visible) {
        // The picture fits the screen's height; where the screen is wider,
        // the copy behind it covers the rest. The sound buttons sit in the
        // upper right corner of the picture or the screen, whichever is nearer.
        const ui::Vec2 ref = ui::kReferenceCanvas;
        const float fit = std::max(1.0f, visible.y / ref.y);
        back->setSize(ref.x * fit, ref.y * fit);
        const float cover = std::max(visible.x / ref.x, visible.y / ref.y);
        fill->setSize(ref.x * cover, ref.y * cover);
        fill->setVisible(visible.x > ref.x * fit + 1);
        const float x = std::min(visible.x, ref.x * fit) / 2 - 120, y = visible.y / 2 - 120;
        soundOn->setPosition(x, y);
        soundOff->setPosition(x, y);
        tutorial->setPosition(0, y);
        language->setPosition(0, y - 116);
        links.layout(visible, x, y);
    });
    return scene;
}

} // namespace brastel

// Every screen of the game at every shape a player's screen has: for the menu's panels, the HUD and
// its panels, the stat-up choice, the loading cover and each credit card, laid out at landscape 4:3,
// 16:9, 19.5:9, 21:9 and portrait 9:16, 9:19.5, no control (button, slider, on-screen stick or
// button, tap image) overlaps another, none is cut by the screen's edge, and no text runs out of
// its box, off the screen or into another text. Prints the table of shapes x panels.
#include "../test_support.hpp"
#include "platform/components.hpp"
#include "platform/sdl/text_layout.hpp"
#include "platform/sdl/ui_layout.hpp"
#include "platform/world.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace rf::sdl {
namespace {

const std::string kData = std::string(RINGFIRE_TEST_DIR) + "/../data";

struct Shape {
    const char* name;
    Vec2 px;
};
const Shape kShapes[] = {
    {"4:3", {1280, 960}},   {"16:9", {1280, 720}}, {"19.5:9", {2340, 1080}},
    {"21:9", {2520, 1080}}, {"9:16", {720, 1280}}, {"9:19.5", {1080, 2340}},
};

FontAtlas& CheckFont() {
    static FontAtlas atlas;
    if (!atlas.loaded()) {
        std::string err;
        if (!atlas.LoadFamily(kData + "/fonts", "DejaVuSans", err))
            atlas.LoadFamilyFromFiles("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                      "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", err);
        EXPECT_TRUE(atlas.loaded()) << err;
    }
    return atlas;
}

struct Box {
    Vec2 min{1e30f}, max{-1e30f};
    void Add(Vec2 p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
};
Box ScreenBox(const UiNode& n, Vec2 lo, Vec2 hi) {
    Box b;
    for (Vec2 c : {lo, hi, Vec2(lo.x, hi.y), Vec2(hi.x, lo.y)}) b.Add(Vec2(n.toScreen * glm::vec3(c, 1)));
    return b;
}

bool IsControl(const GameObject* o) {
    const auto on = [](const Behaviour* b) { return b && b->enabled(); };
    const Image* img = o->Get<Image>();
    return on(o->Get<Button>()) || on(o->Get<Slider>()) || on(o->Get<OnScreenStick>()) ||
           on(o->Get<OnScreenButton>()) || (on(img) && !img->onClick.empty());
}

bool Under(const GameObject* o, const GameObject* root) {
    for (; o; o = o->parent())
        if (o == root) return true;
    return false;
}

std::string PathOf(const GameObject* o, const GameObject* root) {
    std::string p = o->name();
    for (const GameObject* a = o->parent(); a && a != root->parent(); a = a->parent()) p = a->name() + "/" + p;
    return p;
}

// What is wrong with the panel under root at this screen size, one line a fault.
std::vector<std::string> CheckPanel(World& w, const GameObject* root, Vec2 screen) {
    UiLayout l;
    LayoutUi(w, screen, nullptr, l);
    std::vector<std::string> faults;
    std::vector<std::pair<const UiNode*, Box>> controls, texts;
    const float tol = 0.5f;
    const auto offScreen = [&](const Box& b) {
        return b.min.x < -tol || b.min.y < -tol || b.max.x > screen.x + tol || b.max.y > screen.y + tol;
    };
    for (const UiNode& n : l.nodes) {
        if (!Under(n.obj, root)) continue;
        if (IsControl(n.obj)) {
            const Box b = ScreenBox(n, n.rmin, n.rmax);
            if (offScreen(b)) faults.push_back(PathOf(n.obj, root) + " is cut by the screen's edge");
            controls.push_back({&n, b});
        }
        const Text* t = n.obj->Get<Text>();
        if (!t || !t->enabled() || t->text.empty()) continue;
        HAlign h;
        VAlign v;
        ParseAlignment(t->alignment, h, v);
        TextStyle st;
        st.size = t->fontSize;
        TextLayout tl;
        LayoutText(CheckFont(), t->text, dynamic_cast<const RichText*>(t) != nullptr, st,
                   TextBox{n.rmin, n.rmax, h, v, true}, -1, tl);
        const Vec2 room = n.rmax - n.rmin;
        if (tl.extent.x > room.x + 0.5f || tl.extent.y > room.y + 0.5f) {
            char size[96];
            std::snprintf(size, sizeof size, " (%.0fx%.0f in %.0fx%.0f)", tl.extent.x, tl.extent.y, room.x, room.y);
            faults.push_back(PathOf(n.obj, root) + " text \"" + t->text.substr(0, 24) + "\" overflows its box" + size);
        }
        Box glyphs;
        for (const GlyphQuad& q : tl.quads) {
            // the ink only: each quad carries the distance field's reach around its glyph
            const Box g = ScreenBox(n, q.p0 + Vec2(q.pxRange), q.p1 - Vec2(q.pxRange));
            glyphs.Add(g.min);
            glyphs.Add(g.max);
        }
        if (!tl.quads.empty() && offScreen(glyphs))
            faults.push_back(PathOf(n.obj, root) + " text \"" + t->text.substr(0, 24) + "\" runs off the screen");
        if (!tl.quads.empty()) texts.push_back({&n, glyphs});
    }
    const auto overlapping = [&](const std::vector<std::pair<const UiNode*, Box>>& v, const char* how) {
        for (size_t i = 0; i < v.size(); ++i)
            for (size_t j = i + 1; j < v.size(); ++j) {
                const auto& [a, ab] = v[i];
                const auto& [b, bb] = v[j];
                if (Under(a->obj, b->obj) || Under(b->obj, a->obj)) continue;
                const Vec2 lo = glm::max(ab.min, bb.min), hi = glm::min(ab.max, bb.max);
                if (hi.x - lo.x > 1 && hi.y - lo.y > 1)
                    faults.push_back(PathOf(a->obj, root) + how + PathOf(b->obj, root));
            }
    };
    overlapping(controls, " overlaps ");
    overlapping(texts, " text runs into the text of ");
    return faults;
}

// A scene of the game, loaded as the game loads it and run for a frame, with panels switched on by hand.
struct GameScene {
    testsupport::QuietGameState state;
    World w;
    explicit GameScene(const std::string& name) {
        w.MakeCurrent();
        std::ifstream in(kData + "/build.json");
        const auto names = nlohmann::json::parse(in)["scenes"].get<std::vector<std::string>>();
        w.SetBuildList(names, kData);
        w.SetSaveDir(testsupport::FreshTestFolder("ringfire_layout").string());
        int index = -1;
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) index = int(i);
        std::string err;
        EXPECT_TRUE(index >= 0 && w.LoadSceneNow(index, err)) << name << ": " << err;
        w.Frame(1.0 / 60);
    }
    GameObject* At(const std::string& path) {
        GameObject* o = w.FindPath(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    void Show(std::initializer_list<const char*> on, std::initializer_list<const char*> off = {}) {
        for (const char* p : off)
            if (GameObject* o = At(p)) o->SetActive(false);
        for (const char* p : on)
            if (GameObject* o = At(p)) o->SetActive(true);
    }
};

struct Panel {
    std::string name;
    std::function<const GameObject*(GameScene&)> open; // switches the panel on, returns its root
};

// The menu's panels, each as a player meets it (the title of a first start, each page of the level
// selection, settings, the leaderboard, each credit card in view).
std::vector<Panel> MenuPanels() {
    std::vector<Panel> p;
    p.push_back({"menu title", [](GameScene& s) {
                     s.Show({"Canvas/FirstLaunchPanel"}, {"Canvas/MainMenuPanel"});
                     return s.At("Canvas/FirstLaunchPanel");
                 }});
    for (int page = 0; page < 4; ++page)
        p.push_back(
            {"menu page " + std::to_string(page), [page](GameScene& s) {
                 s.Show({"Canvas/MainMenuPanel"}, {"Canvas/FirstLaunchPanel"});
                 for (int i = 0; i < 4; ++i)
                     s.At("Canvas/MainMenuPanel/LevelNames/LevelName" + std::to_string(i))->SetActive(i == page);
                 return s.At("Canvas/MainMenuPanel");
             }});
    p.push_back({"menu settings", [](GameScene& s) {
                     s.Show({"Canvas/SettingPanel"}, {"Canvas/MainMenuPanel", "Canvas/FirstLaunchPanel"});
                     return s.At("Canvas/SettingPanel");
                 }});
    p.push_back({"menu quit", [](GameScene& s) {
                     s.Show({"Canvas/MainMenuPanel", "Canvas/QuitPanel"}, {"Canvas/FirstLaunchPanel"});
                     return s.At("Canvas/QuitPanel");
                 }});
    p.push_back({"menu leaderboard", [](GameScene& s) {
                     s.Show({"Canvas/LeaderboardPanel"}, {"Canvas/MainMenuPanel", "Canvas/FirstLaunchPanel"});
                     return s.At("Canvas/LeaderboardPanel");
                 }});
    for (int card = 0; card < 10; ++card)
        p.push_back({"credit card " + std::to_string(card), [card](GameScene& s) {
                         s.Show({"Canvas/CreditPanel"}, {"Canvas/MainMenuPanel", "Canvas/FirstLaunchPanel"});
                         GameObject* cards = s.At("Canvas/CreditPanel/Credits");
                         for (int i = 0; i < cards->childCount(); ++i) {
                             GameObject* c = cards->child(i);
                             c->SetActive(i == card);
                             c->Get<UIRect>()->anchoredPosition = Vec2(0, 10); // where a card rests in view
                         }
                         return s.At("Canvas/CreditPanel");
                     }});
    return p;
}

// The HUD of a fight and its panels; the stat-up buttons of the control layer shown as after a choice.
std::vector<Panel> HudPanels() {
    std::vector<Panel> p;
    const auto only = [](const char* panel) {
        return [panel](GameScene& s) -> const GameObject* {
            s.Show({panel}, {"LoadingCover"});
            return s.At(panel);
        };
    };
    p.push_back({"hud", [](GameScene& s) -> const GameObject* {
                     s.Show({"Canvas/ControlLayer/ControlUI/ButHealth", "Canvas/ControlLayer/ControlUI/ButAttack"},
                            {"LoadingCover"});
                     return s.At("Canvas");
                 }});
    // a controller in use: the on-screen controls hidden, the charge display in their place with
    // both rows and a boost running, at its widest
    p.push_back({"hud, pad", [](GameScene& s) -> const GameObject* {
                     const std::string box = "Canvas/ControlLayer/ChargePanel/Box";
                     s.Show({"Canvas/ControlLayer/ChargePanel/Box"}, {"LoadingCover", "Canvas/ControlLayer/ControlUI"});
                     for (const char* row : {"/HealRow", "/AttackRow"}) {
                         s.At(box + row)->SetActive(true);
                         s.At(box + row + "/Count")->Get<Text>()->text = "HEAL x2";
                         s.At(box + row + "/KeyBadge/Key")->Get<Text>()->text = "RB";
                     }
                     s.At(box + "/AttackRow/BoostLeft")->Get<Text>()->text = "10s";
                     s.At("Canvas/GamepadName")->Get<Text>()->text = "Xbox Wireless Controller";
                     return s.At("Canvas");
                 }});
    p.push_back({"stat-up", only("Canvas/StatUpPanel/ChoicePanel")});
    p.push_back({"pause", only("Canvas/PausePanel")});
    p.push_back({"sound", only("Canvas/SoundPanel")});
    p.push_back({"lose", only("Canvas/LosePanel")});
    p.push_back({"result", only("Canvas/ResultPanel")});
    p.push_back({"loading cover", [](GameScene& s) -> const GameObject* {
                     s.Show({"LoadingCover"});
                     return s.At("LoadingCover");
                 }});
    return p;
}

// Checks each panel at each shape in a fresh scene and prints the table; returns the faults.
std::vector<std::string> CheckAll(const std::string& scene, const std::vector<Panel>& panels, std::string& table) {
    std::vector<std::string> all;
    std::ostringstream t;
    char cell[32];
    std::snprintf(cell, sizeof cell, "%-18s", scene.c_str());
    t << cell;
    for (const Shape& sh : kShapes) {
        std::snprintf(cell, sizeof cell, "%-8s", sh.name);
        t << cell;
    }
    t << "\n";
    for (const Panel& pn : panels) {
        std::snprintf(cell, sizeof cell, "%-18s", pn.name.c_str());
        t << cell;
        for (const Shape& sh : kShapes) {
            GameScene s(scene);
            const GameObject* root = pn.open(s);
            std::vector<std::string> f = root ? CheckPanel(s.w, root, sh.px) : std::vector<std::string>{"no panel"};
            for (const std::string& x : f) all.push_back(pn.name + " at " + sh.name + ": " + x);
            std::snprintf(cell, sizeof cell, "%-8s", f.empty() ? "ok" : ("FAIL " + std::to_string(f.size())).c_str());
            t << cell;
        }
        t << "\n";
    }
    table = t.str();
    return all;
}

std::string Joined(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& x : v) s += "  " + x + "\n";
    return s;
}

TEST(LayoutCheck, MenuPanelsHoldAtEveryShape) {
    std::string table;
    const std::vector<std::string> faults = CheckAll("MainMenu", MenuPanels(), table);
    std::printf("%s", table.c_str());
    EXPECT_TRUE(faults.empty()) << Joined(faults);
}

TEST(LayoutCheck, HudPanelsHoldAtEveryShape) {
    std::string table;
    const std::vector<std::string> faults = CheckAll("Boss_1_Phase_1", HudPanels(), table);
    std::printf("%s", table.c_str());
    EXPECT_TRUE(faults.empty()) << Joined(faults);
}

// The menu's bottom row as it once was (four buttons in one row, anchored to the bottom corners):
// clean in landscape; upright, ABOUT lies over the end of SETTINGS and most of CREDITS.
TEST(LayoutCheck, CatchesTheOldSingleRowMenuInPortrait) {
    testsupport::QuietGameState state;
    World w;
    w.MakeCurrent();
    w.SetBuildList({"MenuRow"}, kData);
    std::ifstream in(std::string(RINGFIRE_TEST_DIR) + "/data/layout/menu_row_single.json");
    std::string err;
    ASSERT_TRUE(w.LoadSceneFromJson(nlohmann::json::parse(in), "MenuRow", 0, "menu_row_single.json", err)) << err;
    const GameObject* row = w.FindPath("Canvas/Row");
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(CheckPanel(w, row, {1280, 720}).empty()) << Joined(CheckPanel(w, row, {1280, 720}));
    const std::vector<std::string> f = CheckPanel(w, row, {720, 1280});
    const std::string all = Joined(f);
    EXPECT_NE(all.find("Row/opencredit overlaps Row/aboutme"), std::string::npos) << all;
    EXPECT_NE(all.find("Row/opensetting overlaps Row/aboutme"), std::string::npos) << all;
}

} // namespace
} // namespace rf::sdl

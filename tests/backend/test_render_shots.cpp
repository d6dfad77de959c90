// Pattern bullets on screen: a pool's bullets are one instanced draw in the pool's look, culled to
// the view, and nothing of a hidden pool is drawn.
#include "backend_fixture.hpp"

#include "platform/shots.hpp"

namespace rf::backendtest {
namespace {

// A camera at the origin looking along +z over a black night, and a pool of red bullets in a grid
// 20 units ahead.
struct ShotStage {
    World w;
    ShotPool* pool = nullptr;
    ShotStage() {
        w.MakeCurrent();
        GameObject* cam = w.CreateObject("Cam");
        Camera* c = w.AddComponent<Camera>(cam);
        c->clearColor = c->fogColor = {0, 0, 0, 1};
        c->fogStart = 1000;
        c->fogEnd = 2000;
        pool = w.AddComponent<ShotPool>(w.CreateObject("Pool"));
        pool->color = {1, 0.1f, 0.1f, 1};
        pool->scale = 1;
        pool->capacity = 5000;
    }
    // Bullets standing still on a grid of cols x rows, 1.5 apart, centred on the view.
    void Grid(int cols, int rows, float z = 20) {
        for (int i = 0; i < cols; ++i)
            for (int j = 0; j < rows; ++j)
                pool->Fire(Vec3((float(i) - float(cols - 1) / 2) * 1.5f, (float(j) - float(rows - 1) / 2) * 1.5f, z),
                           Vec3(0), 0);
    }
    Picture Shot(const std::string& name) {
        w.Frame(1.0 / 60);
        return Grab(w, name);
    }
};

TEST(RenderShots, APoolIsOneInstancedDrawInItsOwnLook) {
    ShotStage s;
    s.Shot("shots_none");
    const sdl::RenderStats empty = Window().stats();
    EXPECT_EQ(empty.shots, 0);

    s.Grid(11, 7);
    const Picture p = s.Shot("shots_grid");
    const sdl::RenderStats st = Window().stats();
    EXPECT_EQ(st.shots, 77);
    EXPECT_EQ(st.drawCalls, empty.drawCalls + 1);
    // the middle bullet sits on the centre of the picture, red and bright (it glows); between
    // bullets the night shows
    const Rgb centre = p.Mean(636, 356, 644, 364);
    EXPECT_GT(centre.r, 0.8f);
    EXPECT_LT(centre.g, 0.3f);
    EXPECT_LT(Brightness(p.Mean(600, 0, 680, 8)), 0.1f); // above the grid

    // a second pool in another colour: one more draw
    ShotPool* green = s.w.AddComponent<ShotPool>(s.w.CreateObject("Green"));
    green->color = {0.1f, 1, 0.1f, 1};
    green->Fire(Vec3(0, 6.75f, 20), Vec3(0), 0);
    const Picture two = s.Shot("shots_two_pools");
    EXPECT_EQ(Window().stats().drawCalls, empty.drawCalls + 2);
    EXPECT_GT(two.Mean(636, 356, 644, 364).r, 0.8f);

    // behind the camera: culled, not drawn
    s.pool->Clear();
    green->Clear();
    s.pool->Fire(Vec3(0, 0, -20), Vec3(0), 0);
    s.Shot("shots_behind");
    EXPECT_EQ(Window().stats().shots, 0);
    EXPECT_EQ(Window().stats().drawCalls, empty.drawCalls);
}

TEST(RenderShots, AHiddenPoolDrawsNothing) {
    ShotStage s;
    s.Grid(5, 5);
    s.pool->gameObject()->SetActive(false);
    const Picture p = s.Shot("shots_hidden");
    EXPECT_EQ(Window().stats().shots, 0);
    EXPECT_LT(Brightness(p.Mean(620, 340, 660, 380)), 0.05f);
    s.pool->gameObject()->SetActive(true);
    s.Shot("shots_shown");
    EXPECT_EQ(Window().stats().shots, 25);
}

} // namespace
} // namespace rf::backendtest

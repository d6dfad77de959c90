// The scrolling road, its tunnel, its buildings, the transition piece and the scenery movers.
#include "test_boss1_fixture.hpp"

#include "platform/mathx.hpp"
#include "stage/DummyCitySlowMove.hpp"
#include "stage/RoadParentScript.hpp"
#include "stage/RoadScript.hpp"
#include "stage/TunnelTransitionScript.hpp"

#include <functional>
#include <set>

namespace rf::boss1test {
namespace {

// Builds small roads and city blocks as JSON, steps the world and checks how pieces scroll, get
// recycled and change what they show. Piece() makes one road segment, RoadScene() lines several up
// under "Road", and the tests wait for "road_recycled" trace events to learn when a segment has
// moved to the end of the chain. Speed and the building switch live in StaticVal, shared by all
// scripts, so tests that need buildings on set the switch before loading.
class StageRoad : public Boss1World {};

// Makes one piece with its surface, buildings and tunnel. The references are full paths starting
// with "Road/", so the piece works only as a child of an object of that name.
Json Piece(const std::string& name, float z, int buildings = 3) {
    const std::string p = "Road/" + name;
    Json bld = Json::array();
    for (int i = 0; i < buildings; ++i) bld.push_back(At(Obj("B" + std::to_string(i)), 20, 0, 10.f * float(i)));
    Json surface = Obj("Surface", {{{"type", "MeshRenderer"}, {"mesh", "plane"}}});
    // Centred at z 25 and 50 long, the surface covers 0 to 50 from the piece's origin, so pieces
    // placed 50 apart meet exactly.
    surface["position"] = {0, -5.2, 25};
    surface["scale"] = {26, 1, 50};
    return At(Obj(name,
                  {{{"type", "RoadScript"},
                    {"roadParent", Ref("Road")},
                    {"BuildingParent", Ref(p + "/Bld")},
                    {"RoadPermanentType", Ref(p + "/Surface")},
                    {"hideRoadWhenTunnelSpawn", true},
                    {"TunnelSpawn", Ref(p + "/Tunnel")}}},
                  {surface, Inactive(Obj("Bld", {}, bld)),
                   Inactive(Obj("Tunnel", {}, {Inactive(Obj("Entrance")), Inactive(Obj("Body"))}))}),
              0, 0, z);
}

// Lines up pieces 50 apart from firstZ. That value sets how soon the first recycling comes: from
// 80 it takes 4 s, from -90 about 0.2 s. The transition piece starts inactive, waiting at z 135.
Json RoadScene(float firstZ, int pieces = 3) {
    Json kids = Json::array();
    for (int i = 0; i < pieces; ++i) kids.push_back(Piece("P" + std::to_string(i), firstZ + 50.f * float(i)));
    return Json::array({
        Obj("Road", {{{"type", "RoadParentScript"}, {"TunnelForTransition", Ref("Transition")}}}, kids),
        At(Inactive(Obj("Transition", {{{"type", "TunnelTransitionScript"}}})), 0, 0.2f, 135),
    });
}

std::vector<Json> Recycled() { return Boss1World::Events("road_recycled"); }

TEST_F(StageRoad, FirstPieceAtEightyIsRecycledAfterFourSecondsAndTheChainHolds) {
    Load(RoadScene(80));
    Frames(1);
    GameObject* road = O("Road");
    EXPECT_FLOAT_EQ(StaticVal::RoadSpeed, StaticVal::InitialRoadSpeed);
    // The time limit ends the loop if no piece is ever recycled, and the size check after it then
    // reports the failure.
    while (Recycled().empty() && Now() < 5) {
        Frames(1);
        // Checked after each frame, including the one in which the first child becomes the last,
        // so not even a one-frame gap gets through.
        for (int i = 1; i < road->childCount(); ++i)
            ASSERT_FLOAT_EQ(road->child(i)->localPosition().z, road->child(i - 1)->localPosition().z + 50)
                << "pieces lie end to end at " << Now();
    }
    ASSERT_EQ(Recycled().size(), 1u);
    // The piece goes from z 80 to -100, which is 180 units at 45 a second, or 4 s. It can be
    // noticed up to one frame late.
    EXPECT_NEAR(Recycled()[0]["t"].get<double>(), (80 + 100) / 45.0, kFrame + 1e-6);
    EXPECT_EQ(Recycled()[0]["piece"], "P0");
    EXPECT_EQ(road->child(2)->name(), "P0") << "the recycled piece goes last";
    EXPECT_FLOAT_EQ(road->child(2)->localPosition().z, road->child(1)->localPosition().z + 50);
}

// The chain keeps each piece's reach while the piece only moves; any change to what a piece draws
// must be measured again in the same frame, whichever way it was made.
TEST_F(StageRoad, TheChainFollowsEveryChangeToAPiecesParts) {
    struct Case {
        const char* what;
        // Receives the middle piece and alters it through ordinary object calls, without telling
        // the road.
        std::function<void(GameObject* piece)> change;
    };
    const std::vector<Case> cases = {
        {"the surface longer", [](GameObject* p) { p->FindPath("Surface")->SetLocalScale(Vec3(26, 1, 70)); }},
        {"the surface moved on", [](GameObject* p) { p->FindPath("Surface")->SetLocalPosition(Vec3(0, -5.2f, 31)); }},
        {"the surface turned", [](GameObject* p) { p->FindPath("Surface")->SetLocalEulerAngles(Vec3(0, 30, 0)); }},
        {"the surface off", [](GameObject* p) { p->FindPath("Surface")->SetActive(false); }},
        {"its renderer off", [](GameObject* p) { p->FindPath("Surface")->Get<MeshRenderer>()->SetEnabled(false); }},
        {"a longer part added",
         [](GameObject* p) {
             // At z 60 the new part lies beyond the surface's end at 50, so the piece reaches
             // further than before.
             GameObject* c = p->world().CreateObject("Ramp", p);
             c->SetLocalPosition(Vec3(0, 0, 60));
             p->world().AddComponent(c, *Registry::Get().Find("MeshRenderer"));
         }},
        {"the piece turned", [](GameObject* p) { p->SetLocalEulerAngles(Vec3(0, 10, 0)); }},
        {"the surface pushed on",
         [](GameObject* p) {
             GameObject* s = p->FindPath("Surface");
             s->position(); // placed: the move takes the engine's shortest way
             s->Translate(Vec3(0, 0, 6));
         }},
        {"the surface placed in world space",
         [](GameObject* p) { p->FindPath("Surface")->SetPosition(p->position() + Vec3(0, -5.2f, 33)); }},
        {"the surface taken away", [](GameObject* p) { p->FindPath("Surface")->SetParent(nullptr); }},
        {"the piece off", [](GameObject* p) { p->SetActive(false); }},
        {"a renderer given to a child that had none",
         [](GameObject* p) {
             // The tunnel starts inactive and without a renderer. It is switched on and moved past
             // the surface first, so that adding the renderer is the last change made.
             GameObject* t = p->FindPath("Tunnel");
             t->SetActive(true);
             t->SetLocalPosition(Vec3(0, 0, 60));
             p->world().AddComponent(t, *Registry::Get().Find("MeshRenderer"));
         }},
        {"a renderer given to the piece",
         [](GameObject* p) { p->world().AddComponent(p, *Registry::Get().Find("MeshRenderer")); }},
    };
    for (const Case& c : cases) {
        // A fresh scene for each case keeps the changes from adding up. From z 80 no piece is
        // recycled within these few frames, so the child indices stay put.
        Load(RoadScene(80));
        // These frames let the road settle on a reach for the piece before the change makes it out
        // of date.
        Frames(3);
        GameObject* road = O("Road");
        GameObject* piece = road->child(1);
        c.change(piece);
        Frames(1);
        // The piece behind must start exactly where FarEnd puts the changed piece's end, so the
        // comparison has no tolerance.
        EXPECT_EQ(road->child(2)->localPosition().z, RoadParentScript::FarEnd(piece)) << c.what;
        // Two more frames catch a reach that is right in the frame of the change and wrong once
        // the pieces only move again.
        Frames(2);
        EXPECT_EQ(road->child(2)->localPosition().z, RoadParentScript::FarEnd(piece)) << c.what << ", later";
    }
}

TEST_F(StageRoad, BothTunnelFlagsGiveEntranceThenBody) {
    StaticVal::spawnBuilding = true;
    Load(RoadScene(-90, 4));
    Frames(1);
    auto* road = C<RoadParentScript>("Road");
    EXPECT_TRUE(O("Road/P0/Bld")->activeSelf()) << "buildings show once the opening is over";
    // With both flags up, the first recycled piece takes the entrance and StartTunnel drops.
    // SpawnTunnel stays up, so the next piece gets the body.
    road->StartTunnel = road->SpawnTunnel = true;
    while (Recycled().size() < 2 && Now() < 5) Frames(1);
    ASSERT_EQ(Recycled().size(), 2u);
    EXPECT_EQ(Recycled()[0]["tunnel"], "entrance");
    EXPECT_EQ(Recycled()[1]["tunnel"], "body");
    EXPECT_FALSE(road->StartTunnel);
    EXPECT_TRUE(road->SpawnTunnel) << "never cleared";
    EXPECT_FLOAT_EQ(StaticVal::RoadSpeed, 75);
    EXPECT_TRUE(O("Transition")->activeSelf());
    EXPECT_TRUE(O("Road/P0/Tunnel/Entrance")->activeSelf());
    EXPECT_TRUE(O("Road/P0/Surface")->activeSelf()) << "the entrance piece keeps its road";
    EXPECT_FALSE(O("Road/P1/Tunnel/Entrance")->activeSelf());
    EXPECT_TRUE(O("Road/P1/Tunnel/Body")->activeSelf());
    // hideRoadWhenTunnelSpawn is on for each piece here, yet it hides the road under the body and
    // not under the entrance.
    EXPECT_FALSE(O("Road/P1/Surface")->activeSelf());
}

TEST_F(StageRoad, RecycledPieceWithoutTunnelShowsItsRoadAgain) {
    Load(RoadScene(-90));
    Frames(1);
    // Puts the piece by hand into the state of a tunnel body with its road hidden. No tunnel flag
    // is set, so recycling has to undo all of it.
    O("Road/P0/Tunnel")->SetActive(true);
    O("Road/P0/Tunnel/Body")->SetActive(true);
    O("Road/P0/Surface")->SetActive(false);
    while (Recycled().empty() && Now() < 2) Frames(1);
    EXPECT_FALSE(O("Road/P0/Tunnel/Body")->activeSelf());
    EXPECT_TRUE(O("Road/P0/Surface")->activeSelf());
    EXPECT_FALSE(O("Road/P0/Bld")->activeSelf()) << "no buildings during the opening";
}

TEST_F(StageRoad, BuildingsGetOneOfNineTurnsAndAHeightInRange) {
    Load(RoadScene(0, 1));
    Frames(1);
    auto* piece = C<RoadScript>("Road/P0");
    std::set<int> turns;
    // Three buildings over 200 rounds make 600 draws, so a turn that can occur is all but certain
    // to show up.
    for (int k = 0; k < 200; ++k) {
        piece->RandomizeBuilding();
        for (GameObject* b : O("Road/P0/Bld")->children()) {
            const float y = b->localPosition().y;
            EXPECT_GE(y, -8.5f);
            EXPECT_LE(y, -5.8f);
            EXPECT_EQ(b->localPosition().x, 20.f) << "x and z stay";
            int match = -1;
            for (int i = 0; i < 9; ++i) {
                // Quaternions are compared because at a pitch of -90 the other two Euler angles
                // cannot be told apart. The raw components matter too: 0 and 360 degrees are the
                // same orientation with opposite signs, so a comparison that ignored the sign
                // would find eight turns instead of nine.
                const Quat q = EulerToQuat(Vec3(-90, 0, 45.f * float(i)));
                if (glm::length(glm::vec4(q.x - b->localRotation().x, q.y - b->localRotation().y,
                                          q.z - b->localRotation().z, q.w - b->localRotation().w)) < 1e-5f)
                    match = i;
            }
            ASSERT_GE(match, 0) << "not one of the nine turns";
            turns.insert(match);
        }
    }
    EXPECT_EQ(turns.size(), 9u) << "0 and 360 both occur";
}

TEST_F(StageRoad, TransitionRunsAtHalfRoadSpeedAndParksItselfPastTheCamera) {
    Load(RoadScene(0, 1));
    Frames(1);
    GameObject* t = O("Transition");
    t->SetActive(true);
    StaticVal::RoadSpeed = 75;
    const double t0 = Now();
    Frames(60);
    // Half of 75 is 37.5 units a second, so after one second the piece is near z 97.5.
    EXPECT_NEAR(t->position().z, 135 - 37.5 * (Now() - t0), 0.05);
    // Placed 0.2 short of -450. One frame at 37.5 a second moves it about 0.6, which takes it past
    // that point.
    t->SetPosition(Vec3(0, 0.2f, -449.8f));
    Frames(1);
    EXPECT_FALSE(t->activeSelf());
    // It goes back to its starting place while inactive, ready to be switched on again.
    EXPECT_EQ(t->position(), Vec3(0, 0.2f, 135));
}

// The intro city: only at the start of a run, and a city block that does not loop goes for good.
Json City(bool loop) {
    // LookA starts on and LookB off, so one look shows at a time. MinTime and MaxTime bound the
    // wait before a looping block returns.
    Json c = At(Obj("City",
                    {{{"type", "DummyCitySlowMove"},
                      {"loop", loop},
                      {"MinTime", 1},
                      {"MaxTime", 3},
                      {"OBJList", {Ref("City/LookA"), Ref("City/LookB")}}}},
                    {Obj("LookA"), Inactive(Obj("LookB"))}),
                0, 0, 60);
    return Json::array({c});
}

TEST_F(StageRoad, IntroCityIsGoneFromTheFirstFrameInALaterScene) {
    StaticVal::spawnBuilding = true;
    Load(City(true));
    // No frame has run yet: loading alone must leave the city off, or it would flash up once.
    EXPECT_FALSE(O("City")->activeSelf());
    RunUntil(30);
    EXPECT_FALSE(O("City")->activeSelf());
    // Without a pending RandomizeObject call, nothing is waiting to bring the city back.
    EXPECT_FALSE(C<DummyCitySlowMove>("City")->IsScheduled("RandomizeObject"));
}

TEST_F(StageRoad, IntroCityDriftsInSpeedsUpAndLeavesForGood) {
    Load(City(false));
    Frames(1);
    auto* city = C<DummyCitySlowMove>("City");
    RunUntil(5);
    EXPECT_GT(city->speed, 4.5f);
    EXPECT_LT(city->speed, 5.5f) << "1 a second while far";
    while (O("City")->activeSelf() && Now() < 60) Frames(1);
    EXPECT_FALSE(O("City")->activeSelf());
    EXPECT_FALSE(city->firstTime);
    // Ten seconds is well beyond MaxTime, so a return would have happened by then.
    RunUntil(Now() + 10);
    EXPECT_FALSE(O("City")->activeSelf());
}

TEST_F(StageRoad, LoopingCityBlockComesBackWithAnotherLook) {
    Load(City(true));
    Frames(1);
    // Puts the block far behind the camera to skip the long drift there.
    O("City")->SetLocalPosition(Vec3(0, 0, -250));
    Frames(2);
    ASSERT_FALSE(O("City")->activeSelf());
    const double gone = Now();
    while (!O("City")->activeSelf() && Now() < gone + 5) Frames(1);
    ASSERT_TRUE(O("City")->activeSelf());
    EXPECT_GE(Now() - gone, 1 - 2 * kFrame);
    // The limit is 2 s although MaxTime is 3, as with a whole-number draw that leaves out its
    // upper end. Two frames of slack allow for when the disappearance is noticed.
    EXPECT_LE(Now() - gone, 2 + 2 * kFrame);
    EXPECT_NEAR(O("City")->localPosition().z, 200, 1.0);
    // Either look may come up, but exactly one must be active.
    EXPECT_EQ(int(O("City/LookA")->activeSelf()) + int(O("City/LookB")->activeSelf()), 1);
}

TEST_F(StageRoad, PillarStartsAtARandomTurnAndRollsTwentyDegreesASecond) {
    std::set<int> starts;
    for (uint64_t seed = 1; seed <= 5; ++seed) {
        // Seeded before loading, because the starting turn is already in place when the load ends.
        GlobalRandom().Seed(seed);
        Load(Json::array({Obj("Pillar", {{{"type", "PillarSpinScript"}}})}));
        const float z0 = O("Pillar")->eulerAngles().z;
        starts.insert(int(z0));
        Frames(60);
        // DeltaAngle takes the short way round, so a roll from 350 to 10 degrees still counts as
        // 20. Sixty frames are one second.
        EXPECT_NEAR(DeltaAngle(z0, O("Pillar")->eulerAngles().z), 20, 0.01);
        w.ClearScene();
    }
    EXPECT_GT(starts.size(), 1u);
}

} // namespace
} // namespace rf::boss1test

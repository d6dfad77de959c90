// The physics step's own lists: which behaviours get their fixed-step hook when hooks switch
// others on and off mid-step, which colliders hand their volumes over after switches and
// destroys, and world placement through unrotated, unscaled parents (the projectiles' case).
#include "core_fixture.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace rf::coretest {
namespace {

constexpr double kListStep = 0.02; // one physics step a frame

// Journals "<object>.fixed" and runs an optional action from its fixed-step hook.
class Stepper : public Behaviour {
public:
    std::function<void()> onFixed;
    void OnFixedStep() override {
        Note(gameObject()->name() + ".fixed");
        if (onFixed) onFixed();
    }
};
RF_CLASS_NAMED(Stepper, "CoreStepper") {}

class StepToucher : public Behaviour {
public:
    void OnContactEnter(GameObject* o) override { Note(gameObject()->name() + ".enter:" + o->name()); }
};
RF_CLASS_NAMED(StepToucher, "CoreStepToucher") {}

class CoreStepLists : public CoreWorld {
public: // the cases below reach in through the fixture
    // Steppers A, B, C, D created in that order, all started.
    void MakeSteppers() {
        for (const char* n : {"A", "B", "C", "D"}) {
            GameObject* o = w.CreateObject(n);
            steppers.push_back(Add<Stepper>(o));
        }
        Frames(1, kListStep);
        Journal().clear();
    }
    Stepper* S(int i) { return steppers[size_t(i)]; }
    std::vector<std::string> StepOnce() {
        Journal().clear();
        Frames(1, kListStep);
        return Lines([](const std::string& s) { return s.ends_with(".fixed"); });
    }
    std::vector<Stepper*> steppers;
};

// What a hook switching others on and off does within the step it runs in, and on the next.
TEST_F(CoreStepLists, HooksSwitchingOthersMidStepKeepCreationOrder) {
    using V = std::vector<std::string>;
    struct Case {
        const char* name;
        std::function<void(CoreStepLists&)> setup; // before the step that is looked at
        V step, next;
    };
    const Case cases[] = {
        {"an earlier one switches a later one off",
         [](CoreStepLists& t) { t.S(1)->onFixed = [&t] { t.S(2)->SetEnabled(false); }; },
         {"A.fixed", "B.fixed", "D.fixed"},
         {"A.fixed", "B.fixed", "D.fixed"}},
        {"an earlier one switches a later one back on: it runs in its place",
         [](CoreStepLists& t) {
             t.S(2)->SetEnabled(false);
             t.S(0)->onFixed = [&t] { t.S(2)->SetEnabled(true); };
         },
         {"A.fixed", "B.fixed", "C.fixed", "D.fixed"},
         {"A.fixed", "B.fixed", "C.fixed", "D.fixed"}},
        {"a later one switches an earlier one back on: from the next step",
         [](CoreStepLists& t) {
             t.S(0)->SetEnabled(false);
             t.S(3)->onFixed = [&t] { t.S(0)->SetEnabled(true); };
         },
         {"B.fixed", "C.fixed", "D.fixed"},
         {"A.fixed", "B.fixed", "C.fixed", "D.fixed"}},
        {"off and on again within one step runs once",
         [](CoreStepLists& t) {
             t.S(0)->onFixed = [&t] {
                 t.S(2)->SetEnabled(false);
                 t.S(2)->SetEnabled(true);
                 t.S(2)->gameObject()->SetActive(false);
                 t.S(2)->gameObject()->SetActive(true);
             };
         },
         {"A.fixed", "B.fixed", "C.fixed", "D.fixed"},
         {"A.fixed", "B.fixed", "C.fixed", "D.fixed"}},
        {"a hook hiding its own object and a later one",
         [](CoreStepLists& t) {
             t.S(1)->onFixed = [&t] {
                 t.S(1)->gameObject()->SetActive(false);
                 t.S(3)->gameObject()->SetActive(false);
             };
         },
         {"A.fixed", "B.fixed", "C.fixed"},
         {"A.fixed", "C.fixed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.ClearScene();
        steppers.clear();
        MakeSteppers();
        c.setup(*this);
        EXPECT_EQ(StepOnce(), c.step);
        for (Stepper* s : steppers) s->onFixed = nullptr;
        EXPECT_EQ(StepOnce(), c.next);
    }
}

TEST_F(CoreStepLists, ACopyMadeByAHookStepsFromItsFirstFrameAfterStart) {
    MakeSteppers();
    GameObject* made = nullptr;
    S(1)->onFixed = [&] {
        if (made) return;
        made = w.CreateObject("E");
        Add<Stepper>(made);
    };
    EXPECT_EQ(StepOnce(), (std::vector<std::string>{"A.fixed", "B.fixed", "C.fixed", "D.fixed"}));
    EXPECT_EQ(StepOnce(), (std::vector<std::string>{"A.fixed", "B.fixed", "C.fixed", "D.fixed", "E.fixed"}));
    w.Destroy(S(0)->gameObject());
    Frames(1, kListStep);
    EXPECT_EQ(StepOnce(), (std::vector<std::string>{"B.fixed", "C.fixed", "D.fixed", "E.fixed"}));
}

// Volumes keep reaching the contact step after others are switched off or destroyed: a ball that
// moves into the box after its neighbours went must still enter it.
TEST_F(CoreStepLists, CollidersLeftLiveStillMoveTheirVolumes) {
    struct Case {
        const char* name;
        int gone;      // which of balls 0..2 goes before ball 2 moves in
        bool destroy;  // destroyed rather than switched off
        bool comeBack; // switched on again (only when not destroyed)
    };
    const Case cases[] = {
        {"first one switched off", 0, false, false},    {"middle one switched off", 1, false, false},
        {"first one destroyed", 0, true, false},        {"mover itself off and on", 2, false, true},
        {"first one off and on again", 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.ClearScene();
        Journal().clear();
        GameObject* box = w.CreateObject("Box");
        box->SetPosition(Vec3(0, 0, 0));
        Add<BoxCollider>(box)->size = Vec3(2);
        Add<StepToucher>(box);
        std::vector<GameObject*> balls;
        for (int i = 0; i < 3; ++i) {
            GameObject* b = w.CreateObject("Ball" + std::to_string(i));
            b->SetPosition(Vec3(10.f + float(i) * 3, 0, 0));
            Add<SphereCollider>(b)->radius = 0.5f;
            balls.push_back(b);
        }
        Frames(2, kListStep);
        GameObject* gone = balls[size_t(c.gone)];
        if (c.destroy) w.Destroy(gone);
        else gone->Get<SphereCollider>()->SetEnabled(false);
        Frames(1, kListStep);
        if (c.comeBack) gone->Get<SphereCollider>()->SetEnabled(true);
        balls[2]->SetPosition(Vec3(0.5f, 0, 0));
        Frames(1, kListStep);
        EXPECT_EQ(CountOf("Box.enter:Ball2"), 1);
        EXPECT_EQ(Lines([](const std::string& s) { return s.find(".enter:") != std::string::npos; }).size(), 1u);
    }
}

// Children of a parent without turn or scale take the fast path; once the parent turns or
// scales they must follow it like any other child, and back again.
TEST_F(CoreStepLists, ChildrenFollowAParentThatStartsOrStopsTurningAndScaling) {
    GameObject* pool = w.CreateObject("Pool");
    pool->SetPosition(Vec3(1, 2, 3));
    GameObject* shot = w.CreateObject("Shot", pool);
    shot->SetLocalPosition(Vec3(0, 0, 5));
    auto near = [](Vec3 a, Vec3 b) { return glm::length(a - b) < 1e-4f; };
    EXPECT_EQ(shot->position(), Vec3(1, 2, 8));
    shot->Translate(Vec3(0, 0, 1));
    EXPECT_EQ(shot->position(), Vec3(1, 2, 9));

    pool->SetLocalEulerAngles(Vec3(0, 90, 0)); // local +z now points along world +x
    EXPECT_TRUE(near(shot->position(), Vec3(7, 2, 3)));
    shot->Translate(Vec3(0, 0, 1));
    EXPECT_TRUE(near(shot->position(), Vec3(8, 2, 3)));

    pool->SetLocalEulerAngles(Vec3(0));
    pool->SetLocalScale(Vec3(2));
    EXPECT_TRUE(near(shot->position(), Vec3(1, 2, 17)));
    shot->Translate(Vec3(0, 0, 1)); // own-axes moves are not scaled by the parent
    EXPECT_TRUE(near(shot->position(), Vec3(1, 2, 18)));
    EXPECT_TRUE(near(shot->lossyScale(), Vec3(2)));

    pool->SetLocalScale(Vec3(1));
    EXPECT_TRUE(near(shot->position(), Vec3(1, 2, 10.5f)));

    // A turned child of a plain parent: own-axes moves follow its own turn.
    shot->SetLocalEulerAngles(Vec3(0, -90, 0));
    shot->Translate(Vec3(0, 0, 1));
    EXPECT_TRUE(near(shot->position(), Vec3(0, 2, 10.5f)));
    GameObject* tip = w.CreateObject("Tip", shot);
    tip->SetLocalPosition(Vec3(0, 0, 1));
    EXPECT_TRUE(near(tip->position(), Vec3(-1, 2, 10.5f)));
}

// The placement a moved object keeps between reads (its own turn and scale judged once, its world
// turn and scale copied from them under a plain parent) must follow every change of turn, scale
// and parent. After each change a physics step hands the ball's volume over (the first read since
// the change, so a move's update is the collider's), and the placement and the volume are checked
// against the placement worked out from the local values of the chain.
TEST_F(CoreStepLists, AMovedObjectsPlacementFollowsEveryTurnScaleAndParent) {
    GameObject* pool = w.CreateObject("Pool");
    pool->SetPosition(Vec3(1, 2, 3));
    GameObject* turned = w.CreateObject("Turned");
    turned->SetPosition(Vec3(-4, 0, 0));
    turned->SetLocalEulerAngles(Vec3(0, 90, 0));
    GameObject* shot = w.CreateObject("Shot", pool);
    auto* ball = Add<SphereCollider>(shot);
    ball->radius = 0.5f;
    ColliderId id = 0;
    while (w.ColliderOf(id) != ball) ++id;

    const auto move = [&] { shot->Translate(Vec3(0, 0, 1)); };
    struct Step {
        const char* name;
        std::function<void()> act;
    };
    const Step steps[] = {
        {"move", move},
        {"move again", move},
        {"turn", [&] { shot->SetLocalEulerAngles(Vec3(0, 45, 0)); }},
        {"move turned", move},
        {"turn back", [&] { shot->SetLocalRotation(Quat(1, 0, 0, 0)); }},
        {"move unturned", move},
        {"scale", [&] { shot->SetLocalScale(Vec3(2)); }},
        {"move scaled", move},
        {"scale back", [&] { shot->SetLocalScale(Vec3(1)); }},
        {"parent turns", [&] { pool->SetLocalEulerAngles(Vec3(0, 90, 0)); }},
        {"move under the turned parent", move},
        {"parent scales instead",
         [&] {
             pool->SetLocalEulerAngles(Vec3(0));
             pool->SetLocalScale(Vec3(3));
         }},
        {"move under the scaled parent", move},
        {"parent plain again", [&] { pool->SetLocalScale(Vec3(1)); }},
        {"move twice unread",
         [&] {
             move();
             move();
         }},
        {"to a turned parent", [&] { shot->SetParent(turned); }},
        {"move there", move},
        {"to the root", [&] { shot->SetParent(nullptr); }},
        {"move at the root", move},
        {"back to the pool", [&] { shot->SetParent(pool); }},
        {"move in the pool", move},
        {"placed", [&] { shot->SetLocalPosition(Vec3(0, 1, 0)); }},
        {"move placed", move},
        // a move marks the children it has, however it came by them
        {"a child is made", [&] { w.CreateObject("Tip", shot)->SetLocalPosition(Vec3(0.5f, 0, 0)); }},
        {"move with a child", move},
        {"the child leaves", [&] { shot->child(0)->SetParent(pool); }},
        {"move without it", move},
        {"the child comes back", [&] { pool->child(pool->childCount() - 1)->SetParent(shot); }},
        {"move with it back", move},
        {"the child is destroyed", [&] { w.Destroy(shot->child(0)); }},
        {"move after it", move},
    };
    // placement, turn and scale as worked out from the local values of o's chain
    const auto expectPlacedByItsChain = [](const GameObject* o) {
        Mat4 m(1);
        Quat rot(1, 0, 0, 0);
        Vec3 scale(1);
        std::vector<const GameObject*> chain;
        for (const GameObject* p = o; p; p = p->parent()) chain.insert(chain.begin(), p);
        for (const GameObject* p : chain) {
            m = m * glm::translate(Mat4(1), p->localPosition()) * glm::mat4_cast(p->localRotation()) *
                glm::scale(Mat4(1), p->localScale());
            rot = rot * p->localRotation();
            scale *= p->localScale();
        }
        const Vec3 at(m[3]);
        EXPECT_LT(glm::length(o->position() - at), 1e-4f) << o->name();
        EXPECT_GT(std::fabs(glm::dot(o->rotation(), rot)), 1 - 1e-5f) << o->name();
        EXPECT_LT(glm::length(o->lossyScale() - scale), 1e-5f) << o->name();
        return std::pair(at, scale);
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.name);
        st.act();
        Frames(1, kListStep);
        const auto [at, scale] = expectPlacedByItsChain(shot);
        for (const GameObject* c : shot->children()) expectPlacedByItsChain(c);
        Vec3 lo, hi;
        ASSERT_TRUE(w.contacts().BoundsOf(id, lo, hi));
        EXPECT_LT(glm::length((lo + hi) * 0.5f - at), 1e-4f);
        EXPECT_NEAR((hi.x - lo.x) * 0.5f, 0.5f * scale.x, 1e-5f);
    }
}

} // namespace
} // namespace rf::coretest

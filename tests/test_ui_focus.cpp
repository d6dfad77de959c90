// The interface focus without a window: which panel is on top, where the focus starts and goes
// when controls come and go, what back does, slider steps and held directions (no placer here, so
// directions go through the controls in tree order), and the choice by screen rectangles alone.
#include "core_fixture.hpp"
#include "platform/input.hpp"
#include "platform/ui_focus.hpp"

namespace rf::coretest {
namespace {

// Stands in for game code behind a binding: it only counts calls, so a test can tell how many
// clicks or callbacks got through.
class CoreFocusProbe : public Behaviour {
public:
    int hits = 0;
    void Hit() { ++hits; }
};
// ToProbe refers to the class and the operation by these strings, so a rename has to be made in
// both places.
RF_CLASS_NAMED(CoreFocusProbe, "CoreFocusProbe") { c.Op("Hit", &CoreFocusProbe::Hit); }

// Builds a world with one canvas and one probe, and feeds scripted buttons through the global
// input as the world's frames run.
class Focus : public CoreWorld {
protected:
    Focus() {
        // The input state outlives a single test, so it is cleared here and again in the
        // destructor; a button left held would otherwise reach the next test.
        GlobalInput().ResetAll();
        // Input gets unscaled time, so a change of time scale does not stretch the timing of held
        // directions.
        w.onInput = [this] { GlobalInput().Update(w.time().unscaledDeltaTime); };
        canvas = w.CreateObject("Canvas");
        Add<Canvas>(canvas);
        // The probe sits outside the canvas and every panel, which also makes it a handy target
        // that must not take the focus.
        probe = Add<CoreFocusProbe>(w.CreateObject("Probe"));
    }
    ~Focus() override { GlobalInput().ResetAll(); }

    UIBinding ToProbe() {
        UIBinding b;
        b.target = probe->gameObject();
        b.component = "CoreFocusProbe";
        b.op = "Hit";
        return b;
    }
    // Without a parent the panel goes under the shared canvas, where creation order is sibling
    // order and so decides which is drawn last.
    FocusPanel* Panel(const char* name, GameObject* parent = nullptr) {
        GameObject* o = w.CreateObject(name, parent ? parent : canvas);
        return Add<FocusPanel>(o);
    }
    // A button is tied to the probe only when asked, so presses of the others leave the count
    // alone.
    Button* ButtonIn(FocusPanel* p, const char* name, bool hits = false) {
        Button* b = Add<Button>(w.CreateObject(name, p->gameObject()));
        if (hits) b->onClick.push_back(ToProbe());
        return b;
    }
    // Holds the button for one frame and releases it for one, so that two calls in a row with the
    // same button count as two presses.
    void Press(const char* button) {
        GlobalInput().SetButton(InputSource::Script, button, true);
        Frames(1);
        GlobalInput().SetButton(InputSource::Script, button, false);
        Frames(1);
    }
    std::string Focused() const { return w.focus().focused() ? w.focus().focused()->name() : "(none)"; }

    GameObject* canvas = nullptr;
    CoreFocusProbe* probe = nullptr;
};

TEST_F(Focus, ThePanelOnTopIsTheOneDrawnLastThatTakesInput) {
    FocusPanel* a = Panel("A");
    ButtonIn(a, "A1");
    FocusPanel* b = Panel("B");
    ButtonIn(b, "B1");
    Frames(1);
    EXPECT_EQ(w.focus().panel(), b) << "the later sibling";
    EXPECT_EQ(Focused(), "B1");

    b->gameObject()->SetActive(false);
    Frames(1);
    EXPECT_EQ(w.focus().panel(), a) << "hidden: the one beneath";
    // B is shown again before its group is switched off, so only the group can explain why A comes
    // out on top.
    b->gameObject()->SetActive(true);
    Add<CanvasGroup>(b->gameObject())->interactable = false;
    Frames(1);
    EXPECT_EQ(w.focus().panel(), a) << "a group that takes no input is not on top";

    // a canvas sorted higher draws over a later one
    GameObject* overlay = w.CreateObject("Overlay");
    // Later is created after Top and has a canvas of its own with the default order, so Top can
    // win only through its sort order.
    Add<Canvas>(overlay)->sortOrder = 5;
    FocusPanel* top = Panel("Top", overlay);
    ButtonIn(top, "T1");
    FocusPanel* later = Panel("Later", w.CreateObject("Late"));
    Add<Canvas>(later->gameObject()->parent());
    ButtonIn(later, "L1");
    Frames(1);
    EXPECT_EQ(w.focus().panel(), top);

    // a panel inside a panel is its own: on top of its parent, its controls not the parent's
    top->gameObject()->SetActive(false);
    later->gameObject()->SetActive(false);
    b->gameObject()->SetActive(false);
    FocusPanel* inner = Panel("Inner", a->gameObject());
    ButtonIn(inner, "I1");
    Frames(1);
    EXPECT_EQ(w.focus().panel(), inner);
    const auto outer = UiFocus::Controls(*a);
    ASSERT_EQ(outer.size(), 1u);
    EXPECT_EQ(outer[0]->name(), "A1");

    // a destroyed panel is forgotten without its disable hook
    w.Destroy(inner->gameObject());
    Frames(2);
    EXPECT_EQ(w.focus().panel(), a);
}

TEST_F(Focus, StartsOnTheDefaultAndMovesOffControlsThatStopTakingInput) {
    FocusPanel* p = Panel("P");
    Button* first = ButtonIn(p, "First");
    Button* second = ButtonIn(p, "Second");
    Button* third = ButtonIn(p, "Third");
    // Second is not the first in the tree, so finding the focus there shows that the default was
    // used and not the fallback.
    p->firstSelected = second->gameObject();
    Frames(1);
    EXPECT_EQ(Focused(), "Second");

    struct Case {
        const char* what;
        std::function<void()> change, undo;
        const char* then;
    };
    const Case cases[] = {
        {"greyed", [&] { second->interactable = false; }, [&] { second->interactable = true; }, "First"},
        {"hidden", [&] { second->gameObject()->SetActive(false); }, [&] { second->gameObject()->SetActive(true); },
         "First"},
        {"switched off", [&] { second->SetEnabled(false); }, [&] { second->SetEnabled(true); }, "First"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoing a case does not have to bring the focus back, so each case puts it on Second
        // itself and asserts that before making the change.
        w.focus().Focus(w, second->gameObject());
        Frames(1);
        ASSERT_EQ(Focused(), "Second");
        c.change();
        Frames(1);
        EXPECT_EQ(Focused(), c.then) << "the default cannot take it: the first control";
        c.undo();
    }
    // the pointer moves the focus only to a control of the panel on top
    w.focus().Focus(w, third->gameObject());
    EXPECT_EQ(Focused(), "Third");
    // The probe's object is no control of P, so the request is ignored and Third keeps the focus.
    w.focus().Focus(w, probe->gameObject());
    EXPECT_EQ(Focused(), "Third");
    (void)first;
}

TEST_F(Focus, DirectionsGoInTreeOrderWithoutAScreenAndSubmitPresses) {
    FocusPanel* p = Panel("P");
    ButtonIn(p, "A", true);
    ButtonIn(p, "B", true);
    ButtonIn(p, "C", true);
    Frames(1);
    struct Step {
        const char* button;
        const char* focused;
    };
    // From A the steps give B, C, then C again because nothing follows it; back through B to A,
    // where a further left stays put. There is no wrapping at either end.
    for (Step s : {Step{kNavDown, "B"}, Step{kNavRight, "C"}, Step{kNavDown, "C"}, Step{kNavUp, "B"},
                   Step{kNavLeft, "A"}, Step{kNavLeft, "A"}}) {
        Press(s.button);
        EXPECT_EQ(Focused(), s.focused) << s.button;
    }
    EXPECT_EQ(probe->hits, 0) << "moving presses nothing";
    // The walk above ended on A, whose click is bound to the probe, so one submit gives one hit.
    Press(kNavSubmit);
    EXPECT_EQ(probe->hits, 1);

    // held, a direction moves once, then again every repeat period after the delay
    GlobalInput().SetButton(InputSource::Script, kNavDown, true);
    Frames(1);
    EXPECT_EQ(Focused(), "B");
    // Stops 0.05 s short of the delay; the next run of 0.1 s then passes it by about 0.05 s,
    // enough for the first repeat, from B to C.
    RunUntilReal(w.time().realTime + UiFocus::kRepeatDelay - 0.05);
    EXPECT_EQ(Focused(), "B");
    RunUntilReal(w.time().realTime + 0.1);
    EXPECT_EQ(Focused(), "C");
    GlobalInput().SetButton(InputSource::Script, kNavDown, false);
    Frames(1);
}

TEST_F(Focus, BackClicksTheBackButtonThenRunsTheCallsAndSaysItWasTaken) {
    FocusPanel* p = Panel("P");
    Button* close = ButtonIn(p, "Close", true);
    ButtonIn(p, "Other");
    Frames(1);

    struct Case {
        const char* what;
        bool backButton, calls, greyed;
        int hits;
        bool taken;
    };
    // The back button's click and the panel's calls go to the same probe, so "both" counts 2. A
    // greyed button with no calls leaves the press untaken.
    const Case cases[] = {
        {"no back at all", false, false, false, 0, false},
        {"the back button", true, false, false, 1, true},
        {"a greyed back button", true, false, true, 0, false},
        {"calls only", false, true, false, 1, true},
        {"both", true, true, false, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The panel is shared by all cases, so each one sets the button, the calls and the greying
        // afresh and zeroes the count.
        p->back = c.backButton ? close->gameObject() : nullptr;
        p->onBack.clear();
        if (c.calls) p->onBack.push_back(ToProbe());
        close->interactable = !c.greyed;
        probe->hits = 0;
        // Press is not used because it also runs the release frame, and by then backTaken is false
        // again.
        GlobalInput().SetButton(InputSource::Script, kNavCancel, true);
        Frames(1);
        EXPECT_EQ(w.focus().backTaken(), c.taken);
        GlobalInput().SetButton(InputSource::Script, kNavCancel, false);
        Frames(1);
        EXPECT_FALSE(w.focus().backTaken()) << "for that frame only";
        EXPECT_EQ(probe->hits, c.hits);
    }
}

TEST_F(Focus, AFocusedSliderStepsLeftAndRightWithinItsRange) {
    FocusPanel* p = Panel("P");
    // The step is a fraction of the range, not an amount: 0.25 of the range 0 to 2 moves the value
    // by 0.5.
    p->sliderStep = 0.25f;
    Slider* s = Add<Slider>(w.CreateObject("Volume", p->gameObject()));
    s->minValue = 0;
    s->maxValue = 2;
    // Set silently and before the callback is bound, so the count below covers the steps alone.
    s->SetValueWithoutNotify(1);
    s->onValueChanged.push_back(ToProbe());
    ButtonIn(p, "Done");
    Frames(1);
    ASSERT_EQ(Focused(), "Volume");
    // From 1 the presses give 1.5, then 2; the third is held at the maximum and stays 2.
    for (float want : {1.5f, 2.f, 2.f}) {
        Press(kNavRight);
        EXPECT_FLOAT_EQ(s->value(), want);
    }
    EXPECT_EQ(probe->hits, 2) << "a step that changes nothing calls nothing";
    Press(kNavLeft);
    EXPECT_FLOAT_EQ(s->value(), 1.5f);
    Press(kNavDown);
    EXPECT_EQ(Focused(), "Done") << "up and down still move";
}

// Three in a row and one higher up between the first two (y down):  [A]  [U]  ...  [B]  [C]
//                                                                     (U sits above, between A and B)
TEST(FocusGeometry, InLineControlsComeFirstThenTheNearest) {
    // Takes the left, top, right and bottom edges, with y growing downwards, and marks the item as
    // laid out, since unplaced ones are passed over.
    auto item = [](float x0, float y0, float x1, float y1) {
        FocusItem i;
        i.min = {x0, y0};
        i.max = {x1, y1};
        i.placed = true;
        return i;
    };
    // The cases below name items by their position in this list, so inserting or reordering
    // entries shifts every expected result.
    std::vector<FocusItem> items = {
        item(0, 500, 100, 560),   // 0 A
        item(300, 500, 400, 560), // 1 B
        item(500, 500, 600, 560), // 2 C
        item(120, 380, 280, 490), // 3 U: higher, nearer A than B is
        item(480, 100, 620, 160), // 4 T: far above C
    };
    struct Case {
        int from;
        NavDir dir;
        int to;
    };
    // Right from A picks B although U is closer, because B shares A's height (500 to 560) and U
    // ends at 490. Up from C picks T, 340 away, as T spans C's width. Down from U finds A and B
    // both 20 to the side, and the lower index is expected. Right from C has nothing left and
    // gives -1.
    for (Case c : {Case{0, NavDir::Right, 1}, Case{1, NavDir::Right, 2}, Case{2, NavDir::Right, -1},
                   Case{2, NavDir::Left, 1}, Case{0, NavDir::Up, 3}, Case{3, NavDir::Down, 0}, Case{2, NavDir::Up, 4},
                   Case{4, NavDir::Down, 2}, Case{3, NavDir::Right, 1}}) {
        EXPECT_EQ(NearestInDirection(items, c.from, c.dir), c.to) << c.from << " dir " << int(c.dir);
    }
    // With B not laid out, right from A passes over it to C, and B as the starting point gives -1
    // even though C lies to its right.
    items[1].placed = false;
    EXPECT_EQ(NearestInDirection(items, 0, NavDir::Right), 2) << "one not laid out is skipped";
    EXPECT_EQ(NearestInDirection(items, 1, NavDir::Right), -1) << "nor moved from";
}

} // namespace
} // namespace rf::coretest

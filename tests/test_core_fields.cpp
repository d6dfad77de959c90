// Scene data setting the fields of every kind: each kind's good values, and its faults named.
#include "core_fixture.hpp"

#include "platform/mathx.hpp"

namespace rf::coretest {
namespace {

// Sets one field at a time from scene data and checks either the value that arrives or the fault
// text that comes back. The registration ties each data key to a member; Load writes that key into
// a generated three-object scene and hands it to the world's loader. Two tables drive this: good
// values are read back from the holder's members, bad ones are matched against the loader's error
// string. Rows share one world, so each ends by clearing the scene.
class FieldKinds : public Behaviour {
public:
    bool b = false;
    int i = 0;
    float f = 0;
    std::string s;
    Vec2 v2{0};
    Vec3 v3{0};
    Vec4 v4{0};
    Color col;
    Quat q{1, 0, 0, 0};
    TemplateRef tpl;
    ObjRef obj;
    Ref<FieldKinds> peer;
    // Starts non-empty, as does ints, so the rows that load null and an empty list prove that data
    // overwrites the default instead of leaving it.
    SpriteRef sprite{"kept"};
    std::vector<int> ints{9};
    std::vector<ObjRef> objs;
};
RF_CLASS_NAMED(FieldKinds, "CoreFieldKinds") {
    c.Field("b", &FieldKinds::b)
        .Field("i", &FieldKinds::i)
        .Field("f", &FieldKinds::f)
        .Field("s", &FieldKinds::s)
        .Field("v2", &FieldKinds::v2)
        .Field("v3", &FieldKinds::v3)
        .Field("v4", &FieldKinds::v4)
        .Field("col", &FieldKinds::col)
        .Field("q", &FieldKinds::q)
        .Field("tpl", &FieldKinds::tpl)
        .Field("obj", &FieldKinds::obj)
        .Field("peer", &FieldKinds::peer)
        .Field("sprite", &FieldKinds::sprite)
        .Field("ints", &FieldKinds::ints)
        .Field("objs", &FieldKinds::objs);
}

class CoreFields : public CoreWorld {
protected:
    // "Holder" gets the field; "Other" (with a FieldKinds too) and "Plain" are there to be referred to.
    bool Load(const char* field, const Json& value, std::string& error) {
        Json holder = {{"type", "CoreFieldKinds"}};
        holder[field] = value;
        // In these braces a list of pairs that each start with a string becomes a JSON object, and
        // other lists become arrays; an extra or missing pair of braces changes the scene's shape.
        const Json scene = {{"scene", "CoreFields"},
                            {"objects",
                             {{{"name", "Holder"}, {"components", {holder}}},
                              {{"name", "Other"}, {"components", {{{"type", "CoreFieldKinds"}}}}},
                              {{"name", "Plain"}}}}};
        return w.LoadSceneFromJson(scene, "CoreFields", -1, "fields.json", error);
    }
    // Dereferences without a check: the scene must be loaded and the named object must carry a
    // FieldKinds, which "Plain" does not.
    FieldKinds& Of(const char* name) { return *w.FindPath(name)->Get<FieldKinds>(); }
};

TEST_F(CoreFields, EveryKindTakesItsValuesFromData) {
    // The check also gets the world, because reference rows compare against objects that exist
    // only once that row's scene is loaded.
    const struct {
        const char* field;
        Json value;
        std::function<void(const FieldKinds& holder, World& w)> check;
    } cases[] = {
        {"b", true, [](const FieldKinds& h, World& w) { EXPECT_TRUE(h.b); }},
        {"i", -7, [](const FieldKinds& h, World& w) { EXPECT_EQ(h.i, -7); }},
        {"f", 3, [](const FieldKinds& h, World& w) { EXPECT_EQ(h.f, 3.f); }}, // an int is a number too
        {"s", "hi", [](const FieldKinds& h, World& w) { EXPECT_EQ(h.s, "hi"); }},
        {"v2", {1, 2}, [](const FieldKinds& h, World& w) { EXPECT_EQ(h.v2, Vec2(1, 2)); }},
        {"v3", {1, 2.5, 3}, [](const FieldKinds& h, World& w) { EXPECT_EQ(h.v3, Vec3(1, 2.5f, 3)); }},
        {"v4", {1, 2, 3, 4}, [](const FieldKinds& h, World& w) { EXPECT_EQ(h.v4, Vec4(1, 2, 3, 4)); }},
        {"col", "#ff000080",
         [](const FieldKinds& h, World& w) {
             // Alpha is the last hex pair: 80 is 128, so 128/255, about 0.502. The extra
             // parentheses keep the macro from splitting the braces at their commas.
             EXPECT_EQ(h.col, (Color{1, 0, 0, 128 / 255.f}));
         }},
        {"col",
         {0.5, 0.25, 0},
         [](const FieldKinds& h, World& w) {
             // Three numbers leave alpha at 1.
             EXPECT_EQ(h.col, (Color{0.5f, 0.25f, 0, 1}));
         }},
        {"q",
         {0, 90, 0},
         [](const FieldKinds& h, World& w) {
             const Vec3 fwd = h.q * Vec3(0, 0, 1);
             // Compares a turned vector, not the four components, since q and -q are the same
             // rotation.
             EXPECT_NEAR(glm::length(fwd - EulerToQuat({0, 90, 0}) * Vec3(0, 0, 1)), 0, 1e-6);
         }},
        {"tpl",
         {{"name", "Inline"}},
         [](const FieldKinds& h, World& w) { EXPECT_EQ(h.tpl.desc->value("name", ""), "Inline"); }},
        {"obj", {{"ref", "Plain"}}, [](const FieldKinds& h, World& w) { EXPECT_EQ(h.obj.get(), w.FindPath("Plain")); }},
        {"peer",
         {{"ref", "Other"}},
         [](const FieldKinds& h, World& w) { EXPECT_EQ(h.peer.get(), w.FindPath("Other")->Get<FieldKinds>()); }},
        {"sprite", "ring", [](const FieldKinds& h, World& w) { EXPECT_EQ(h.sprite.name, "ring"); }},
        {"sprite", nullptr, [](const FieldKinds& h, World& w) { EXPECT_TRUE(h.sprite.empty()); }},
        {"ints", Json::array(), [](const FieldKinds& h, World& w) { EXPECT_TRUE(h.ints.empty()); }},
        {"ints",
         {4, 5, 6},
         [](const FieldKinds& h, World& w) {
             // The default 9 must be gone: a list from data replaces, it does not append.
             EXPECT_EQ(h.ints, (std::vector<int>{4, 5, 6}));
         }},
        {"objs",
         {{{"ref", "Plain"}}, nullptr, {{"ref", "Other"}}},
         [](const FieldKinds& h, World& w) {
             const auto& o = h.objs;
             // Guards the indexing below; a failure here leaves only this lambda, and the loop
             // goes on to the next row.
             ASSERT_EQ(o.size(), 3u);
             EXPECT_EQ(o[0].get(), w.FindPath("Plain"));
             // A null item keeps its place as an unset reference, so "Other" stays at index 2.
             EXPECT_EQ(o[1].get(), nullptr);
             EXPECT_EQ(o[2].get(), w.FindPath("Other"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.value.dump());
        std::string error;
        // Stops the test on a failed load, since Of would then have no holder to rely on.
        ASSERT_TRUE(Load(c.field, c.value, error)) << error;
        c.check(Of("Holder"), w);
        // The next row creates objects with the same names, and lookups by path must find the new
        // ones.
        w.ClearScene();
    }
}

TEST_F(CoreFields, AValueOfTheWrongKindNamesTheFieldAndWhatCame) {
    // Null fails for a string here, though the table above accepts it for a sprite and for an item
    // of an object list.
    const struct {
        const char* field;
        Json value;
        const char* says;
    } cases[] = {
        {"b", 1, "CoreFieldKinds.b (bool): expected a bool, got an int"},
        {"i", 1.5, "CoreFieldKinds.i (int): expected an int, got a number with a fraction"},
        {"f", "1", "CoreFieldKinds.f (float): expected a number, got a string"},
        {"s", nullptr, "CoreFieldKinds.s (string): expected a string, got null"},
        {"v3", {1, 2}, "expected an array of 3 numbers, got a list"},
        {"v2", {1, "2"}, "expected numbers in the array"},
        {"col", "#ff00", "expected a colour like"},
        {"q", 90, "(rotation (Euler degrees)): expected an array of 3 numbers, got an int"},
        {"obj", "Plain", "expected a reference like"},
        {"peer", {{"ref", "Plain"}}, "object 'Plain' has no component of the referenced kind"},
        {"sprite", 3, "(sprite): expected the name of a sprite"},
        {"ints", 4, "(list of int): expected a list, got an int"},
        {"ints", {1, true}, "item 1: expected an int, got a bool"},
        {"objs", {{{"ref", "Nowhere"}}}, "Nowhere"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.value.dump());
        std::string error;
        // Nothing after this needs a loaded scene, so a row that wrongly loads is reported and the
        // remaining rows still run.
        EXPECT_FALSE(Load(c.field, c.value, error));
        EXPECT_NE(error.find("fields.json"), std::string::npos) << error;
        // Matches a substring, so a row may give only the part of the message that matters to it.
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        w.ClearScene();
    }
}

} // namespace
} // namespace rf::coretest

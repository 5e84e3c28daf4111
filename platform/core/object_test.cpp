/*
 * Runs small worlds frame by frame and checks the object tree, the component lifecycle, handles,
 * copying and arena memory. Many tests add Recorder components, which append to one shared list of
 * events, tick the world a known number of times and compare the list, so that an extra, missing
 * or misplaced callback fails. The number after @ is the frame count at the call: 0 before the
 * first Tick, 1 during it and until the next. The last tests use the arena directly, or through
 * worlds that end or are filled and emptied several times.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/world.h"

namespace Taleweave::Platform {
namespace {

using Events = std::vector<std::string>;

// Writes every lifecycle call as "<tag>:<Callback>@<frame>".
class Recorder : public Cloneable<Recorder> {
public:
    Recorder(std::shared_ptr<Events> events, std::string tag) : events_(std::move(events)), tag_(std::move(tag)) {}

    // Runs inside Update, after the event is noted, so a test can change the tree in the middle of
    // a pass.
    std::function<void(Recorder&)> onUpdate;

protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        Note("Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }

private:
    // The frame number comes from the component's world, so the component must be attached by the
    // time this runs.
    void Note(const char* what) {
        events_->push_back(tag_ + ":" + what + "@" + std::to_string(GetWorld().FrameCount()));
    }
    // Shared with the test, which can still read the events when the component and its world are
    // gone.
    std::shared_ptr<Events> events_;
    std::string tag_;
};

// A component with references, for Instantiate.
class Linker : public Cloneable<Linker> {
public:
    Handle<Object> target;
    Handle<Component> buddy;
    std::vector<Handle<Object>> list;

protected:
    // Called on the copy: a handle to something inside the copied tree is turned to its
    // counterpart, and one to something outside stays as it is.
    void RemapReferences(const ReferenceMap& map) override {
        map.Remap(target);
        map.Remap(buddy);
        map.Remap(list);
    }
};

class Plain : public Cloneable<Plain> {};

// Its Clone is the one Plain gets from Cloneable<Plain>, so Instantiate logs an error and the copy
// goes without this component. It also serves the queries that must find a derived type through
// its base.
class DerivedPlain : public Plain {};  // forgets its own Clone

class WorldTest : public ::testing::Test {
protected:
    // world_ is built from sink_, so sink_ has to stay declared before it: members are initialised
    // in the order of their declaration. The manual clock and the fixed seed keep the runs
    // repeatable.
    WorldTest()
        : world_(WorldOptions{sink_, std::make_shared<ManualClock>(), std::make_shared<SeededRandom>(1), {}, {}}) {}

    Recorder& AddRecorder(Object& o, const std::string& tag) { return o.AddComponent<Recorder>(events_, tag); }
    void Clear() { events_->clear(); }

    std::shared_ptr<CaptureSink> sink_ = std::make_shared<CaptureSink>();
    std::shared_ptr<Events> events_ = std::make_shared<Events>();
    World world_;
};

TEST_F(WorldTest, LifecycleRunsInOrderAcrossFrames) {
    Object& o = world_.CreateObject("o");
    AddRecorder(o, "a");
    EXPECT_EQ(*events_, (Events{"a:Awake@0", "a:OnEnable@0"}));

    world_.Tick(0.1f);
    world_.Tick(0.1f);
    o.SetActive(false);
    world_.Tick(0.1f);  // inactive: nothing
    o.SetActive(true);
    world_.Destroy(&o);
    EXPECT_EQ(events_->back(), "a:OnEnable@3");  // OnDisable/OnDestroy wait for the frame's end
    world_.Tick(0.1f);

    // There is no second Start after the object is active again, and no Update in frame 4: a
    // destroyed object is passed over, and the end of that frame runs its OnDisable and OnDestroy.
    EXPECT_EQ(*events_, (Events{"a:Awake@0", "a:OnEnable@0", "a:Start@1", "a:Update@1", "a:LateUpdate@1", "a:Update@2",
                                "a:LateUpdate@2", "a:OnDisable@2", "a:OnEnable@3", "a:OnDisable@4", "a:OnDestroy@4"}));
}

TEST_F(WorldTest, StartWaitsForTheFrameAfterFirstActivation) {
    Object& o = world_.CreateObject("o");
    o.SetActive(false);
    Recorder& r = AddRecorder(o, "a");
    r.SetEnabled(false);
    world_.Tick(0.1f);
    EXPECT_TRUE(events_->empty());  // never active: not even Awake

    o.SetActive(true);  // Awake, but disabled: no OnEnable, no Start
    world_.Tick(0.1f);
    EXPECT_EQ(*events_, (Events{"a:Awake@1"}));

    Clear();
    // Two ticks have passed, so OnEnable comes at once with frame 2, while Start waits for the
    // next Tick and runs there before the first Update.
    r.SetEnabled(true);
    world_.Tick(0.1f);
    world_.Tick(0.1f);
    EXPECT_EQ(*events_,
              (Events{"a:OnEnable@2", "a:Start@3", "a:Update@3", "a:LateUpdate@3", "a:Update@4", "a:LateUpdate@4"}));
}

TEST_F(WorldTest, ComponentAddedDuringUpdateStartsNextFrame) {
    Object& o = world_.CreateObject("o");
    Recorder& spawner = AddRecorder(o, "s");
    spawner.onUpdate = [this](Recorder& self) {
        Object& child = world_.CreateObject("child", &self.GetObject());
        AddRecorder(child, "c");
        // Cleared so that one child is made, in frame 1, and none in frame 2.
        self.onUpdate = nullptr;
    };
    world_.Tick(0.1f);
    world_.Tick(0.1f);
    // The child's Awake and OnEnable run inside the spawner's Update. It then sits out the rest of
    // frame 1, LateUpdate included, and in frame 2 its Start comes before the spawner's Update, as
    // the Start pass goes ahead of the whole Update pass.
    EXPECT_EQ(*events_,
              (Events{"s:Awake@0", "s:OnEnable@0", "s:Start@1", "s:Update@1", "c:Awake@1", "c:OnEnable@1",
                      "s:LateUpdate@1", "c:Start@2", "s:Update@2", "c:Update@2", "s:LateUpdate@2", "c:LateUpdate@2"}));
}

// Made and destroyed in one frame: freed at its end, so the next frame's Start pass must not
// reach it (a component, or a whole object, waiting for Start).
TEST_F(WorldTest, ComponentDestroyedBeforeItsStartNeverStarts) {
    Object& o = world_.CreateObject("o");
    Recorder& spawner = AddRecorder(o, "s");
    spawner.onUpdate = [this](Recorder& self) {
        Object& child = world_.CreateObject("child", &self.GetObject());
        AddRecorder(child, "gone");
        AddRecorder(child, "kept");
        Recorder& removed = AddRecorder(child, "removed");
        // Two ways to vanish before Start: a single component taken off an object that lives on,
        // and below a whole object with its component.
        world_.Destroy(&removed);
        Object& other = world_.CreateObject("other", &self.GetObject());
        AddRecorder(other, "other");
        world_.Destroy(&other);
        self.onUpdate = nullptr;
    };
    world_.Tick(0.1f);
    events_->clear();
    world_.Tick(0.1f);
    // The components tagged gone and kept are not destroyed and both start in frame 2; neither
    // removed nor other may appear.
    EXPECT_EQ(*events_, (Events{"gone:Start@2", "kept:Start@2", "s:Update@2", "gone:Update@2", "kept:Update@2",
                                "s:LateUpdate@2", "gone:LateUpdate@2", "kept:LateUpdate@2"}));
}

TEST_F(WorldTest, HandleReadsEmptyOnceDestroyed) {
    Object& o = world_.CreateObject("o");
    Object& child = world_.CreateObject("child", &o);
    Plain& p = child.AddComponent<Plain>();
    Handle<Object> ho(&o), hc(&child);
    Handle<Plain> hp(&p);
    // A handle to a derived type converts to one of its base, and both must read empty together.
    Handle<Component> hbase = hp;
    ASSERT_TRUE(ho && hc && hp && hbase);

    // Destroying the parent empties the handles to its child and to the child's component as well,
    // at once and without a Tick.
    world_.Destroy(&o);
    EXPECT_FALSE(ho);
    EXPECT_FALSE(hc);
    EXPECT_FALSE(hp);
    EXPECT_TRUE(hbase == nullptr);
    EXPECT_FALSE(IsAlive(&o));  // memory still there until the end of the frame
    EXPECT_TRUE(world_.Roots().empty());
    world_.Tick(0.1f);
    EXPECT_FALSE(ho);

    Object& other = world_.CreateObject("other");
    Plain& q = other.AddComponent<Plain>();
    Handle<Plain> hq(&q);
    world_.Destroy(&q);
    EXPECT_FALSE(hq);
    EXPECT_EQ(other.GetComponent<Plain>(), nullptr);
    world_.Tick(0.1f);
    // ComponentCount includes destroyed components until they are freed, so it is read after the
    // Tick, whereas GetComponent above skips the component straight away.
    EXPECT_EQ(other.ComponentCount(), 0u);

    // Targets made later, perhaps at the same addresses, are not seen through the old handles,
    // and a handle made to a destroyed target is empty from the start.
    Object& fresh = world_.CreateObject("new");
    Handle<Object> hn(&fresh);
    Handle<Plain> hr(&other.AddComponent<Plain>());
    ASSERT_TRUE(hn && hr);
    EXPECT_FALSE(ho || hc || hp || hbase || hq);
    world_.Destroy(&fresh);
    // An object created under a destroyed parent is itself destroyed, though a reference to it is
    // still returned.
    EXPECT_FALSE(Handle<Object>(&world_.CreateObject("late", &fresh)));
}

TEST_F(WorldTest, ComponentDestroyingItsOwnObjectInUpdate) {
    Object& o = world_.CreateObject("o");
    Object& child = world_.CreateObject("child", &o);
    Recorder& a = AddRecorder(o, "a");
    AddRecorder(o, "b");  // later on the same object: must not be updated after the destroy
    AddRecorder(child, "c");
    Handle<Object> ho(&o);
    a.onUpdate = [this](Recorder& self) {
        world_.Destroy(&self.GetObject());
        EXPECT_TRUE(self.GetObject().IsDestroyed());  // the memory is still ours during the frame
    };
    world_.Tick(0.1f);
    EXPECT_FALSE(ho);
    // Skips the six events of frame 0: Awake and OnEnable for each of the three components.
    Events frame1(events_->begin() + 6, events_->end());
    // The Start pass has finished for all three before the first Update destroys their object.
    // From there on b and c get no Update and nobody a LateUpdate, only the pair that ends each
    // component, the parent's components before the child's.
    EXPECT_EQ(frame1, (Events{"a:Start@1", "b:Start@1", "c:Start@1", "a:Update@1", "a:OnDisable@1", "a:OnDestroy@1",
                              "b:OnDisable@1", "b:OnDestroy@1", "c:OnDisable@1", "c:OnDestroy@1"}));
    world_.Tick(0.1f);
    // Six events from the creation and ten from frame 1; the second Tick adds none.
    EXPECT_EQ(events_->size(), 16u);
}

TEST_F(WorldTest, DeactivationPropagatesAndCallbacksMayReenter) {
    Object& root = world_.CreateObject("root");
    Object& mid = world_.CreateObject("mid", &root);
    Object& leaf = world_.CreateObject("leaf", &mid);
    Recorder& m = AddRecorder(mid, "m");
    AddRecorder(leaf, "l");
    world_.Tick(0.1f);
    Clear();

    leaf.SetActive(false);
    root.SetActive(false);
    EXPECT_FALSE(mid.ActiveInHierarchy());
    EXPECT_TRUE(mid.ActiveSelf());
    // The leaf was disabled by its own flag first, so switching off the root reaches m alone and l
    // gets no second OnDisable.
    EXPECT_EQ(*events_, (Events{"l:OnDisable@1", "m:OnDisable@1"}));

    // Re-entry: enabling the middle one re-parents the leaf under a new root.
    Object& other = world_.CreateObject("other");
    // The move happens in m's Update in frame 2, while the pass is under way. The leaf is active
    // under the old parent and the new one, so it gets no OnDisable or OnEnable, and it is still
    // updated exactly once in that frame.
    m.onUpdate = [&](Recorder&) { leaf.SetParent(&other); };
    Clear();
    root.SetActive(true);
    // The leaf's own flag was still off when the root came back, so its OnEnable follows from this
    // call and comes after m's.
    leaf.SetActive(true);
    world_.Tick(0.1f);
    EXPECT_EQ(leaf.Parent(), &other);
    EXPECT_EQ(world_.Roots(), (std::vector<Object*>{&root, &other}));
    EXPECT_EQ(*events_,
              (Events{"m:OnEnable@1", "l:OnEnable@1", "m:Update@2", "l:Update@2", "m:LateUpdate@2", "l:LateUpdate@2"}));
}

// Notes its LateUpdate only; it has no Update of its own.
class LateOnly : public Cloneable<LateOnly> {
public:
    explicit LateOnly(std::shared_ptr<Events> events) : events_(std::move(events)) {}

protected:
    void LateUpdate() override { events_->push_back("late@" + std::to_string(GetWorld().FrameCount())); }

private:
    std::shared_ptr<Events> events_;
};

TEST_F(WorldTest, PassesFollowTheTreeAsItChangesBetweenFrames) {
    Object& a = world_.CreateObject("a");
    Object& b = world_.CreateObject("b");
    Object& c = world_.CreateObject("c", &a);
    AddRecorder(a, "a");
    a.AddComponent<Plain>();  // no passes of its own: left out, the others unaffected
    AddRecorder(b, "b");
    AddRecorder(c, "c");
    b.AddComponent<LateOnly>(events_);
    world_.Tick(0.1f);
    world_.Tick(0.1f);
    // Reduces the events since the last call to the order of updates: "a:Update@1" becomes "a" and
    // "late@1" becomes "late". The recorders' own LateUpdate events are dropped, as ":LateUpdate@"
    // does not contain ":Update@". The list is emptied, so each check covers just the ticks before
    // it.
    const auto updates = [this] {
        Events out;
        for (const auto& e : *events_) {
            if (e.find(":Update@") != std::string::npos) out.push_back(e.substr(0, 1));
            if (e.rfind("late@", 0) == 0) out.push_back("late");
        }
        events_->clear();
        return out;
    };
    // Depth first: a, its child c, then b. The late entry closes each of the two frames because
    // LateUpdate runs after all the updates.
    EXPECT_EQ(updates(), (Events{"a", "c", "b", "late", "a", "c", "b", "late"}));

    c.SetParent(&b);  // c now follows b's own components
    world_.Tick(0.1f);
    EXPECT_EQ(updates(), (Events{"a", "b", "c", "late"}));
    b.SetAsFirstSibling();
    world_.Tick(0.1f);
    EXPECT_EQ(updates(), (Events{"b", "c", "a", "late"}));
    b.GetComponent<LateOnly>()->SetEnabled(false);
    c.SetActive(false);
    world_.Tick(0.1f);
    EXPECT_EQ(updates(), (Events{"b", "a"}));
    // Coming back must restore the places the tree gives them: c is updated between b and a again,
    // not at the end as the latest one enabled.
    b.GetComponent<LateOnly>()->SetEnabled(true);
    c.SetActive(true);
    world_.Tick(0.1f);
    EXPECT_EQ(updates(), (Events{"b", "c", "a", "late"}));
}

TEST_F(WorldTest, DestroyingManySiblingsKeepsTheOthersInOrder) {
    Object& parent = world_.CreateObject("parent");
    std::vector<Object*> kids;
    for (int i = 0; i < 8; ++i) kids.push_back(&world_.CreateObject(std::to_string(i), &parent));
    // Leaves 1, 4, 5 and 6, with gaps at the front, in the middle and at the end of the list.
    // Number 5 is then third, at index 2.
    for (int i : {0, 2, 3, 7}) world_.Destroy(kids[static_cast<size_t>(i)]);
    EXPECT_EQ(parent.Children(), (std::vector<Object*>{kids[1], kids[4], kids[5], kids[6]}));
    EXPECT_EQ(kids[5]->SiblingIndex(), 2);
    EXPECT_EQ(parent.FindChild("6"), kids[6]);
    EXPECT_EQ(parent.FindChild("3"), nullptr);

    // The new child is added right after a sibling is destroyed, with no read of the list in
    // between, and must still come last.
    world_.Destroy(kids[4]);
    Object& late = world_.CreateObject("late", &parent);
    EXPECT_EQ(parent.Children(), (std::vector<Object*>{kids[1], kids[5], kids[6], &late}));
    // Gives [late, 1, 5, 6], so the last one moves from index 2 to 3.
    late.SetAsFirstSibling();
    EXPECT_EQ(late.SiblingIndex(), 0);
    EXPECT_EQ(kids[6]->SiblingIndex(), 3);

    // Copied straight after a destroy: the copy must hold the three living children and no trace
    // of number 5.
    world_.Destroy(kids[5]);
    Object* copy = world_.Instantiate(parent);
    ASSERT_NE(copy, nullptr);
    std::vector<std::string> names;
    for (Object* o : copy->Children()) names.push_back(o->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"late", "1", "6"}));
    // One sibling goes under another, which shortens the very list the new parent sits in.
    EXPECT_TRUE(kids[1]->SetParent(kids[6]));
    EXPECT_EQ(parent.Children(), (std::vector<Object*>{&late, kids[6]}));
    world_.Tick(0.1f);
    EXPECT_EQ(kids[6]->Children(), (std::vector<Object*>{kids[1]}));
}

TEST_F(WorldTest, TreeQueries) {
    Object& a = world_.CreateObject("a");
    Object& b = world_.CreateObject("b", &a);
    Object& c = world_.CreateObject("c", &b);
    Object& b2 = world_.CreateObject("b", &a);
    Object& d = world_.CreateObject("d", &a);
    EXPECT_EQ(a.FindChild("b"), &b);  // first of equal names
    EXPECT_EQ(a.FindChild("b/c"), &c);
    EXPECT_EQ(world_.Find("a/b/c"), &c);
    EXPECT_EQ(a.FindChild("b/x"), nullptr);
    EXPECT_EQ(a.FindChild(""), nullptr);
    // The empty part between the slashes matches no child; it is not skipped.
    EXPECT_EQ(a.FindChild("b//c"), nullptr);
    EXPECT_EQ(c.Parent(), &b);
    EXPECT_EQ(a.Parent(), nullptr);

    d.SetAsFirstSibling();
    EXPECT_EQ(a.Children(), (std::vector<Object*>{&d, &b, &b2}));
    // Clamped to the last index, 2, which turns [d, b, b2] into [b, b2, d]. The next call moves b
    // from 0 to 1, and so [b2, b, d].
    d.SetSiblingIndex(99);
    EXPECT_EQ(d.SiblingIndex(), 2);
    b.SetSiblingIndex(1);
    EXPECT_EQ(a.Children(), (std::vector<Object*>{&b2, &b, &d}));

    EXPECT_FALSE(a.SetParent(&c));  // into its own subtree
    EXPECT_FALSE(a.SetParent(&a));
    EXPECT_TRUE(c.SetParent(&a, 0));
    EXPECT_EQ(a.Child(0), &c);
    // A null parent makes c a root, placed after the existing ones.
    EXPECT_TRUE(c.SetParent(nullptr));
    EXPECT_EQ(world_.Roots().back(), &c);

    // Components by type, including derived types and children.
    Plain& p = b.AddComponent<Plain>();
    DerivedPlain& dp = d.AddComponent<DerivedPlain>();
    Linker& l = d.AddComponent<Linker>();
    EXPECT_EQ(a.GetComponent<Plain>(), nullptr);
    EXPECT_EQ(a.GetComponentInChildren<Plain>(), &p);
    // The results follow the order of the children, now b2, b, d, and include the derived type.
    EXPECT_EQ(a.GetComponentsInChildren<Plain>(), (std::vector<Plain*>{&p, &dp}));
    EXPECT_EQ(d.GetComponents<Component>(), (std::vector<Component*>{&dp, &l}));
    // The search starts at the component's own object, so it finds a sibling component before
    // looking at any ancestor.
    EXPECT_EQ(l.GetComponentInParent<Plain>(), &dp);
    EXPECT_EQ(world_.FindComponent<Linker>(), &l);
    b.SetActive(false);
    // The inactive b is passed over with its component, which makes the one on d the first match.
    EXPECT_EQ(a.GetComponentInChildren<Plain>(), &dp);
    EXPECT_EQ(a.GetComponentInChildren<Plain>(true), &p);
    EXPECT_EQ(world_.FindComponents<Plain>(true), (std::vector<Plain*>{&p, &dp}));

    // What is worked out from the tree is kept while its version stays: a component added to
    // an inactive object, or a copy put into it, is a new tree too.
    uint64_t version = world_.TreeVersion();
    // b is inactive at this point, so no callback runs here, yet the version has to move on.
    b.AddComponent<Linker>();
    EXPECT_NE(world_.TreeVersion(), version);
    version = world_.TreeVersion();
    world_.Instantiate(c, &b);
    EXPECT_NE(world_.TreeVersion(), version);
    EXPECT_EQ(p.GetWorld().TreeVersion(), world_.TreeVersion());  // a component's world is its object's
}

TEST_F(WorldTest, InstantiateRemapsInsideAndKeepsOutside) {
    Object& outside = world_.CreateObject("outside");
    Object& tmpl = world_.CreateObject("template");
    Object& part = world_.CreateObject("part", &tmpl);
    Plain& partPlain = part.AddComponent<Plain>();
    Linker& link = tmpl.AddComponent<Linker>();
    link.target = &part;
    link.buddy = &partPlain;
    // One handle of each kind: to an object outside the template, to the template itself and to a
    // child of it.
    link.list = {&outside, &tmpl, &part};
    tmpl.SetActive(false);  // a parked template

    Object& holder = world_.CreateObject("holder");
    Object* copy = world_.Instantiate(tmpl, &holder);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Parent(), &holder);
    // The copy takes over the template's own active flag, so it stays quiet until it is switched
    // on below.
    EXPECT_FALSE(copy->ActiveSelf());
    Object* copyPart = copy->FindChild("part");
    ASSERT_NE(copyPart, nullptr);
    EXPECT_NE(copyPart, &part);

    Linker* copyLink = copy->GetComponent<Linker>();
    ASSERT_NE(copyLink, nullptr);
    EXPECT_EQ(copyLink->target.Get(), copyPart);
    EXPECT_EQ(copyLink->buddy.Get(), copyPart->GetComponent<Plain>());
    // The outside object is kept, while the template and its part are replaced by the copy and the
    // copy's part.
    EXPECT_EQ(copyLink->list, (std::vector<Handle<Object>>{&outside, copy, copyPart}));
    // The template is untouched.
    EXPECT_EQ(link.target.Get(), &part);
    EXPECT_EQ(link.list[1].Get(), &tmpl);

    // A copy activates and runs its own lifecycle; destroying the template leaves it alone.
    copy->AddComponent<Recorder>(events_, "copy");
    copy->SetActive(true);
    // The Tick that follows frees the template. The copy's handles must stay alive through it,
    // which they would not if one still pointed into the template.
    world_.Destroy(&tmpl);
    world_.Tick(0.1f);
    EXPECT_EQ(*events_,
              (Events{"copy:Awake@0", "copy:OnEnable@0", "copy:Start@1", "copy:Update@1", "copy:LateUpdate@1"}));
    EXPECT_EQ(copyLink->list[0].Get(), &outside);
    EXPECT_EQ(copyLink->target.Get(), copyPart);
}

TEST_F(WorldTest, InstantiateCopiesLifecycleFromScratchAndReportsMissingClone) {
    Object& tmpl = world_.CreateObject("t");
    AddRecorder(tmpl, "r");
    tmpl.AddComponent<DerivedPlain>();
    world_.Tick(0.1f);
    Clear();

    Object* copy = world_.Instantiate(tmpl);
    ASSERT_NE(copy, nullptr);
    // The copied recorder keeps the tag and the event list of its original, so these two events
    // are the copy's; the original had its own in frame 0.
    EXPECT_EQ(*events_, (Events{"r:Awake@1", "r:OnEnable@1"}));  // not started, though its template was
    EXPECT_EQ(copy->GetComponent<Plain>(), nullptr);
    EXPECT_EQ(sink_->Count(LogLevel::Error, "has no Clone of its own"), 1u);
}

TEST_F(WorldTest, PauseGoesToEnabledActiveComponents) {
    Object& a = world_.CreateObject("a");
    Object& b = world_.CreateObject("b");
    AddRecorder(a, "a");
    Recorder& rb = AddRecorder(b, "b");
    rb.SetEnabled(false);
    Clear();
    world_.SetApplicationPaused(true);
    // Asking for the state the world is already in sends nothing, hence a single Pause. The
    // disabled b hears neither call.
    world_.SetApplicationPaused(true);
    world_.SetApplicationPaused(false);
    EXPECT_EQ(*events_, (Events{"a:Pause@0", "a:Resume@0"}));
}

TEST_F(WorldTest, ExceptionInACallbackIsLoggedAndTheFrameGoesOn) {
    Object& o = world_.CreateObject("thrower");
    Recorder& a = AddRecorder(o, "a");
    AddRecorder(o, "b");
    a.onUpdate = [](Recorder&) { throw std::runtime_error("boom"); };
    world_.Tick(0.1f);
    // Logged once, and b on the same object still goes through the rest of the frame.
    EXPECT_EQ(sink_->Count(LogLevel::Error, "boom"), 1u);
    EXPECT_EQ(events_->back(), "b:LateUpdate@1");
}

TEST_F(WorldTest, WorldDestructionRunsDestroyCallbacks) {
    auto events2 = std::make_shared<Events>();
    {
        // The clock and the random source are left empty, which the world accepts.
        World w(WorldOptions{sink_, {}, {}, {}, {}});
        Object& o = w.CreateObject("o");
        o.AddComponent<Recorder>(events2, "x");
        w.Tick(0.1f);
    }
    // The component can still ask its world for the frame count while the world is ending; the
    // list outlives both because the test holds it too.
    EXPECT_EQ(events2->back(), "x:OnDestroy@1");
}

TEST_F(WorldTest, FrameTimes) {
    world_.Tick(0.5f);  // the scaled step is held to the maximum (1/3 s), the unscaled one is not
    EXPECT_FLOAT_EQ(world_.DeltaTime(), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(world_.UnscaledDeltaTime(), 0.5f);
    world_.SetTimeScale(2.0f);
    world_.Tick(0.25f);
    EXPECT_EQ(world_.FrameCount(), 2);
    // The step is capped before it is scaled: 0.25 is below 1/3 and is then doubled to 0.5, which
    // may exceed the cap.
    EXPECT_FLOAT_EQ(world_.DeltaTime(), 0.5f);
    EXPECT_FLOAT_EQ(world_.Time(), 1.0f / 3.0f + 0.5f);
    EXPECT_FLOAT_EQ(world_.UnscaledTime(), 0.75f);
    world_.SetTimeScale(-1.0f);  // ignored
    world_.Tick(-1.0f);          // counts as 0
    // Not a number counts as 0 too: both odd ticks add a frame, giving 4, but no time.
    world_.Tick(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(world_.FrameCount(), 4);
    EXPECT_FLOAT_EQ(world_.TimeScale(), 2.0f);
    EXPECT_FLOAT_EQ(world_.UnscaledTime(), 0.75f);
    // Unlike a negative scale, zero is accepted: scaled time stands still while unscaled time goes
    // on.
    world_.SetTimeScale(0.0f);
    world_.Tick(0.1f);
    EXPECT_FLOAT_EQ(world_.DeltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(world_.UnscaledDeltaTime(), 0.1f);
}

class Copier : public Cloneable<Copier> {
public:
    // Hands out a clone that belongs to no object, which the test can keep after the world has
    // ended.
    std::unique_ptr<Component> Copy() const { return Clone(); }
};

// The world's arena: handles and components may outlive the world, blocks are reused by size,
// and large ones go to the heap.
TEST(ObjectArenaTest, HandlesAndComponentsMayOutliveTheirWorld) {
    Handle<Object> object;
    Handle<Component> linker;
    std::unique_ptr<Component> copy;
    {
        World world(std::make_shared<CaptureSink>());
        Object& o = world.CreateObject("kept");
        auto& l = o.AddComponent<Linker>();
        l.target = &o;
        object = &o;
        linker = &l;
        copy = o.AddComponent<Copier>().Copy();  // made outside the world's calls: on the heap
        ASSERT_TRUE(object);
    }
    // Reading a handle must work with its target and the whole world gone: the generations it is
    // checked against live in a table that is never freed.
    EXPECT_FALSE(object);
    EXPECT_FALSE(linker);
    ASSERT_NE(copy, nullptr);
    // A handle can point to a component that is attached to nothing; it follows the component's
    // own life, and a copy of the handle reads empty together with it.
    Handle<Component> toCopy(copy.get()), again = toCopy;
    EXPECT_TRUE(again);
    copy.reset();
    EXPECT_FALSE(toCopy);
    EXPECT_FALSE(again);
    // Letting go of handles whose targets are already freed must work as well, for two from the
    // world and two from the loose copy.
    toCopy.Reset();
    again.Reset();
    object.Reset();
    linker.Reset();
}

TEST(ObjectArenaTest, FreedBlocksServeTheNextOfTheirSize) {
    // Made with new and not deleted here: the destructor is private, and the arena ends itself
    // after Release.
    auto* arena = new Detail::ObjectArena;
    void* a = arena->Allocate(40);
    void* b = arena->Allocate(48);  // the same 48-byte step
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
    EXPECT_NE(a, b);
    arena->Deallocate(a, 40);
    // Sizes are rounded up to 16-byte steps, so 33 and 40 both become 48 and share one free list,
    // whose newest block is given out first.
    EXPECT_EQ(arena->Allocate(33), a);
    void* large = arena->Allocate(Detail::ObjectArena::kLargestBlock + 1);
    std::memset(large, 0, Detail::ObjectArena::kLargestBlock + 1);
    // Four allocations less one return. The large block counts too, although it comes from the
    // heap.
    EXPECT_EQ(arena->LiveBlocks(), 3u);
    arena->Release();  // still in use: kept
    arena->Deallocate(large, Detail::ObjectArena::kLargestBlock + 1);
    arena->Deallocate(b, 48);
    // Given back with 33, the size of its latest allocation. This takes the live count from 1 to
    // 0, and the pointer to the arena must not be used afterwards.
    arena->Deallocate(a, 33);  // the last: freed
}

TEST(ObjectArenaTest, ManyObjectsComeAndGo) {
    World world(std::make_shared<CaptureSink>());
    // The second and third rounds are served largely from blocks the round before gave back.
    for (int round = 0; round < 3; ++round) {
        std::vector<Handle<Object>> made;
        Object& top = world.CreateObject("top");
        for (int i = 0; i < 2000; ++i) {
            // Even numbers go under top and odd ones become roots, so each destroy loop empties a
            // long list of children and a long list of roots, 1000 entries each.
            Object& o = world.CreateObject(std::string(40, 'x') + std::to_string(i), i % 2 == 0 ? &top : nullptr);
            o.AddComponent<Linker>().target = &top;
            made.emplace_back(&o);
        }
        EXPECT_EQ(top.ChildCount(), 1000u);
        EXPECT_EQ(world.FindComponents<Linker>().size(), 2000u);
        // The children go first, one by one, and then their parent, whose list consists of
        // destroyed entries by that time.
        for (auto& h : made) world.Destroy(h);
        world.Destroy(&top);
        // A step of zero is still a full frame, so the destroyed objects are freed at its end.
        world.Tick(0.0f);
        EXPECT_TRUE(world.Roots().empty());
    }
}

}  // namespace
}  // namespace Taleweave::Platform

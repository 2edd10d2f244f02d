/*
 * Checks how scene objects are copied and destroyed, with attention to the references that
 * components and buttons hold. Copy duplicates a subtree; references that point inside it move to
 * the copy, and those that point outside keep their target. Destroy makes an object unreachable at
 * once through references, ids, names and tags, though its memory lasts until the end of the
 * frame. StepRecorder's static list shows which lifecycle steps and handlers ran.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/ui.h"
#include "support/headless_scene.h"
#include "support/step_recorder.h"

namespace snow::test {
namespace {

using Steps = std::vector<std::string>;

// A tree whose references point inside it (Child's target and peer, the button's binding, Tree's target) and
// outside it (Tree's peer).
constexpr const char* kTreeScene = R"({"objects": [
    {"name": "Outside", "components": [{"type": "StepRecorder", "label": "outside"}]},
    {"name": "Tree", "position": [10, 20], "components": [
        {"type": "StepRecorder", "label": "tree", "target": "./Child", "peer": "Outside"}
    ], "children": [
        {"name": "Child", "position": [5, 0], "components": [
            {"type": "StepRecorder", "label": "child", "target": "..", "peer": ".."},
            {"type": "Button", "onClick": [{"target": "..", "handler": "Ping"}]}
        ]}
    ]}
]})";

// Remaps references inside the tree and keeps those outside.
TEST(SceneCopy, RemapsInnerReferences) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(kTreeScene));
    SceneObject* tree = s.Find("Tree");
    SceneObject* outside = s.Find("Outside");
    // Drops the steps logged while loading, so the comparison at the end sees those of the copy
    // alone.
    StepRecorder::Steps().clear();

    SceneObject* copy = s.GetScene().Copy(*tree, {100, 200, 0}, {});
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, tree);
    SceneObject* copyChild = copy->FindChild("Child");
    ASSERT_NE(copyChild, nullptr);
    auto* copyRoot = copy->GetComponent<StepRecorder>();
    auto* copyLeaf = copyChild->GetComponent<StepRecorder>();

    EXPECT_EQ(copyRoot->label, "tree");
    EXPECT_EQ(copyRoot->target.Get(), copyChild);
    // Outside is not part of the copied tree, so the copy shares the original's peer.
    EXPECT_EQ(copyRoot->peer.Get(), outside->GetComponent<StepRecorder>());
    EXPECT_EQ(copyLeaf->target.Get(), copy);
    EXPECT_EQ(copyLeaf->peer.Get(), copyRoot);
    ASSERT_EQ(copyChild->GetComponent<Button>()->onClick.size(), 1u);
    EXPECT_EQ(copyChild->GetComponent<Button>()->onClick[0].target.Get(), copy);

    // The source is untouched.
    EXPECT_EQ(tree->GetComponent<StepRecorder>()->target.Get(), tree->FindChild("Child"));
    EXPECT_EQ(tree->FindChild("Child")->GetComponent<StepRecorder>()->peer.Get(), tree->GetComponent<StepRecorder>());

    EXPECT_EQ(copy->Position(), (Vec3{100, 200, 0}));
    // The child keeps its local offset of 5, 0 under the new root: 100 + 5 and 200 + 0.
    EXPECT_EQ(copyChild->Position(), (Vec3{105, 200, 0}));
    // An active copy has run its creation and enable steps by the time Copy returns.
    EXPECT_EQ(StepRecorder::Steps(), (Steps{"tree:create", "tree:enable", "child:create", "child:enable"}));
}

// A click on a copied button reaches the copy not the source.
TEST(SceneCopy, AClickReachesTheCopy) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(kTreeScene));
    SceneObject* copy = s.GetScene().Copy(*s.Find("Tree"), {0, 0, 0}, {});
    // Both roots start with the label "tree", so without a new one a click that reached the copy
    // could not be told from one that reached the source.
    copy->GetComponent<StepRecorder>()->label = "copy";
    copy->FindChild("Child")->GetComponent<Button>()->Click();
    EXPECT_EQ(StepRecorder::Occurrences("copy:Ping"), 1);
    EXPECT_EQ(StepRecorder::Occurrences("tree:Ping"), 0);
}

// A copy of an inactive object stays inactive and runs no steps.
TEST(SceneCopy, AnInactiveCopyRunsNoSteps) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(R"({"objects": [
        {"name": "Template", "active": false, "components": [{"type": "StepRecorder"}]}
    ]})"));
    SceneObject* copy = s.GetScene().Copy(*s.Find("Template"), {}, {});
    s.Step();
    EXPECT_FALSE(copy->ActiveSelf());
    EXPECT_EQ(StepRecorder::Steps(), Steps{});
    // The copy can be switched on later and then runs its steps from create onwards.
    copy->SetActive(true);
    s.Step();
    EXPECT_EQ(StepRecorder::Steps(), (Steps{"Template:create", "Template:enable", "Template:first"}));
}

TEST(SceneDestroy, ADestroyedObjectReadsAsNoneEverywhere) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(R"({"objects": [
        {"name": "Holder", "components": [{"type": "StepRecorder", "target": "Doomed", "peer": "Doomed/Inner"}]},
        {"name": "Doomed", "tag": "Marked", "components": [{"type": "StepRecorder", "label": "doomed"}], "children": [
            {"name": "Inner", "components": [{"type": "StepRecorder", "label": "inner"}]}
        ]}
    ]})"));
    auto* holder = s.Get<StepRecorder>("Holder");
    SceneObject* doomed = s.Find("Doomed");
    // This reference belongs to the test rather than to a component, and must still read as none
    // after the destruction.
    ObjectRef innerRef = s.Find("Doomed/Inner");
    auto* doomedRecorder = doomed->GetComponent<StepRecorder>();
    doomedRecorder->ScheduleCall("Ping", 0.1f);
    const ObjectId oldId = doomed->Id();
    const ObjectId innerId = innerRef.Id();
    s.Step();

    s.GetScene().Destroy(doomed);
    // Its memory lives until the end of the frame, so a pointer held in this call can still be asked.
    EXPECT_TRUE(doomed->IsDestroyed());
    EXPECT_EQ(holder->target.Get(), nullptr);
    EXPECT_FALSE(holder->target);
    EXPECT_EQ(holder->peer.Get(), nullptr);
    EXPECT_FALSE(innerRef);
    EXPECT_EQ(s.Find("Doomed"), nullptr);
    EXPECT_EQ(s.GetScene().FindWithTag("Marked"), nullptr);
    EXPECT_EQ(s.GetScene().Resolve(oldId), nullptr);
    // The call scheduled above is dropped by Destroy itself, not when its time comes.
    EXPECT_EQ(s.GetEngine().GetScheduler().PendingCount(), 0u);

    // New objects take the freed slots; old references still read as none.
    SceneObject* fresh = s.GetScene().CreateObject("Fresh");
    SceneObject* fresher = s.GetScene().CreateObject("Fresher");
    // Which slot is reused first does not matter, but both must be: otherwise the old ids could
    // resolve to nothing simply because their slots are empty, and the checks below would prove
    // little.
    ASSERT_TRUE((fresh->Id().index == oldId.index && fresher->Id().index == innerId.index) ||
                (fresh->Id().index == innerId.index && fresher->Id().index == oldId.index));
    EXPECT_EQ(s.GetScene().Resolve(oldId), nullptr);
    EXPECT_EQ(s.GetScene().Resolve(innerId), nullptr);
    EXPECT_EQ(holder->target.Get(), nullptr);
    EXPECT_EQ(holder->peer.Get(), nullptr);
    EXPECT_FALSE(innerRef);

    // Runs past the 0.1 s of the scheduled call, to show that it does not fire.
    s.RunSeconds(0.5);
    EXPECT_EQ(StepRecorder::Occurrences("doomed:Ping"), 0);
    // Inner was destroyed through its parent, yet it gets its own disable and destroy, once each.
    EXPECT_EQ(StepRecorder::StepsOf("inner"), (Steps{"create", "enable", "first", "disable", "destroy"}));
}

TEST(SceneDestroy, DestroyAfterWaitsOnScaledTime) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(R"({"objects": [{"name": "Doomed"}]})"));
    s.GetScene().DestroyAfter(s.Find("Doomed"), 0.5f);
    // 0.45 s of the 0.5 s delay passes here, one second at scale zero adds nothing, and 0.1 s more
    // brings the total to 0.55. A delay on unscaled time would end during the stop.
    s.RunSeconds(0.45);
    ASSERT_NE(s.Find("Doomed"), nullptr);
    Time::SetScale(0.0f);
    s.RunSeconds(1.0);
    ASSERT_NE(s.Find("Doomed"), nullptr);
    Time::SetScale(1.0f);
    s.RunSeconds(0.1);
    EXPECT_EQ(s.Find("Doomed"), nullptr);
}

} // namespace
} // namespace snow::test

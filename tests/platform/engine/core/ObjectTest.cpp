/*
 * Tests the object tree and the component lifecycle, along with rect transforms and lookups by
 * type. Recorder components append "name:callback" to a list that the tests compare with the
 * expected order. Awake, OnEnable and OnDisable can run inside the call that causes them, such as
 * AddComponent, SetActive or SetParent, while Start, Update and destruction wait for a Step. For
 * that reason some tests clear the list after their setup and check only what follows.
 */
#include "platform/engine/core/Object.h"

#include <gtest/gtest.h>

#include "platform/engine/core/Engine.h"

namespace engine {
namespace {

// Logs its callbacks to its own list if `log` is set and to the shared one otherwise. The shared
// pointer is needed because Awake and OnEnable can run inside AddComponent, before the caller has
// a component to configure. One of the two must be set by then, as Put does not check for null.
struct Recorder : Component {
  std::vector<std::string>* log = nullptr;
  std::string name;
  static inline std::vector<std::string>* sharedLog = nullptr;
  void Put(const char* what) { (log ? log : sharedLog)->push_back(name + ":" + what); }
  void Awake() override { Put("Awake"); }
  void OnEnable() override { Put("OnEnable"); }
  void Start() override { Put("Start"); }
  void Update() override { Put("Update"); }
  void OnDisable() override { Put("OnDisable"); }
  void OnDestroy() override { Put("OnDestroy"); }
};

class ObjectTest : public ::testing::Test {
 protected:
  ObjectTest() { Recorder::sharedLog = &log; }
  std::vector<std::string> log;  // before the engine: teardown still logs
  Engine engine;

  // The name is set after AddComponent returns. On an active object Awake and OnEnable have
  // already been logged without a name; on an inactive one they run later and carry it.
  Recorder* Add(Object* o, std::string name) {
    auto* r = o->AddComponent<Recorder>();
    r->name = std::move(name);
    return r;
  }
};

TEST_F(ObjectTest, LifecycleRunsInOrderAndStartWaitsForTheNextFrame) {
  Object* o = Object::Create("o");
  auto* r = o->AddComponent<Recorder>();
  r->name = "r";
  // Awake ran inside AddComponent before the name was set; check the rest.
  log.clear();
  // The first Step runs Start and then Update, the second Update alone. Toggling the object
  // afterwards adds OnDisable and OnEnable at once, without a frame.
  engine.Step(0.1);
  engine.Step(0.1);
  o->SetActive(false);
  o->SetActive(true);
  Object::Destroy(o);
  EXPECT_FALSE(log.empty());
  // Destroy has been called but has left no trace yet; OnDisable and OnDestroy arrive with the
  // next Step.
  EXPECT_EQ(log, (std::vector<std::string>{"r:Start", "r:Update", "r:Update", "r:OnDisable", "r:OnEnable"}));
  engine.Step(0.1);
  EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()),
            (std::vector<std::string>{"r:OnDisable", "r:OnDestroy"}));
}

TEST_F(ObjectTest, InactiveParentsHideTheirChildrenAndWakeThemLater) {
  Object* parent = Object::Create("parent");
  parent->SetActive(false);
  Object* child = Object::Create("child", parent);
  // The parent is already inactive, so Awake and OnEnable are held back until it is activated, by
  // which time the name is set.
  Add(child, "c");
  EXPECT_TRUE(log.empty()) << "no Awake on an object inactive in the hierarchy";
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
  parent->SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"c:Awake", "c:OnEnable"}));
  child->SetActive(false);
  parent->SetActive(false);
  parent->SetActive(true);
  // The child was switched off first, so hiding and showing the parent adds no entry after its own
  // OnDisable.
  EXPECT_EQ(log.back(), "c:OnDisable") << "a child hidden by itself stays hidden";
}

TEST_F(ObjectTest, ReparentingUnderAHiddenParentHidesAndBack) {
  Object* hidden = Object::Create("hidden");
  hidden->SetActive(false);
  Object* shown = Object::Create("shown");
  Object* child = Object::Create("child", shown);
  Object* grandchild = Object::Create("grandchild", child);
  Add(grandchild, "g");
  log.clear();
  // The recorder sits two levels below the new parent, so the change must travel down the moved
  // subtree to reach it.
  child->SetParent(hidden);
  EXPECT_FALSE(grandchild->activeInHierarchy());
  EXPECT_EQ(log, std::vector<std::string>{"g:OnDisable"});
  child->SetParent(shown);
  EXPECT_TRUE(grandchild->activeInHierarchy());
  EXPECT_EQ(log.back(), "g:OnEnable");
}

TEST_F(ObjectTest, OnlyComponentsWithAnUpdateKeepBeingCalled) {
  struct Counting : Component {
    // Has no default and Update dereferences it, so it must be set before the first Step.
    int* n;
    void Update() override { ++*n; }
  };
  struct Plain : Component {};
  int n = 0;
  Object* o = Object::Create("o");
  o->AddComponent<Counting>()->n = &n;
  for (int i = 0; i < 100; ++i) o->AddComponent<Plain>();
  engine.StepFor(1, 0.1);
  // 1 s in frames of 0.1 is 10 frames, one Update in each, with 100 components without an Update
  // on the same object.
  EXPECT_EQ(n, 10);
}

TEST_F(ObjectTest, DestroyIsDeferredToTheEndOfTheFrameAndRefsSeeIt) {
  Object* parent = Object::Create("parent");
  Object* child = Object::Create("child", parent);
  Ref<Object> ref(child);
  Object::Destroy(parent);
  EXPECT_TRUE(ref) << "still there until the frame ends";
  // Destroying the parent marks the child at once, while a Ref to it stays true until the frame
  // ends. After the Step the raw pointers dangle, so the checks below go through the Ref.
  EXPECT_TRUE(child->IsDestroyed());
  engine.Step(0.1);
  EXPECT_FALSE(ref);
  EXPECT_TRUE(ref.IsDestroyed());
  EXPECT_EQ(engine.ObjectCount(), 0u);
}

TEST_F(ObjectTest, SiblingOrderFindAndReparenting) {
  Object* root = Object::Create("root");
  Object* a = Object::Create("a", root);
  Object* b = Object::Create("b", root);
  Object* c = Object::Create("c", root);
  c->SetAsFirstSibling();
  EXPECT_EQ(root->children(), (std::vector<Object*>{c, a, b}));
  // The index is the place after the move: b goes from last in c, a, b to the middle, which pushes
  // a to the end.
  b->SetSiblingIndex(1);
  EXPECT_EQ(root->children(), (std::vector<Object*>{c, b, a}));
  Object* deep = Object::Create("deep", b);
  EXPECT_EQ(root->Find("b/deep"), deep);
  EXPECT_EQ(root->Find("b/missing"), nullptr);
  // `deep` lies below root through b, so this would place root beneath itself.
  root->SetParent(deep);  // a cycle is refused
  EXPECT_EQ(root->parent(), nullptr);
  deep->SetParent(a);
  EXPECT_EQ(root->Find("a/deep"), deep);
}

TEST_F(ObjectTest, WorldPositionSurvivesReparentingWhenAsked) {
  Object* left = Object::Create("left");
  left->rectTransform().anchoredPosition = {-300, 0};
  // The old parent turns its children by a quarter and the new one doubles their offsets. The same
  // local position therefore lands elsewhere under each, and keeping the world position means
  // working out a new local one.
  left->rectTransform().localEulerAngles.z = 90;
  Object* right = Object::Create("right");
  right->rectTransform().anchoredPosition = {400, 100};
  right->rectTransform().localScale = {2, 2, 1};
  Object* card = Object::Create("card", left);
  card->rectTransform().anchoredPosition = {50, 0};
  Vec3 before = card->rectTransform().position();
  card->SetParentKeepingWorld(right);
  Vec3 after = card->rectTransform().position();
  EXPECT_NEAR(before.x, after.x, 1e-3);
  EXPECT_NEAR(before.y, after.y, 1e-3);
}

TEST_F(ObjectTest, AnchorsStretchAgainstTheParent) {
  Object* panel = Object::Create("panel");
  panel->rectTransform().sizeDelta = {400, 200};
  Object* fill = Object::Create("fill", panel);
  fill->rectTransform().Stretch();
  EXPECT_EQ(fill->rectTransform().size(), (Vec2{400, 200}));
  Object* corner = Object::Create("corner", panel);
  // Both anchors at 1, 1 tie the object to a single point, the panel's top-right corner, so its
  // size comes from sizeDelta alone.
  corner->rectTransform().SetAnchors({1, 1}, {1, 1});
  corner->rectTransform().sizeDelta = {10, 10};
  Vec3 p = corner->rectTransform().position();
  // The panel's centre sits at the canvas centre; its top-right corner is +200,+100 away.
  EXPECT_NEAR(p.x, 960 + 200, 1e-3);
  EXPECT_NEAR(p.y, 540 + 100, 1e-3);
  EXPECT_TRUE(corner->rectTransform().Contains({1160, 640}));
  // A 10-unit box centred on x = 1160 ends at 1165, so 1170 falls outside.
  EXPECT_FALSE(corner->rectTransform().Contains({1170, 640}));
}

TEST_F(ObjectTest, FindObjectOfTypeSkipsInactiveUnlessAsked) {
  Object* hidden = Object::Create("hidden");
  Add(hidden, "h");
  hidden->SetActive(false);
  EXPECT_EQ(FindObjectOfType<Recorder>(), nullptr);
  EXPECT_NE(FindObjectOfType<Recorder>(true), nullptr);
  Add(Object::Create("shown"), "s");
  // The Recorder on the hidden object still exists, but the plain search counts the shown one
  // alone.
  EXPECT_EQ(FindObjectsOfType<Recorder>().size(), 1u);
}

}  // namespace
}  // namespace engine

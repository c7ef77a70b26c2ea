#include "platform/engine/ui/EventSystem.h"

#include <gtest/gtest.h>

#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Input.h"
#include "platform/engine/ui/Mask.h"
#include "platform/engine/ui/ScrollView.h"
#include "platform/engine/ui/VerticalLayoutGroup.h"
#include "tests/platform/engine/ui/UiTestScene.h"

namespace engine {
namespace {

using testing_ui::Box;

class EventSystemTest : public ::testing::Test {
 protected:
  Engine engine;
  EventSystem* events = EventSystem::instance();
  int bottomClicks = 0, topClicks = 0;

  Button* MakeButton(const char* name, Vec2 centre, Vec2 size, int& counter, Object* parent = nullptr) {
    Object* o = Box(name, centre, size, parent);
    auto* b = o->AddComponent<Button>();
    b->AddListener([&counter] { ++counter; });
    return b;
  }
};

TEST_F(EventSystemTest, ClickReachesTheTopmostButtonOnly) {
  Button* bottom = MakeButton("bottom", {500, 500}, {300, 300}, bottomClicks);
  Button* top = MakeButton("top", {550, 500}, {200, 200}, topClicks);
  EXPECT_EQ(events->Click({550, 500}), top->gameObject());
  EXPECT_EQ(topClicks, 1);
  EXPECT_EQ(bottomClicks, 0);
  // Where only the bottom one lies, it gets the click.
  events->Click({380, 500});
  EXPECT_EQ(bottomClicks, 1);
  // Sibling order decides which is on top.
  bottom->gameObject()->SetAsLastSibling();
  events->Click({550, 500});
  EXPECT_EQ(bottomClicks, 2);
  EXPECT_EQ(topClicks, 1);
  // A higher canvas layer is on top whatever the order.
  top->gameObject()->AddComponent<Canvas>()->sortingOrder = 3;
  events->ClickObject(top->gameObject());
  EXPECT_EQ(topClicks, 2);
  // Nothing under the point: nothing happens.
  EXPECT_EQ(events->Click({1800, 1000}), nullptr);
}

TEST_F(EventSystemTest, ButtonsThatCannotBePressedIgnoreTheClick) {
  MakeButton("bottom", {500, 500}, {300, 300}, bottomClicks);
  Button* top = MakeButton("top", {500, 500}, {200, 200}, topClicks);
  top->interactable = false;
  EXPECT_EQ(events->Click({500, 500}), nullptr);
  // Not pressed, and it does not let the press through to the button below.
  EXPECT_EQ(topClicks, 0);
  EXPECT_EQ(bottomClicks, 0);
  top->interactable = true;
  top->gameObject()->SetActive(false);  // hidden: the one below is reachable
  events->Click({500, 500});
  EXPECT_EQ(bottomClicks, 1);
  // A graphic that does not catch rays is looked through.
  top->gameObject()->SetActive(true);
  top->gameObject()->GetComponent<Image>()->raycastTarget = false;
  events->Click({500, 500});
  EXPECT_EQ(bottomClicks, 2);
  EXPECT_EQ(topClicks, 0);
}

TEST_F(EventSystemTest, ChildGraphicsPressTheirButtonAndReleaseElsewhereCancels) {
  Button* button = MakeButton("button", {500, 500}, {300, 100}, topClicks);
  Box("label", {0, 0}, {100, 50}, button->gameObject());
  events->Click({500, 500});
  EXPECT_EQ(topClicks, 1);
  events->PointerDown({500, 500});
  EXPECT_EQ(events->StateOf(*button), SelectionState::Pressed);
  events->PointerUp({1500, 900});
  EXPECT_EQ(topClicks, 1);
  EXPECT_EQ(events->StateOf(*button), SelectionState::Normal);
  events->PointerMove({500, 500});
  EXPECT_EQ(events->StateOf(*button), SelectionState::Highlighted);
}

TEST_F(EventSystemTest, DragScrollsAScrollViewAndDoesNotClickItsButtons) {
  Object* view = Box("view", {960, 540}, {400, 400});
  view->AddComponent<Mask>();
  auto* scroll = view->AddComponent<ScrollView>();
  Object* content = Object::Create("content", view);
  content->rectTransform().SetAnchors({0, 1}, {1, 1});
  content->rectTransform().pivot = {0.5f, 1};
  content->rectTransform().sizeDelta = {0, 0};
  auto* list = content->AddComponent<VerticalLayoutGroup>();
  list->fitHeight = true;
  list->childControlWidth = true;
  list->childForceExpandWidth = true;
  scroll->content = content;
  int clicks = 0;
  for (int i = 0; i < 10; ++i) {
    Object* row = Box("row", {0, 0}, {100, 100}, content);
    row->AddComponent<Button>()->AddListener([&] { ++clicks; });
  }
  engine.Step(1.0 / 60);  // lays the list out
  EXPECT_FLOAT_EQ(content->rectTransform().size().y, 1000);
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);

  events->Drag({960, 400}, {960, 650});
  EXPECT_FLOAT_EQ(content->rectTransform().anchoredPosition.y, 250);
  EXPECT_EQ(clicks, 0);
  // Held at the ends.
  events->Drag({960, 400}, {960, 1000});
  EXPECT_FLOAT_EQ(content->rectTransform().anchoredPosition.y, 600);
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0);
  events->Scroll({960, 540}, {0, 2});  // wheel up: back towards the top
  EXPECT_FLOAT_EQ(content->rectTransform().anchoredPosition.y, 480);
  scroll->SetVerticalNormalizedPosition(1);
  EXPECT_FLOAT_EQ(content->rectTransform().anchoredPosition.y, 0);
  // A short press still clicks the row under it.
  events->Click({960, 690});
  EXPECT_EQ(clicks, 1);
  // Rows scrolled out of the viewport are clipped: they cannot be clicked.
  events->Click({960, 200});
  EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, AFlickGlidesOnAndStopsAtTheEnd) {
  Object* view = Box("view", {960, 540}, {400, 400});
  view->AddComponent<Mask>();
  auto* scroll = view->AddComponent<ScrollView>();
  Object* content = Box("content", {0, 0}, {400, 3000}, view);
  content->rectTransform().SetAnchors({0.5f, 1}, {0.5f, 1});
  content->rectTransform().pivot = {0.5f, 1};
  content->rectTransform().anchoredPosition = {0, 0};
  scroll->content = content;
  engine.Step(1.0 / 60);
  // A quick upward flick over a few frames, then the finger lifts.
  events->PointerDown({960, 400});
  for (int i = 1; i <= 6; ++i) {
    events->PointerMove({960, 400 + 40.f * i});
    engine.Step(1.0 / 60);
  }
  events->PointerUp({960, 640});
  float released = content->rectTransform().anchoredPosition.y;
  EXPECT_FLOAT_EQ(released, 240);
  engine.StepFor(0.5);
  float glided = content->rectTransform().anchoredPosition.y;
  EXPECT_GT(glided, released + 100);
  engine.StepFor(10);
  // It slowed to a stop, inside the content's range.
  EXPECT_FLOAT_EQ(scroll->velocity().y, 0);
  EXPECT_LE(content->rectTransform().anchoredPosition.y, 2600);
  float settled = content->rectTransform().anchoredPosition.y;
  engine.StepFor(1);
  EXPECT_FLOAT_EQ(content->rectTransform().anchoredPosition.y, settled);
}

TEST_F(EventSystemTest, EscapeIsTheBackKey) {
  std::vector<int> order;
  int first = events->AddBackListener([&] {
    order.push_back(1);
    return true;
  });
  events->AddBackListener([&] {
    order.push_back(2);
    return false;  // not mine: the next one gets it
  });
  events->PressKey(Key::Escape);
  EXPECT_EQ(order, (std::vector<int>{2, 1}));
  events->RemoveBackListener(first);
  events->PressKey(Key::Escape);
  EXPECT_EQ(order, (std::vector<int>{2, 1, 2}));
}

TEST_F(EventSystemTest, AnOpenDialogTakesTheBackKeyBeforeTheScreenUnderIt) {
  std::vector<std::string> order;
  bool dialogOpen = true;
  events->AddBackListener(
      [&] {
        order.push_back("dialog");
        return dialogOpen;
      },
      EventSystem::kDialogPriority);
  // The screen came later, yet the dialog over it answers first.
  events->AddBackListener([&] {
    order.push_back("screen");
    return true;
  });
  events->PressKey(Key::Escape);
  EXPECT_EQ(order, (std::vector<std::string>{"dialog"}));
  dialogOpen = false;
  events->PressKey(Key::Escape);
  EXPECT_EQ(order, (std::vector<std::string>{"dialog", "dialog", "screen"}));
}

TEST_F(EventSystemTest, KeyEdgesLastOneFrame) {
  struct Watcher : Component {
    int escapes = 0, clicks = 0;
    void Update() override {
      if (Input::GetKeyDown(Key::Escape)) ++escapes;
      if (Input::GetMouseButtonDown(0)) ++clicks;
    }
  };
  auto* w = Object::Create("watcher")->AddComponent<Watcher>();
  engine.Step(0.1);
  events->PressKey(Key::Escape);
  events->Click({10, 10});
  engine.Step(0.1);
  engine.Step(0.1);
  EXPECT_EQ(w->escapes, 1);
  EXPECT_EQ(w->clicks, 1);
}

}  // namespace
}  // namespace engine

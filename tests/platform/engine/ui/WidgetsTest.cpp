/*
 * Drives the input field, the toggle and the slider through the event system, with the clicks,
 * drags, text and keys a user would give, and checks both their state and what their listeners
 * hear. Text reaches only a focused field, so the field tests click a field before they type.
 * Changes made directly from code are checked beside those made by input.
 */
#include "platform/engine/ui/InputField.h"

#include <gtest/gtest.h>

#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/Toggle.h"
#include "tests/platform/engine/ui/UiTestScene.h"

namespace engine {
namespace {

using testing_ui::Box;

class WidgetsTest : public ::testing::Test {
 protected:
  Engine engine;
  EventSystem* events = EventSystem::instance();

  InputField* MakeField(Vec2 centre) {
    Object* o = Box("field", centre, {400, 80});
    auto* field = o->AddComponent<InputField>();
    Object* label = Object::Create("text", o);
    field->textComponent = label->AddComponent<Text>();
    Object* hint = Object::Create("placeholder", o);
    field->placeholder = hint->AddComponent<Text>();
    return field;
  }
};

TEST_F(WidgetsTest, TextInputFillsTheFocusedField) {
  InputField* field = MakeField({500, 500});
  std::vector<std::string> changes, ends;
  field->AddValueChangedListener([&](const std::string& s) { changes.push_back(s); });
  field->AddEndEditListener([&](const std::string& s) { ends.push_back(s); });
  events->TypeText("ignored");  // not focused yet
  EXPECT_EQ(field->text(), "");
  events->ClickObject(field->gameObject());
  EXPECT_TRUE(field->isFocused());
  EXPECT_FALSE(field->placeholder->enabled());
  events->TypeText("João ");
  events->TypeText("ç");
  EXPECT_EQ(field->text(), "João ç");
  events->PressKey(Key::Backspace);  // one character, two bytes
  EXPECT_EQ(field->text(), "João ");
  // Only the first six bytes are compared, which is all of "João " because ã takes two; what the
  // component shows after them is left open.
  EXPECT_EQ(field->textComponent->text.substr(0, 6), "João ");
  events->PressKey(Key::Enter);
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ends, std::vector<std::string>{"João "});
  EXPECT_EQ(changes.back(), "João ");
  // Typing after the edit ended changes nothing.
  events->TypeText("x");
  EXPECT_EQ(field->text(), "João ");
}

TEST_F(WidgetsTest, FieldRulesLimitAndFilter) {
  InputField* field = MakeField({500, 500});
  struct Case {
    InputContentType type;
    int limit;
    const char* typed;
    const char* kept;
  } cases[] = {
      {InputContentType::Standard, 5, "abcdefgh", "abcde"},
      {InputContentType::Standard, 3, "çãé!", "çãé"},
      {InputContentType::IntegerNumber, 0, "-12a3-4", "-1234"},
      {InputContentType::DecimalNumber, 0, "3.1.4", "3.14"},
      {InputContentType::Alphanumeric, 0, "ab c_1ã", "abc1ã"},
      {InputContentType::Standard, 0, "a\x01\tb", "ab"},
  };
  for (auto& c : cases) {
    // One field serves all the cases, so text left from the last one would stand in front of the
    // next.
    field->SetText("");
    field->contentType = c.type;
    // The limit counts characters, not bytes: with 3, "çãé" is kept whole although it takes six
    // bytes. Zero sets no limit, as the five characters of "-1234" show.
    field->characterLimit = c.limit;
    events->ClickObject(field->gameObject());
    events->TypeText(c.typed);
    EXPECT_EQ(field->text(), c.kept) << c.typed;
    events->Click({1800, 1000});  // elsewhere: the edit ends
    EXPECT_FALSE(field->isFocused());
  }
  field->contentType = InputContentType::Password;
  field->characterLimit = 0;
  field->SetText("segredo");
  EXPECT_EQ(field->textComponent->text, "*******");
  // Escape drops the focus without being taken as a back press.
  int backs = 0;
  // Counts an Escape that gets past the field; backs staying at 0 shows that the field used the
  // key up.
  events->AddBackListener([&] { return ++backs > 0; });
  events->ClickObject(field->gameObject());
  events->PressKey(Key::Escape);
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(backs, 0);
}

TEST_F(WidgetsTest, ToggleFlipsAndGroupsKeepOneOn) {
  Object* panel = Object::Create("panel");
  auto* group = panel->AddComponent<ToggleGroup>();
  Toggle* toggles[3];
  for (int i = 0; i < 3; ++i) {
    Object* o = Box("toggle", {float(200 + 300 * i), 500}, {100, 100}, panel);
    // Box sets anchors only on objects without a parent, so they are set here to make the
    // positions count from the panel's lower left corner.
    o->rectTransform().SetAnchors({0, 0}, {0, 0});
    toggles[i] = o->AddComponent<Toggle>();
    Object* check = Box("check", {0, 0}, {50, 50}, o);
    toggles[i]->graphic = check->GetComponent<Image>();
  }
  std::vector<bool> seen;
  toggles[0]->AddListener([&](bool on) { seen.push_back(on); });
  events->ClickObject(toggles[0]->gameObject());
  events->ClickObject(toggles[0]->gameObject());
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  EXPECT_FALSE(toggles[0]->graphic->enabled());

  for (Toggle* t : toggles) t->group = group;
  events->ClickObject(toggles[1]->gameObject());
  // Switching the third on makes the group switch the second off; without a group the first toggle
  // flipped freely.
  events->ClickObject(toggles[2]->gameObject());
  EXPECT_FALSE(toggles[1]->isOn());
  EXPECT_EQ(group->ActiveToggle(), toggles[2]);
  events->ClickObject(toggles[2]->gameObject());  // cannot switch the last one off
  EXPECT_TRUE(toggles[2]->isOn());
  toggles[0]->interactable = false;
  events->ClickObject(toggles[0]->gameObject());
  EXPECT_FALSE(toggles[0]->isOn());
}

TEST_F(WidgetsTest, SliderFollowsPressAndDrag) {
  Object* o = Box("slider", {960, 540}, {1000, 40});
  auto* slider = o->AddComponent<Slider>();
  Object* fill = Object::Create("fill", o);
  slider->fillRect = fill;
  slider->minValue = 0;
  slider->maxValue = 10;
  slider->wholeNumbers = true;
  std::vector<float> values;
  slider->AddListener([&](float v) { values.push_back(v); });
  // The track runs from 460 to 1460, so this point lies 250 / 1000 along it, which is 0.25 * 10 =
  // 2.5.
  events->Click({460 + 250, 540});
  EXPECT_FLOAT_EQ(slider->value(), 3);  // 2.5 rounds
  events->Drag({460 + 300, 540}, {2000, 540});
  EXPECT_FLOAT_EQ(slider->value(), 10);
  EXPECT_FLOAT_EQ(fill->rectTransform().anchorMax.x, 1);
  slider->SetValueWithoutNotify(5);
  EXPECT_FLOAT_EQ(fill->rectTransform().anchorMax.x, 0.5f);
  EXPECT_EQ(values.front(), 3);
  // SetValueWithoutNotify(5) told the listener nothing, so the last value heard is still the 10
  // from the drag.
  EXPECT_EQ(values.back(), 10);
  slider->interactable = false;
  // At 40 / 1000 of the track a live slider would go to 0.4, rounded to 0, so a value still at 5
  // shows the press was ignored.
  events->Click({500, 540});
  EXPECT_FLOAT_EQ(slider->value(), 5);
}

}  // namespace
}  // namespace engine

/*
 * Runs the settings menu against the preference store and checks that one value agrees in the
 * places it shows up: the stored key, the running engine or camera, and the control on screen.
 * Most tests fill the store, load the scene, and then run one frame, in which the menu's first
 * start either reads the stored settings or writes them from the engine and the controls. Whatever
 * must be seen or changed before that start therefore goes between load and frame. Later changes
 * come through clicks in the open menu and apply without another load. The camera speeds, the
 * current render quality and the master volume are static state outside the scene, so they can be
 * read directly.
 */
#include <cmath>

#include "game/data/StoreKeys.h"
#include "game/data/StoredValues.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "tests/game/camera/SettingsMenuFixture.h"

using namespace camera_test;
using game::CamController;
using game::Settings;
using platform::ui::Dropdown;
using platform::ui::Slider;
namespace keys = game::StoreKeys;

namespace {

// A level scene's camera and the settings menu as scenes add it.
const char* kMenuScene = R"({
  "objects": [
    { "name": "Main Camera", "tag": "MainCamera",
      "components": [ { "type": "Camera" }, { "type": "CamController" } ] },
    { "name": "Settings", "prefab": "SettingsMenu" }
  ]
})";

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class SettingsTest : public SettingsMenuFixture {};

// The sources differ by key: quality values come from the engine's current level, while
// brightness, volume, shadow distance and camera values come from where the sliders stand.
TEST_F(SettingsTest, FirstStartStoresEveryKeyFromTheEngineAndTheControlsAndKeepsOtherKeys) {
  prefs().setInt(keys::kPlayerGems, 77);
  prefs().setString(keys::kUserName, "Iron Wolves");
  // Has to precede the first start, which copies the engine's level and its values into the store;
  // the expectations below compare with preset 4 for that reason.
  RenderQuality::current().setLevel(4);
  load(kMenuScene);
  // The controls' starting positions, before the menu's first start reads them.
  const float brightness = slider(kLighting + "Brightness").value();
  // These are copied into locals rather than read after the frame, so a start that moved a slider
  // and stored the moved value would not pass unnoticed.
  const float volume = slider(kMusic + "Volume").value();
  const float shadowDistance = slider(kLighting + "Shadow distance").value();
  const float moveSpeed = slider(kCamera + "Move speed").value();
  const float zoomSpeed = slider(kCamera + "Zoom speed").value();
  const float sensitivity = slider(kCamera + "Turn sensitivity").value();
  const float clampAngle = slider(kCamera + "Pitch limit").value();
  frame();

  // Walks the shared key lists instead of naming keys, so a key added to a list but not stored at
  // the first start fails here, with its name in the message.
  for (std::string_view key : keys::kSettingsIntKeys)
    EXPECT_TRUE(prefs().hasKey(key)) << key;
  for (std::string_view key : keys::kSettingsFloatKeys)
    EXPECT_TRUE(prefs().hasKey(key)) << key;
  const RenderQuality veryHigh = RenderQuality::preset(4);
  EXPECT_EQ(prefs().getInt(keys::kQualityLevel), 4);
  EXPECT_EQ(prefs().getInt(keys::kAntiAliasing), veryHigh.msaaSamples);
  EXPECT_EQ(prefs().getInt(keys::kVsync), veryHigh.vsync);
  EXPECT_EQ(prefs().getInt(keys::kTextureQuality), veryHigh.textureReduction);
  // The store holds the dropdown's index, not the number of cascades: 4 cascades are stored as 4 /
  // 2 = 2, and 0 stays 0.
  EXPECT_EQ(prefs().getInt(keys::kShadowCascades), veryHigh.shadowCascades / 2);
  EXPECT_EQ(prefs().getInt(keys::kBlendWeights), 2) << "4 bone weights";
  EXPECT_EQ(prefs().getInt(keys::kAnisotropicFiltering), 1) << "on";
  EXPECT_EQ(prefs().getInt(keys::kShadowProjection), 1) << "stable fit";
  EXPECT_EQ(prefs().getFloat(keys::kAmbientLight), brightness);
  EXPECT_EQ(prefs().getFloat(keys::kVolume), volume);
  // The shadow distance is stored as an integer, so a fraction on the slider is dropped: 40.7
  // would be stored as 40.
  EXPECT_EQ(prefs().getInt(keys::kShadowDistance), static_cast<int>(shadowDistance));
  EXPECT_EQ(prefs().getFloat(keys::kCamMoveSpeed), moveSpeed);
  EXPECT_EQ(prefs().getFloat(keys::kCamZoomSpeed), zoomSpeed);
  EXPECT_EQ(prefs().getFloat(keys::kCamMouseSensitivity), sensitivity);
  EXPECT_EQ(prefs().getFloat(keys::kCamClampAngle), clampAngle);

  EXPECT_EQ(prefs().getInt(keys::kPlayerGems), 77);
  EXPECT_EQ(prefs().getString(keys::kUserName), "Iron Wolves");

  // What was stored is what the engine and the camera now run with.
  EXPECT_EQ(CamController::movespeed, moveSpeed);
  EXPECT_EQ(CamController::clampAngle, clampAngle);
  EXPECT_EQ(Audio::masterVolume(), volume);
  // One brightness value fills red, green and blue alike, giving a grey ambient light with alpha
  // 1.
  EXPECT_EQ(RenderQuality::current().ambientLight, Color(brightness, brightness, brightness, 1));
  // The engine runs with the distance as stored, so the expected value goes through int and back
  // to float to lose the same fraction.
  EXPECT_EQ(RenderQuality::current().shadowDistance,
            static_cast<float>(static_cast<int>(shadowDistance)));
}

// With the flag set, keys that do not belong to the settings go too, unlike the plain first start
// above, which leaves the gems alone.
TEST_F(SettingsTest, DeletingStoredPrefsClearsTheWholeStoreBeforeStoringTheSettings) {
  prefs().setInt(keys::kPlayerGems, 77);
  prefs().setFloat(keys::kCamMoveSpeed, 33.0f);
  load(kMenuScene);
  // Set after load, when the component exists, and before the frame in which its start looks at
  // the flag.
  settings().deleteStoredPrefs = true;
  frame();
  EXPECT_FALSE(prefs().hasKey(keys::kPlayerGems));
  EXPECT_EQ(prefs().getFloat(keys::kCamMoveSpeed), slider(kCamera + "Move speed").value());
}

// Covers the reading direction: each stored number is translated for the engine and, separately,
// for the control that shows it.
TEST_F(SettingsTest, AStartWithStoredSettingsAppliesThemAndShowsThemOnTheControls) {
  prefs().setInt(keys::kQualityLevel, 1);
  prefs().setInt(keys::kAntiAliasing, 8);
  prefs().setInt(keys::kVsync, 0);
  prefs().setInt(keys::kTextureQuality, 2);
  prefs().setInt(keys::kBlendWeights, 0);
  prefs().setInt(keys::kAnisotropicFiltering, 2);
  prefs().setInt(keys::kShadowDistance, 33);
  prefs().setInt(keys::kShadowCascades, 2);
  prefs().setInt(keys::kShadowProjection, 0);
  prefs().setFloat(keys::kAmbientLight, 0.25f);
  prefs().setFloat(keys::kVolume, 0.5f);
  prefs().setFloat(keys::kCamMoveSpeed, 7.0f);
  prefs().setFloat(keys::kCamZoomSpeed, 900.0f);
  prefs().setFloat(keys::kCamMouseSensitivity, 120.0f);
  prefs().setFloat(keys::kCamClampAngle, 45.0f);
  load(kMenuScene);
  frame();

  const RenderQuality& engine = RenderQuality::current();
  EXPECT_EQ(engine.level, 1);
  // Shadows have no stored key of their own here, so they show that level 1 was really applied as
  // a whole before the stored values were laid over it.
  EXPECT_EQ(engine.shadows, RenderQuality::preset(1).shadows) << "the level's own value";
  EXPECT_EQ(engine.msaaSamples, 8);
  EXPECT_EQ(engine.vsync, 0);
  EXPECT_EQ(engine.textureReduction, 2);
  // The stored number is an option index: 0 means 1 bone weight, and 2 means 4.
  EXPECT_EQ(engine.blendWeights, 1);
  EXPECT_EQ(engine.anisotropic, TextureFiltering::ForcedOn);
  EXPECT_EQ(engine.shadowDistance, 33.0f);
  // Index 2 doubles back to 4 cascades, the reverse of the halving at the first start.
  EXPECT_EQ(engine.shadowCascades, 4);
  EXPECT_EQ(engine.shadowProjection, ShadowFit::CloseFit);
  EXPECT_EQ(engine.ambientLight, Color(0.25f, 0.25f, 0.25f, 1.0f));
  EXPECT_EQ(Audio::masterVolume(), 0.5f);
  EXPECT_EQ(CamController::movespeed, 7.0f);
  EXPECT_EQ(CamController::zoomSpeed, 900.0f);
  EXPECT_EQ(CamController::mouseSensitivity, 120.0f);
  EXPECT_EQ(CamController::clampAngle, 45.0f);

  // Anti-aliasing is the one row whose shown value differs from the stored one: 8 samples is the
  // entry at index 3 of 0, 2, 4, 8. The other dropdowns show the stored number itself.
  struct Shown {
    std::string dropdown;
    int value;
  };
  // dropdown                              shown value
  const Shown dropdowns[] = {
      {kGeneral + "Quality", 1},          {kGeneral + "Anti-aliasing", 3},
      {kGeneral + "Vertical sync", 0},    {kGeneral + "Texture quality", 2},
      {kGeneral + "Bone weights", 0},     {kGeneral + "Anisotropic filtering", 2},
      {kLighting + "Shadow cascades", 2}, {kLighting + "Shadow projection", 0},
  };
  for (const Shown& s : dropdowns)
    EXPECT_EQ(dropdown(s.dropdown).value(), s.value) << s.dropdown;
  EXPECT_EQ(slider(kLighting + "Shadow distance").value(), 33.0f);
  EXPECT_EQ(slider(kLighting + "Brightness").value(), 0.25f);
  EXPECT_EQ(slider(kMusic + "Volume").value(), 0.5f);
  EXPECT_EQ(slider(kCamera + "Move speed").value(), 7.0f);
  EXPECT_EQ(slider(kCamera + "Pitch limit").value(), 45.0f);
}

// A move speed of 0 would leave the camera stuck, so it counts as a store without usable settings,
// and every setting checked here is written anew, not just the speed.
TEST_F(SettingsTest, AStoredMoveSpeedOfZeroMakesTheNextStartStoreTheControlsAgain) {
  // The move speed slider starts at 1, so only a store written elsewhere holds 0 here.
  prefs().setInt(keys::kQualityLevel, 1);
  prefs().setFloat(keys::kVolume, 0.3f);
  prefs().setFloat(keys::kCamZoomSpeed, 900.0f);
  prefs().setFloat(keys::kCamMoveSpeed, 0.0f);
  prefs().setInt(keys::kPlayerGems, 77);
  load(kMenuScene);
  const float volume = slider(kMusic + "Volume").value();
  const float zoomSpeed = slider(kCamera + "Zoom speed").value();
  const float moveSpeed = slider(kCamera + "Move speed").value();
  // If a stored value happened to equal the slider's position, the checks after the frame could
  // not tell an overwritten value from one left alone.
  ASSERT_NE(volume, 0.3f);
  ASSERT_NE(zoomSpeed, 900.0f);
  frame();

  // The stored level 1 gives way to the engine's own, which this test does not change.
  EXPECT_EQ(prefs().getInt(keys::kQualityLevel), RenderQuality::preset(3).level) << "the engine's";
  EXPECT_EQ(prefs().getFloat(keys::kVolume), volume);
  EXPECT_EQ(prefs().getFloat(keys::kCamZoomSpeed), zoomSpeed);
  EXPECT_EQ(prefs().getFloat(keys::kCamMoveSpeed), moveSpeed);
  EXPECT_EQ(CamController::movespeed, moveSpeed) << "the camera moves again";
  EXPECT_EQ(Audio::masterVolume(), volume);
  // Only the settings are rewritten; clearing the whole store needs deleteStoredPrefs.
  EXPECT_EQ(prefs().getInt(keys::kPlayerGems), 77);
}

// This key holds the sample count rather than the option index, so the menu must map 1 to 2, 2 to
// 4 and 3 to 8 when storing, and back again when showing.
TEST_F(SettingsTest, AntiAliasingOptionsStoreSampleCountsAndShowAgainAtTheNextStart) {
  struct Case {
    int option;
    int stored;
  };
  // option  stored samples
  const Case cases[] = {{0, 0}, {1, 2}, {2, 4}, {3, 8}};
  for (const Case& c : cases) {
    load(kMenuScene);
    frame();
    openMenu();
    choose(kGeneral + "Anti-aliasing", c.option);
    EXPECT_EQ(prefs().getInt(keys::kAntiAliasing), c.stored) << c.option;
    EXPECT_EQ(RenderQuality::current().msaaSamples, c.stored) << c.option;

    // A second load stands for the next launch: the store keeps the choice while the menu is built
    // afresh.
    load(kMenuScene);
    // Moves the dropdown off the expected option first, so that only the start can bring it back.
    // Doing it without notification keeps the move from being stored as a new choice.
    dropdown(kGeneral + "Anti-aliasing").setValueWithoutNotify(c.option == 0 ? 1 : 0);
    frame();
    EXPECT_EQ(dropdown(kGeneral + "Anti-aliasing").value(), c.option) << "next start";
  }

  // An index beyond the list stores nothing and keeps the stored count.
  settings().AntiAliasing(4);
  // 8 is what the last case, option 3, left in the store.
  EXPECT_EQ(prefs().getInt(keys::kAntiAliasing), 8);
  EXPECT_EQ(RenderQuality::current().msaaSamples, 8);
}

// Applying a level resets the values the player can also choose, so the menu has to put the stored
// choices back after the level; in the opposite order the level would win.
TEST_F(SettingsTest, AQualityChangeLaysThePlayersOwnChoicesOverTheNewLevel) {
  load(kMenuScene);
  frame();
  openMenu();
  // The player's choices, none of them what the lowest level would set.
  choose(kGeneral + "Anti-aliasing", 3);
  choose(kGeneral + "Vertical sync", 2);
  choose(kGeneral + "Texture quality", 3);
  choose(kGeneral + "Bone weights", 2);
  choose(kGeneral + "Anisotropic filtering", 2);
  click("Settings/Settings menu content/Window/Lighting button");
  slide(kLighting + "Shadow distance", 0.1f);
  // Read back from the control because a click lands on a pixel, so the exact value is not known
  // beforehand.
  const float shadowDistance = slider(kLighting + "Shadow distance").value();
  choose(kLighting + "Shadow cascades", 2);
  choose(kLighting + "Shadow projection", 0);
  // The quality dropdown sits on the General page, which is hidden while Lighting is shown, and a
  // click needs it on screen.
  click("Settings/Settings menu content/Window/General button");

  choose(kGeneral + "Quality", 0);

  const RenderQuality& engine = RenderQuality::current();
  const RenderQuality lowest = RenderQuality::preset(0);
  EXPECT_EQ(prefs().getInt(keys::kQualityLevel), 0);
  EXPECT_EQ(engine.level, 0);
  EXPECT_EQ(engine.shadows, lowest.shadows) << "what the level sets and the player cannot";
  EXPECT_EQ(engine.particleScale, lowest.particleScale);
  // Options turn into engine values as they do at a start: anti-aliasing 3 gives 8 samples, bone
  // weights 2 gives 4, and cascades 2 gives 4.
  EXPECT_EQ(engine.msaaSamples, 8);
  EXPECT_EQ(engine.vsync, 2);
  EXPECT_EQ(engine.textureReduction, 3);
  EXPECT_EQ(engine.blendWeights, 4);
  EXPECT_EQ(engine.anisotropic, TextureFiltering::ForcedOn);
  EXPECT_EQ(engine.shadowDistance, shadowDistance);
  // Guards the check above it: were the slid distance equal to the lowest level's, a lost choice
  // would look like a kept one.
  EXPECT_NE(engine.shadowDistance, lowest.shadowDistance);
  EXPECT_EQ(engine.shadowCascades, 4);
  EXPECT_EQ(engine.shadowProjection, ShadowFit::CloseFit);
}

TEST_F(SettingsTest, MuteMovesTheVolumeSliderToZeroAndStoresIt) {
  load(kMenuScene);
  frame();
  // Starting from silence, the mute click would have nothing to change and the zeros below would
  // prove nothing.
  ASSERT_GT(slider(kMusic + "Volume").value(), 0.0f);
  openMenu();
  click("Settings/Settings menu content/Window/Music button");
  click(kMusic + "Mute");
  EXPECT_EQ(slider(kMusic + "Volume").value(), 0.0f);
  EXPECT_EQ(prefs().getFloat(keys::kVolume), 0.0f);
  EXPECT_EQ(Audio::masterVolume(), 0.0f);
  // The master volume and the mixer's are read separately, so a value that stops short of the
  // mixer is noticed.
  EXPECT_EQ(Audio::mixer().masterVolume(), 0.0f) << "what the sounds are mixed at";

  // Moving the slider is enough to end the silence. The tolerance of 0.01 allows for the pixel the
  // click falls on.
  slide(kMusic + "Volume", 0.5f);
  EXPECT_NEAR(prefs().getFloat(keys::kVolume), 0.5f, 0.01f);
  EXPECT_NEAR(Audio::masterVolume(), 0.5f, 0.01f);
  EXPECT_NEAR(Audio::mixer().masterVolume(), 0.5f, 0.01f);
}

TEST_F(SettingsTest, SlidersStoreAndApplyAtOnce) {
  load(kMenuScene);
  frame();
  openMenu();
  // One row per float slider; the page name is used both for the page button and for the panel in
  // the slider's path.
  struct Case {
    std::string page;
    std::string slider;
    std::string_view key;
    // Brightness has no single float to point at, as it becomes a colour, so it is checked after
    // the loop.
    float* applied;  // where the value goes, or nullptr
  };
  // page        slider                 key                          applied to
  const Case cases[] = {
      {"Camera", "Move speed", keys::kCamMoveSpeed, &CamController::movespeed},
      {"Camera", "Zoom speed", keys::kCamZoomSpeed, &CamController::zoomSpeed},
      {"Camera", "Turn sensitivity", keys::kCamMouseSensitivity, &CamController::mouseSensitivity},
      {"Camera", "Pitch limit", keys::kCamClampAngle, &CamController::clampAngle},
      {"Lighting", "Brightness", keys::kAmbientLight, nullptr},
  };
  for (const Case& c : cases) {
    click(kWindow + c.page + " button");
    const std::string path = kWindow + c.page + " panel/" + c.slider;
    const Slider& control = slider(path);
    slide(path, 0.9f);
    // The clicked fraction is mapped onto the slider's range: from 1 to 11, 0.9 gives 1 + 0.9 × 10
    // = 10, with a tolerance of 0.1, one hundredth of the range.
    const float expected = control.minValue + 0.9f * (control.maxValue - control.minValue);
    EXPECT_NEAR(control.value(), expected, 0.01f * (control.maxValue - control.minValue))
        << c.slider;
    // Exact, unlike the check before it: the store must hold the very value the control shows,
    // wherever the click landed.
    EXPECT_EQ(prefs().getFloat(c.key), control.value()) << c.slider;
    // What the next start reads back: the slider's whole range is a valid stored value.
    EXPECT_EQ(game::readStoredFloat(prefs(), c.key), control.value()) << c.slider;
    if (c.applied) {
      EXPECT_EQ(*c.applied, control.value()) << c.slider;
    }
  }
  const float brightness = slider(kLighting + "Brightness").value();
  EXPECT_EQ(RenderQuality::current().ambientLight, Color(brightness, brightness, brightness, 1));

  // Needs no page click, because the last case in the table left the Lighting page open;
  // reordering the rows would break this.
  slide(kLighting + "Shadow distance", 0.5f);
  const float distance = slider(kLighting + "Shadow distance").value();
  // While sliding, the engine gets the full value at once and only the stored copy is cut to an
  // integer.
  EXPECT_EQ(RenderQuality::current().shadowDistance, distance);
  EXPECT_EQ(prefs().getInt(keys::kShadowDistance), static_cast<int>(distance));
}

TEST_F(SettingsTest, OpeningPausesClosingAndGoingHomeRunAtSpeedOne) {
  SceneManager::instance().setLoader(nullptr, {"Menu", "Desert"});
  load(kMenuScene);
  frame();
  GameObject& content = object("Settings/Settings menu content");
  EXPECT_FALSE(content.activeSelf()) << "hidden at start";

  // A speed other than 1 shows that closing sets 1 and does not bring back the speed from before
  // the pause.
  Time::timeScale = 2.0f;  // a battle running fast
  openMenu();
  EXPECT_TRUE(content.activeSelf());
  EXPECT_EQ(Time::timeScale, 0.0f);
  click("Settings/Settings menu content/Window/Close button");
  EXPECT_FALSE(content.activeSelf());
  EXPECT_EQ(Time::timeScale, 1.0f);

  // Opened again so that the game is paused when Home is clicked; otherwise the speed would
  // already be 1 and the check would pass without Home setting it.
  openMenu();
  click("Settings/Settings menu content/Window/Home button");
  EXPECT_EQ(Time::timeScale, 1.0f);
  // Home only has to request the scene; the test reads the waiting request.
  EXPECT_EQ(SceneManager::instance().pendingLoad(), std::optional<std::string>("Menu"));
}

TEST_F(SettingsTest, PageButtonsShowOnePageAtATime) {
  load(kMenuScene);
  frame();
  openMenu();
  const std::string pages[] = {"General", "Music", "Lighting", "Camera"};
  // Joins the names of all active panels, so two pages at once read as "GeneralMusic" and none as
  // an empty string; comparing with one name checks both that it is shown and that the others are
  // not.
  const auto shownPages = [&] {
    std::string shown;
    for (const std::string& page : pages) {
      if (object(kWindow + page + " panel").activeSelf()) shown += page;
    }
    return shown;
  };
  EXPECT_EQ(shownPages(), "General");
  // Starts away from General, which is already open, and returns to it last, so each click has to
  // change the page.
  for (const char* page : {"Camera", "Music", "Lighting", "General"}) {
    click(kWindow + std::string(page) + " button");
    EXPECT_EQ(shownPages(), page);
  }
}

TEST_F(SettingsTest, TheQualityDropdownListsTheEnginesLevels) {
  load(kMenuScene);
  const auto& options = dropdown(kGeneral + "Quality").options;
  // Stops the test on a mismatch, since the loop indexes the engine's names by the dropdown's
  // count.
  ASSERT_EQ(options.size(), RenderQuality::levelNames().size());
  for (size_t i = 0; i < options.size(); ++i)
    EXPECT_EQ(options[i].text, RenderQuality::levelNames()[i]);
}

}  // namespace

#pragma once
// The menu scene's controller: the start panel, the level select with its pages, the fades into
// the campaign, the castle, the sandbox and the online menu, the troop upgrade shop, the gem
// counter and player information, and the menu's copy of the ad flow. Buttons of the menu scene
// call its operations by name.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/data/LevelData.h"
#include "platform/anim/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/time/Sequence.h"
#include "platform/ui/Button.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"

namespace game {

/// The main menu, level select and upgrade shop.
class Menu : public platform::Behaviour {
 public:
  /// Render layer of the shop's troop previews and their effects.
  static constexpr int kPreviewLayer = 9;
  /// Gems a rewarded ad watched in the menu pays.
  static constexpr int kAdRewardGems = 300;
  /// Picture of a troop drawn from its unit template, for roster entries without one; installed
  /// by the graphics build, empty headless (the buttons then show their plain colour).
  static inline std::function<std::shared_ptr<platform::ui::Sprite>(const platform::GameObject&)>
      troopPicture;

  // Start panel and level select.

  /// Bool parameter "enabled" shows (true) or hides (false) the start panel.
  platform::Ref<platform::Animator> startPanel;
  platform::Color activeButtonColor{1.0f};
  platform::Color disabledButtonColor{0.5f, 0.5f, 0.5f, 1.0f};
  /// Container of the level pages; its parent object is the level select (animator, "effect").
  platform::Ref<platform::Transform> levelPanelParent;
  /// Template of a level page (a layout container).
  platform::Ref<platform::GameObject> levelPanel;
  /// Template of a level button: a text, a Shadow, an Image and a Button on its root, a "Lock"
  /// child.
  platform::Ref<platform::GameObject> levelButton;
  /// Scene name of the visible level page.
  platform::Ref<platform::ui::Text> title;
  int maxLevelsPerPage = 5;
  platform::Ref<platform::GameObject> leftButton;
  platform::Ref<platform::GameObject> rightButton;
  /// Panel whose third text receives the player information.
  platform::Ref<platform::GameObject> howToPlay;
  platform::Ref<platform::GameObject> credits;
  /// Full-screen fade; trigger "fade".
  platform::Ref<platform::Animator> transition;

  // Upgrade shop.

  /// Container of the shop's troop buttons; its parent object is the upgrade shop.
  platform::Ref<platform::Transform> TroopsPanelParent;
  /// Template of a shop button: picture on its root, level and cost texts, lock icon as the
  /// fourth image (off), a TroopSelector.
  platform::Ref<platform::GameObject> buttonTroops;
  /// Gem counter.
  platform::Ref<platform::ui::Text> PlayerGems;
  platform::Ref<platform::ui::Text> statsName;
  platform::Ref<platform::ui::Text> statsDamage;
  platform::Ref<platform::ui::Text> statsHealth;
  platform::Ref<platform::ui::Text> statsRange;
  platform::Ref<platform::ui::Text> statsSpeed;
  platform::Ref<platform::ui::Text> statsCost;
  platform::Ref<platform::ui::Text> statsLevel;
  /// Roster index shown in the stats view.
  int indexTroopSelected = 0;
  /// Base of the level-up price: the next level costs costLevelUpStart × (level + 1) gems.
  int costLevelUpStart = 40;
  platform::Ref<platform::ui::Button> buyLevelButton;
  /// Offers a rewarded ad; shown while one is loaded.
  platform::Ref<platform::ui::Button> rewardButton;
  /// Parent of the troop previews, one direct child per roster entry named like its template.
  platform::Ref<platform::GameObject> PerspectiveRender;
  platform::Ref<platform::GameObject> ParticleSwitch;
  platform::Ref<platform::GameObject> ParticleLevelUp;
  /// The roster, in the order every scene uses.
  std::vector<Troop> troops;

  // Run-time state.

  /// The campaign level asset, loaded at start.
  std::shared_ptr<LevelData> levelData;
  /// The level page being filled; none before the first page exists.
  platform::Ref<platform::Transform> currentLevelPanel;
  /// Scene of the last level placed on a page.
  std::string lastScene;
  /// Every level page in creation order.
  std::vector<platform::Ref<platform::Transform>> levelPanels;
  /// Index in levelPanels of the visible page.
  int page = 0;
  /// Sign-in service handle; kept by the sign-in seam (see MenuSeams.h), empty until then.
  std::shared_ptr<void> auth;
  /// Account id of the user last seen signed in ("" for none).
  std::string user;
  /// Collection of the online army documents.
  std::string collectionPath = "armys";

  template <class V>
  void visit(V& v) {
    v("startPanel", startPanel);
    v("activeButtonColor", activeButtonColor);
    v("disabledButtonColor", disabledButtonColor);
    v("levelPanelParent", levelPanelParent);
    v("levelPanel", levelPanel);
    v("levelButton", levelButton);
    v("title", title);
    v("maxLevelsPerPage", maxLevelsPerPage);
    v("leftButton", leftButton);
    v("rightButton", rightButton);
    v("howToPlay", howToPlay);
    v("credits", credits);
    v("transition", transition);
    v("TroopsPanelParent", TroopsPanelParent);
    v("buttonTroops", buttonTroops);
    v("PlayerGems", PlayerGems);
    v("statsName", statsName);
    v("statsDamage", statsDamage);
    v("statsHealth", statsHealth);
    v("statsRange", statsRange);
    v("statsSpeed", statsSpeed);
    v("statsCost", statsCost);
    v("statsLevel", statsLevel);
    v("indexTroopSelected", indexTroopSelected);
    v("costLevelUpStart", costLevelUpStart);
    v("buyLevelButton", buyLevelButton);
    v("rewardButton", rewardButton);
    v("PerspectiveRender", PerspectiveRender);
    v("ParticleSwitch", ParticleSwitch);
    v("ParticleLevelUp", ParticleLevelUp);
    v("troops", troops);
    v("levelData", levelData);
    v("currentLevelPanel", currentLevelPanel);
    v("lastScene", lastScene);
    v("levelPanels", levelPanels);
    v("page", page);
    v("user", user);
    v("collectionPath", collectionPath);
  }

  // Operations of the menu's buttons.

  /// Start panel off, level select on.
  void openCampaign();
  /// Level select off, start panel on.
  void back();
  /// Moves `direction` pages forward (back for a negative value).
  void changePage(int direction);
  /// Fades into campaign level `index`.
  void openLevel(int index);
  /// Fades into the Halloween castle.
  void openHalloweenCastle();
  /// Fades into the sandbox.
  void creditsOpen();
  /// Start panel on, credits off.
  void closeCredits();
  /// Start panel off; opens the settings menu 0.6 s later.
  void options();
  /// Start panel on.
  void closeOptions();
  /// Start panel off; syncs the online document when signed in and fades into the online menu.
  void howToPlayOpen();
  /// Start panel on, how-to-play panel off.
  void closeHowToPlay();

  // Level pages.

  /// Builds the level pages and buttons once, at start.
  void addLevels();
  /// A new hidden page under levelPanelParent, made the current page.
  void addLevelPanel();
  /// Scene of the level whose number the page's first button shows.
  std::string getSceneName(platform::Transform* levelPage) const;
  /// Left arrow unless on the first page, right arrow unless on the last.
  void checkLeftRightButtons();

  // Upgrade shop.

  /// Start panel off, shop on; clears CrossSceneInformation::openTroops.
  void openTroops();
  /// Shop off, start panel on.
  void backTroops();
  /// Makes the shop buttons one by one, 0.1 s apart, then shows the selected troop's stats (troop
  /// 0 unless one was chosen meanwhile).
  platform::Sequence addCharacterButtons();
  /// Switches the preview when another troop is chosen and shows its stats.
  void selectEditTroop(int index);
  /// Shows the preview of troop `index` with a switch effect.
  void renderTroop(int index);
  /// Puts `obj` and everything below it on `newLayer`; nothing for no object.
  static void SetLayerRecursively(platform::GameObject* obj, int newLayer);
  /// Name, scaled stats, cost, level and the buy button of troop `index`.
  void setStatsView(int index);
  /// Hides the buy button while the selected troop is locked.
  void disableBuyLevelUp();
  /// The buy button is interactable exactly when the stored gems pay the selected troop's price.
  void checkGemsForbuyLevels();
  /// Buys the selected troop's next level when the gems suffice.
  void buyTroopSelectedLevelUP();
  /// Shows the stored gem balance (storing 0 when there is none).
  void GetPlayerGems();
  /// Writes army level, total health and attack and the kill counters into the how-to-play panel.
  void GetPlayerInfo();
  /// Loads every troop's level from the store.
  void GetTroopsLevels();

  /// Gems for troop `index`'s next level.
  int levelUpPrice(int index) const;
  /// Whether the progress scene keeps troop `index` locked.
  bool troopIsLocked(int index) const;
  /// The stored progress level.
  static int progressLevel();

  /// The shared scaling formulas (the menu's copies).
  static float calculatePowerwitLevel(float Power, int Level);
  static float calculateSpeedwitLevel(float Power, int Level);

  // Ads.

  /// Initialisation, interstitial (log only) and rewarded (300 gems) handlers.
  void SetDelegates();
  /// Initialises the ad service while no initialisation has succeeded.
  void InitializeSdk();
  /// Shows the reward button exactly while a rewarded ad is loaded.
  void checkRewardIsAvailable();
  /// Plays a rewarded ad, or logs that none is cached.
  void whatchRewarded();
  /// Pays the menu's ad reward, 300 gems.
  void addGems();

  // Seams into online play (no-ops until that module installs them); the rate button.

  void InitializeCloud();
  void writeCloudGemsLevelsPotions();
  void ForceShowPopup();

 protected:
  void start() override;
  void onDestroy() override;

 private:
  platform::Sequence level(int index);
  platform::Sequence halloweenCastle();
  platform::Sequence sandbox();
  platform::Sequence openOptions();
  platform::Sequence openHowToPlay();

  void setStartPanel(bool shown);
  void fade();
  platform::GameObject* levelSelect() const;
  platform::GameObject* upgradeShop() const;
  // The direct child of PerspectiveRender previewing troop `index`, or nullptr.
  platform::GameObject* previewOf(int index) const;
  // A copy of an effect template under troop `index`'s preview, on the preview layer.
  void playPreviewEffect(const platform::Ref<platform::GameObject>& effect, int index);
  // The settings menu: the one in the scene, else a copy of the "SettingsMenu" prefab.
  void attachSettingsMenu();
};

}  // namespace game

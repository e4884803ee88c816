#pragma once
// The game's static data: the roster entry, one campaign level, and the level configuration asset
// ("Level data", "LeveldataHalloween") with the settings every placement scene reads.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/Resources.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/input/KeyCode.h"
#include "platform/ui/Sprite.h"

namespace game {

/// One roster entry; its index in the roster is the troop's identity everywhere.
struct Troop {
  platform::Ref<platform::GameObject> deployableTroops;  ///< unit template placed for this troop
  int troopCosts = 0;                                    ///< coins per unit
  std::shared_ptr<platform::ui::Sprite> buttonImage;     ///< picture on the troop buttons
  platform::Ref<platform::GameObject> button;            ///< made at run time by the troop panel
  int level = 0;                                         ///< from the store at scene start

  template <class V>
  void visit(V& v) {
    v("deployableTroops", deployableTroops);
    v("troopCosts", troopCosts);
    v("buttonImage", buttonImage);
    v("button", button);
    v("level", level);
  }
};

/// Widest enemy formation a level may describe, cells per row.
inline constexpr int kMaxFormationSize = 100;
/// Largest half side of the player's grid, cells (a 64 × 64 grid at the top).
inline constexpr int kMaxGridSize = 32;

/// One level: the enemy formation (row by row, index x × gridSize + z), coins and scene.
struct EnemyArmyLevel {
  int gridSize = 0;
  std::vector<platform::Ref<platform::GameObject>> units;  ///< empty entries leave a cell free
  int playerCoins = 0;
  std::string scene;

  template <class V>
  void visit(V& v) {
    v("gridSize", gridSize);
    v("units", units);
    v("playerCoins", playerCoins);
    v("scene", scene);
  }
};

/// The level configuration asset.
struct LevelData {
  std::string name;  ///< resource name ("Level data")
  std::vector<EnemyArmyLevel> levels;
  int armyToEdit = 0;
  std::vector<std::string> customEnemyImages;
  bool customImages = false;
  float spawnDelay = 0.1f;  ///< seconds after each spawned enemy
  bool grid = true;
  platform::Color buttonHighlight{1.0f, 0.85f, 0.2f, 1.0f};
  platform::Color tileColor{0.2f, 0.9f, 0.3f, 0.5f};
  platform::Color invalidPosition{0.95f, 0.2f, 0.2f, 0.5f};
  platform::Color removeColor{1.0f, 0.4f, 0.1f, 0.6f};
  platform::Color eraseButtonColor{1.0f, 0.4f, 0.3f, 1.0f};
  platform::Color selectedPanelColor{0.13f, 0.33f, 0.72f, 1.0f};
  platform::Color borderColor{1.0f, 1.0f, 1.0f, 0.8f};
  float demoCharacterAlpha = 0.6f;
  float buttonEffectTime = 1.2f;  ///< seconds over which the troop buttons appear
  float checkRange = 1.5f;        ///< world units
  int rotationStep = 45;          ///< degrees
  int placeRange = 200;           ///< world units
  int gridSize = 5;               ///< half the side of the player's grid, cells
  platform::KeyCode snappingKey = platform::KeyCode::LeftShift;

  template <class V>
  void visit(V& v) {
    v("levels", levels);
    v("armyToEdit", armyToEdit);
    v("customEnemyImages", customEnemyImages);
    v("customImages", customImages);
    v("spawnDelay", spawnDelay);
    v("grid", grid);
    v("buttonHighlight", buttonHighlight);
    v("tileColor", tileColor);
    v("invalidPosition", invalidPosition);
    v("removeColor", removeColor);
    v("eraseButtonColor", eraseButtonColor);
    v("selectedPanelColor", selectedPanelColor);
    v("borderColor", borderColor);
    v("demoCharacterAlpha", demoCharacterAlpha);
    v("buttonEffectTime", buttonEffectTime);
    v("checkRange", checkRange);
    v("rotationStep", rotationStep);
    v("placeRange", placeRange);
    v("gridSize", gridSize);
    v("snappingKey", snappingKey);
  }
};

/// Resource names of the two level assets.
inline constexpr const char* kCampaignLevelData = "Level data";
inline constexpr const char* kHalloweenLevelData = "LeveldataHalloween";

/// Reads a level asset file ("<name>.leveldata.json"); throws platform::ResourceError naming the
/// file and field.
std::shared_ptr<LevelData> loadLevelData(const std::string& file);
/// The same from the file's text, read elsewhere; `file` names it in errors and gives its name.
std::shared_ptr<LevelData> parseLevelData(std::string_view text, const std::string& file);
/// Registers the loader with the resources.
void registerLevelDataResource();

/// First locked roster index for a progress scene ("Desert" 4, "Forest" 6, "Outside" 9), or -1 when
/// nothing is locked.
int firstLockedTroop(const std::string& progressScene);
/// Whether roster index `troop` is locked at progress level `progressLevel` of `levels`; a progress
/// level past the last level (the campaign is complete) locks nothing.
bool troopLocked(const LevelData& data, int progressLevel, int troop);

/// Loads every troop's level from the store ("unitLevel" + index), storing 0 for a missing key.
void GetTroopsLevels(std::vector<Troop>& troops);

}  // namespace game

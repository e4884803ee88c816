/*
 * Turns level asset files into checked LevelData objects and works out troop locks and levels. The
 * loader registered with the resources calls loadLevelData, which reads the text and leaves
 * parsing, range checks and naming to parseLevelData. Failures on that path come out as
 * ResourceError with the file's name in front. Troop locks follow from the scene of the level the
 * player has reached, while troop levels come from the prefs store.
 */
#include "game/data/LevelData.h"

#include <fstream>
#include <iterator>

#include "game/data/StoreKeys.h"
#include "game/data/StoredValues.h"
#include "platform/assets/Resources.h"
#include "platform/store/PrefsStore.h"

namespace game {

namespace {

// Level assets refer to prefabs by name; they hold no objects of their own.
class AssetContext : public platform::ReadContext {
 public:
  platform::GameObject* objectAtPath(const std::string&) override { return nullptr; }
  platform::GameObject* prefab(const std::string& name) override {
    try {
      return &platform::Resources::instance().prefab(name);
    } catch (const platform::ResourceError& e) {
      // Rethrown as a FieldError because that is what parseLevelData catches around readField to
      // add the file's name.
      throw platform::FieldError(e.what());
    }
  }
  std::shared_ptr<void> resource(const std::type_info& type, const std::string& name) override {
    try {
      return platform::Resources::instance().loadTyped(std::type_index(type), name);
    } catch (const platform::ResourceError& e) {
      throw platform::FieldError(e.what());
    }
  }
};

}  // namespace

std::shared_ptr<LevelData> loadLevelData(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw platform::ResourceError(file + ": cannot be read");
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw platform::ResourceError(file + ": cannot be read");
  return parseLevelData(text, file);
}

std::shared_ptr<LevelData> parseLevelData(std::string_view text, const std::string& file) {
  platform::Json json;
  try {
    json = platform::Json::parse(text);
  } catch (const platform::Json::exception& e) {
    // Syntax errors and numbers too large for a double alike.
    throw platform::ResourceError(file + ": not valid JSON: " + e.what());
  }
  auto data = std::make_shared<LevelData>();
  AssetContext context;
  try {
    platform::readField(json, *data, context);
  } catch (const platform::FieldError& e) {
    throw platform::ResourceError(file + ": " + e.what());
  }
  for (size_t i = 0; i < data->levels.size(); ++i) {
    // Both ends are allowed: a formation 0 or 100 cells wide passes, 101 is refused.
    const EnemyArmyLevel& level = data->levels[i];
    if (level.gridSize < 0 || level.gridSize > kMaxFormationSize)
      throw platform::ResourceError(file + ": levels: [" + std::to_string(i) +
                                    "]: gridSize: must be 0 … " +
                                    std::to_string(kMaxFormationSize));
    if (level.scene.empty())
      throw platform::ResourceError(file + ": levels: [" + std::to_string(i) +
                                    "]: scene: a level needs a scene name");
  }
  if (data->gridSize < 0 || data->gridSize > kMaxGridSize)
    throw platform::ResourceError(file + ": gridSize: must be 0 … " + std::to_string(kMaxGridSize));
  // The path must end in the suffix, as its 15 characters are cut off by count: "Level
  // data.leveldata.json" has 25, which leaves the 10 of "Level data".
  const std::string stem = std::filesystem::path(file).filename().string();
  data->name = stem.substr(0, stem.size() - std::string(".leveldata.json").size());
  return data;
}

void registerLevelDataResource() {
  platform::Resources::instance().registerLoader<LevelData>(
      ".leveldata.json", [](const std::filesystem::path& p) { return loadLevelData(p.string()); });
}

int firstLockedTroop(const std::string& progressScene) {
  if (progressScene == "Desert") return 4;
  if (progressScene == "Forest") return 6;
  if (progressScene == "Outside") return 9;
  return -1;
}

bool troopLocked(const LevelData& data, int progressLevel, int troop) {
  if (progressLevel < 0 || progressLevel >= static_cast<int>(data.levels.size())) return false;
  const int first = firstLockedTroop(data.levels[static_cast<size_t>(progressLevel)].scene);
  // The test for -1 must stay, or every index would count as locked in a scene without locks. In
  // "Desert" the first locked index is 4, so troop 3 is open and troop 4 is locked.
  return first >= 0 && troop >= first;
}

void GetTroopsLevels(std::vector<Troop>& troops) {
  auto& store = platform::PrefsStore::instance();
  for (size_t i = 0; i < troops.size(); ++i) {
    // The key holds the roster position, so reordering the roster would hand stored levels to
    // other troops.
    const std::string key = StoreKeys::unitLevel(static_cast<int>(i));
    if (store.hasKey(key)) {
      troops[i].level = readStoredInt(store, key);
    } else {
      // Storing the 0 means the key exists from the first scene start on.
      store.setInt(key, 0);
      troops[i].level = 0;
    }
  }
}

}  // namespace game

/*
 * Converts between stored placements and their JSON text. Reading takes a whole file, an object
 * that maps asset names to lists of entries, while writing gives a single entry, so a written line
 * has to be put into an asset's list before it can be read back.
 */
#include "game/solver/PlacementFile.h"

#include <fstream>

#include "platform/assets/Resources.h"
#include "platform/core/FieldCodec.h"

namespace game {

namespace {

platform::Json toJson(const StoredPlacement& placement) {
  platform::Json units = platform::Json::array();
  for (const PlacedTroop& unit : placement.units)
    units.push_back({unit.troop, unit.cell});
  return {{"level", placement.level}, {"cost", placement.cost}, {"units", units}};
}

}  // namespace

PlacementBook readPlacements(const std::string& file) {
  std::ifstream in(file);
  if (!in) throw platform::ResourceError(file + ": cannot be read");
  PlacementBook book;
  try {
    const platform::Json json = platform::Json::parse(in);
    for (const auto& [asset, entries] : json.items()) {
      for (const platform::Json& entry : entries) {
        StoredPlacement placement;
        placement.level = entry.at("level").get<int>();
        // An entry without a cost reads as 0, whereas a missing level or units list throws and is
        // rethrown below with the file's name.
        placement.cost = entry.value("cost", 0);
        for (const platform::Json& unit : entry.at("units"))
          placement.units.push_back({unit.at(0).get<int>(), unit.at(1).get<int>()});
        book[asset].push_back(placement);
      }
    }
  } catch (const platform::Json::exception& e) {
    throw platform::ResourceError(file + ": " + e.what());
  }
  return book;
}

std::string placementLine(const StoredPlacement& placement) {
  return toJson(placement).dump();
}

}  // namespace game

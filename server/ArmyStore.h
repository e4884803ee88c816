#pragma once
// Army documents in the database: read, merge write under the write rules, create under a fresh
// id, and the "field >= bound" query.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "server/ArmyFields.h"
#include "server/Database.h"

namespace server {

/// A document as clients see it, rendered straight from its row: {"id": ..., "fields": {...}}
/// with only the fields it holds.
struct ArmyDocument {
  std::string id;
  std::string json;
};

class ArmyStore {
 public:
  explicit ArmyStore(Database& database) : database_(database) {}

  /// The document `id`, or nothing when it does not exist.
  std::optional<ArmyDocument> read(const std::string& id);
  /// Merge-writes `fields` (already checked by checkArmyFields) to document `id` as `caller`,
  /// creating it when absent. Returns the document after the write, or nothing when the write rules
  /// refuse it (then nothing changed).
  std::optional<ArmyDocument> mergeWrite(const std::string& caller, const std::string& id,
                                         const nlohmann::json& fields);
  /// Creates a document under a fresh id, owned by `caller`, holding `fields` (already checked).
  ArmyDocument create(const std::string& caller, const nlohmann::json& fields);
  /// Writes these (id, fields) documents, all created by `creator`, in one transaction: bulk
  /// loads for load runs and imports.
  void load(const std::string& creator,
            const std::vector<std::pair<std::string, nlohmann::json>>& documents);
  /// At most `limit` documents whose int field `field` is >= `bound`, in no promised order.
  std::vector<ArmyDocument> queryAtLeast(const ArmyField& field, std::int64_t bound, int limit);

 private:
  SqlRow upsert(SqlConnection& connection, const std::string& id, const std::string* creator,
                const nlohmann::json& fields);

  Database& database_;
};

}  // namespace server

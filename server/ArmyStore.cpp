#include "server/ArmyStore.h"

#include "server/Crypto.h"

namespace server {

namespace {

// Column lists built once from the field table; only these constant names ever reach the SQL.
std::string quotedColumns() {
  std::string columns;
  for (const auto& field : kArmyFields) {
    columns += ", \"";
    columns += field.name;
    columns += '"';
  }
  return columns;
}

const std::string& selectColumns() {
  static const std::string text = "id" + quotedColumns();
  return text;
}

// One statement for every merge write: a field left out is passed as NULL and keeps its value.
const std::string& upsertSql() {
  static const std::string text = [] {
    std::string placeholders = "$1, $2";
    std::string updates;
    int n = 3;
    for (const auto& field : kArmyFields) {
      placeholders += ", $" + std::to_string(n++);
      std::string column = "\"" + std::string(field.name) + "\"";
      if (!updates.empty()) updates += ", ";
      updates += column + " = COALESCE(excluded." + column + ", armys." + column + ")";
    }
    return "INSERT INTO armys (id, creator" + quotedColumns() + ") VALUES (" + placeholders +
           ") ON CONFLICT (id) DO UPDATE SET " + updates + " RETURNING " + selectColumns();
  }();
  return text;
}

ArmyDocument documentFromRow(const SqlRow& row) {
  ArmyDocument document;
  document.id = row[0].value_or("");
  for (std::size_t i = 0; i < kArmyFields.size(); ++i) {
    const auto& cell = row[i + 1];
    if (!cell) continue;
    const ArmyField& field = kArmyFields[i];
    std::string name(field.name);
    switch (field.type) {
      case FieldType::Int:
        document.fields[name] = cellInt(cell);
        break;
      case FieldType::String:
        document.fields[name] = *cell;
        break;
      case FieldType::IntArray:
        document.fields[name] = nlohmann::json::parse(*cell, nullptr, false);
        break;
    }
  }
  return document;
}

}  // namespace

nlohmann::json ArmyDocument::toJson() const {
  return {{"id", id}, {"fields", fields}};
}

std::optional<ArmyDocument> ArmyStore::read(const std::string& id) {
  std::optional<ArmyDocument> document;
  static const std::string sql = "SELECT " + selectColumns() + " FROM armys WHERE id = $1";
  database_.read([&](SqlConnection& connection) {
    auto rows = connection.query(sql, {id});
    if (!rows.empty()) document = documentFromRow(rows[0]);
  });
  return document;
}

ArmyDocument ArmyStore::upsert(SqlConnection& connection, const std::string& id,
                               const std::string* creator, const nlohmann::json& fields) {
  std::vector<SqlValue> params;
  params.reserve(2 + kArmyFields.size());
  params.emplace_back(id);
  params.emplace_back(creator ? SqlValue(*creator) : SqlValue());
  for (const auto& field : kArmyFields) {
    auto found = fields.find(std::string(field.name));
    if (found == fields.end()) {
      params.emplace_back();
    } else if (field.type == FieldType::Int) {
      params.emplace_back(found->get<std::int64_t>());
    } else if (field.type == FieldType::String) {
      params.emplace_back(found->get<std::string>());
    } else {
      params.emplace_back(found->dump());
    }
  }
  auto rows = connection.query(upsertSql(), params);
  if (rows.empty()) throw SqlError("merge write returned no row");
  return documentFromRow(rows[0]);
}

std::optional<ArmyDocument> ArmyStore::mergeWrite(const std::string& caller, const std::string& id,
                                                  const nlohmann::json& fields) {
  std::optional<ArmyDocument> written;
  database_.write([&](SqlConnection& connection) {
    if (caller != id) {
      // Not the account's own document: the creator owns it, anyone else only reports defenses.
      std::string sql = "SELECT creator, \"DefeseWin\", \"DefeseLost\" FROM armys WHERE id = $1";
      if (connection.dialect() == SqlDialect::Postgres) sql += " FOR UPDATE";
      auto rows = connection.query(sql, {id});
      bool owner = !rows.empty() && rows[0][0] && *rows[0][0] == caller;
      if (!owner) {
        std::int64_t win = rows.empty() ? 0 : cellInt(rows[0][1]);
        std::int64_t lost = rows.empty() ? 0 : cellInt(rows[0][2]);
        if (!otherPlayerMayWrite(fields, win, lost)) return;
      }
    }
    written = upsert(connection, id, nullptr, fields);
  });
  return written;
}

ArmyDocument ArmyStore::create(const std::string& caller, const nlohmann::json& fields) {
  ArmyDocument created;
  database_.write([&](SqlConnection& connection) {
    created = upsert(connection, randomId(), &caller, fields);
  });
  return created;
}

void ArmyStore::load(const std::string& creator,
                     const std::vector<std::pair<std::string, nlohmann::json>>& documents) {
  database_.write([&](SqlConnection& connection) {
    for (const auto& [id, fields] : documents)
      upsert(connection, id, &creator, fields);
  });
}

std::vector<ArmyDocument> ArmyStore::queryAtLeast(const ArmyField& field, std::int64_t bound,
                                                  int limit) {
  std::vector<ArmyDocument> documents;
  std::string sql = "SELECT " + selectColumns() + " FROM armys WHERE \"" + std::string(field.name) +
                    "\" >= $1 LIMIT $2";
  database_.read([&](SqlConnection& connection) {
    for (const auto& row : connection.query(sql, {bound, static_cast<std::int64_t>(limit)}))
      documents.push_back(documentFromRow(row));
  });
  return documents;
}

}  // namespace server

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

// The merge write of exactly the fields given: only their columns (and so only their indexes) are
// touched. The column names come from the field table.
std::string upsertSql(const std::vector<const ArmyField*>& written) {
  std::string columns, placeholders = "$1, $2", updates;
  int n = 3;
  for (const ArmyField* field : written) {
    std::string column(1, '"');
    column += field->name;
    column += '"';
    columns += ", " + column;
    placeholders += ", $";
    placeholders += std::to_string(n++);
    if (!updates.empty()) updates += ", ";
    updates += column + " = excluded." + column;
  }
  // With no field, the no-op update still makes RETURNING give the row.
  if (updates.empty()) updates = "id = excluded.id";
  std::string sql = "INSERT INTO armys (id, creator";
  sql += columns + ") VALUES (" + placeholders + ") ON CONFLICT (id) DO UPDATE SET " + updates +
         " RETURNING " + selectColumns();
  return sql;
}

// Renders the row as JSON text directly: ints and arrays are stored as JSON text already, so
// reads and queries never parse and re-print them.
ArmyDocument documentFromRow(const SqlRow& row) {
  ArmyDocument document;
  document.id = row[0].value_or("");
  auto quoted = [](const std::string& text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  };
  std::string& out = document.json;
  out.reserve(1024);
  out += "{\"id\":";
  out += quoted(document.id);
  out += ",\"fields\":{";
  bool first = true;
  for (std::size_t i = 0; i < kArmyFields.size(); ++i) {
    const auto& cell = row[i + 1];
    if (!cell) continue;
    if (!first) out += ',';
    first = false;
    out += '"';
    out += kArmyFields[i].name;
    out += "\":";
    out += kArmyFields[i].type == FieldType::String ? quoted(*cell) : *cell;
  }
  out += "}}";
  return document;
}

}  // namespace

std::optional<ArmyDocument> ArmyStore::read(const std::string& id) {
  std::optional<ArmyDocument> document;
  static const std::string sql = "SELECT " + selectColumns() + " FROM armys WHERE id = $1";
  database_.read([&](SqlConnection& connection) {
    auto rows = connection.query(sql, {id});
    if (!rows.empty()) document = documentFromRow(rows[0]);
  });
  return document;
}

SqlRow ArmyStore::upsert(SqlConnection& connection, const std::string& id,
                         const std::string* creator, const nlohmann::json& fields) {
  std::vector<SqlValue> params;
  std::vector<const ArmyField*> written;
  params.reserve(2 + kArmyFields.size());
  params.emplace_back(id);
  params.emplace_back(creator ? SqlValue(*creator) : SqlValue());
  // In table order, so one set of fields always gives the same statement text.
  for (const auto& field : kArmyFields) {
    auto found = fields.find(std::string(field.name));
    if (found == fields.end()) continue;
    written.push_back(&field);
    if (field.type == FieldType::Int) {
      params.emplace_back(found->get<std::int64_t>());
    } else if (field.type == FieldType::String) {
      params.emplace_back(found->get<std::string>());
    } else {
      params.emplace_back(found->dump());
    }
  }
  auto rows = connection.query(upsertSql(written), params);
  if (rows.empty()) throw SqlError("merge write returned no row");
  return std::move(rows[0]);
}

std::optional<ArmyDocument> ArmyStore::mergeWrite(const std::string& caller, const std::string& id,
                                                  const nlohmann::json& fields) {
  std::optional<SqlRow> written;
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
  // Turned into a document outside the write, so the shared commit is not held for it.
  if (!written) return std::nullopt;
  return documentFromRow(*written);
}

ArmyDocument ArmyStore::create(const std::string& caller, const nlohmann::json& fields) {
  SqlRow created;
  database_.write([&](SqlConnection& connection) {
    created = upsert(connection, randomId(), &caller, fields);
  });
  return documentFromRow(created);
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

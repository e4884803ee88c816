#pragma once
// SqlConnection over one PostgreSQL connection (libpqxx); statements are prepared once per
// connection.

#include <map>
#include <memory>
#include <string>

#include "server/Sql.h"

namespace server {

/// One PostgreSQL connection, opened from a postgresql:// URL.
class PgConnection : public SqlConnection {
 public:
  /// Connects; throws SqlError (without the URL, which may hold a password) on failure.
  explicit PgConnection(const std::string& url);
  ~PgConnection() override;
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  SqlRows query(std::string_view sql, const std::vector<SqlValue>& params) override;
  void begin(bool forWrite) override;
  void commit() override;
  void rollback() override;
  bool healthy() const override;
  SqlDialect dialect() const override { return SqlDialect::Postgres; }

 private:
  struct Link;  // the libpqxx connection and the open transaction
  std::unique_ptr<Link> link_;
  std::map<std::string, std::string, std::less<>> prepared_;  // statement text -> name
  bool broken_ = false;
};

}  // namespace server

#pragma once
// The small SQL surface the server's stores are written against, so the same account and army logic
// runs on SQLite and on PostgreSQL. Statements use $1, $2, ... placeholders on both.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace server {

/// A statement parameter: SQL NULL, an integer or a text.
using SqlValue = std::variant<std::monostate, std::int64_t, std::string>;
/// One result row in text form; an empty optional is SQL NULL.
using SqlRow = std::vector<std::optional<std::string>>;
using SqlRows = std::vector<SqlRow>;

/// Which SQL engine a connection speaks to, for the few statements that differ.
enum class SqlDialect { Sqlite, Postgres };

/// A failed statement. `uniqueViolation` marks a broken UNIQUE or PRIMARY KEY constraint.
class SqlError : public std::runtime_error {
 public:
  SqlError(const std::string& what, bool uniqueViolation = false)
      : std::runtime_error(what), uniqueViolation(uniqueViolation) {}
  bool uniqueViolation;
};

/// One open database connection, used by one thread at a time.
class SqlConnection {
 public:
  virtual ~SqlConnection() = default;
  /// Runs one statement with its parameters and returns every row it yields.
  virtual SqlRows query(std::string_view sql, const std::vector<SqlValue>& params = {}) = 0;
  /// Starts a transaction; `forWrite` takes the write lock at once where the engine has one.
  virtual void begin(bool forWrite) = 0;
  virtual void commit() = 0;
  virtual void rollback() = 0;
  /// False once the connection is lost; the pool then replaces it.
  virtual bool healthy() const { return true; }
  virtual SqlDialect dialect() const = 0;
};

/// Prepared statements a connection keeps at most before it starts afresh.
inline constexpr std::size_t kMaxStatements = 256;

/// Integer value of a result cell (0 for NULL).
std::int64_t cellInt(const std::optional<std::string>& cell);

}  // namespace server

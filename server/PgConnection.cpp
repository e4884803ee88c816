#include "server/PgConnection.h"

#include <pqxx/pqxx>

namespace server {

struct PgConnection::Link {
  explicit Link(const std::string& url) : connection(url) {}
  pqxx::connection connection;
  std::unique_ptr<pqxx::work> transaction;
};

PgConnection::PgConnection(const std::string& url) {
  try {
    link_ = std::make_unique<Link>(url);
  } catch (const std::exception& e) {
    throw SqlError(std::string("cannot connect to PostgreSQL: ") + e.what());
  }
}

PgConnection::~PgConnection() {
  try {
    link_.reset();
  } catch (...) {
  }
}

bool PgConnection::healthy() const {
  return !broken_ && link_ && link_->connection.is_open();
}

SqlRows PgConnection::query(std::string_view sql, const std::vector<SqlValue>& params) {
  // libpq takes text parameters; a null pointer is SQL NULL.
  std::vector<std::string> texts(params.size());
  std::vector<const char*> pointers(params.size(), nullptr);
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (auto* number = std::get_if<std::int64_t>(&params[i])) {
      texts[i] = std::to_string(*number);
      pointers[i] = texts[i].c_str();
    } else if (auto* text = std::get_if<std::string>(&params[i])) {
      pointers[i] = text->c_str();
    }
  }
  try {
    auto found = prepared_.find(sql);
    if (found == prepared_.end()) {
      // As on SQLite, a bound on the cached statements.
      if (prepared_.size() >= kMaxStatements) {
        for (const auto& [text, name] : prepared_)
          link_->connection.unprepare(name);
        prepared_.clear();
      }
      std::string name = std::to_string(prepared_.size());
      name.insert(0, 1, 's');
      link_->connection.prepare(name, std::string(sql));
      found = prepared_.emplace(std::string(sql), name).first;
    }
    pqxx::result result;
    if (link_->transaction) {
      result = link_->transaction->exec_prepared(found->second,
                                                 pqxx::prepare::make_dynamic_params(pointers));
    } else {
      pqxx::nontransaction once(link_->connection);
      result = once.exec_prepared(found->second, pqxx::prepare::make_dynamic_params(pointers));
    }
    SqlRows rows;
    rows.reserve(result.size());
    for (const auto& r : result) {
      SqlRow row(r.size());
      for (std::size_t c = 0; c < r.size(); ++c) {
        if (!r[static_cast<pqxx::row::size_type>(c)].is_null())
          row[c] = std::string(r[static_cast<pqxx::row::size_type>(c)].c_str());
      }
      rows.push_back(std::move(row));
    }
    return rows;
  } catch (const pqxx::unique_violation& e) {
    throw SqlError(e.what(), true);
  } catch (const pqxx::broken_connection& e) {
    broken_ = true;
    throw SqlError(std::string("PostgreSQL connection lost: ") + e.what());
  } catch (const pqxx::sql_error& e) {
    throw SqlError(e.what());
  } catch (const pqxx::failure& e) {
    broken_ = true;
    throw SqlError(e.what());
  }
}

void PgConnection::begin(bool) {
  try {
    link_->transaction = std::make_unique<pqxx::work>(link_->connection);
  } catch (const std::exception& e) {
    broken_ = true;
    throw SqlError(e.what());
  }
}

void PgConnection::commit() {
  try {
    if (link_->transaction) link_->transaction->commit();
    link_->transaction.reset();
  } catch (const std::exception& e) {
    link_->transaction.reset();
    broken_ = !link_->connection.is_open();
    throw SqlError(e.what());
  }
}

void PgConnection::rollback() {
  try {
    if (link_->transaction) link_->transaction->abort();
  } catch (...) {
  }
  link_->transaction.reset();
}

}  // namespace server

#include "server/Database.h"

#include <spdlog/spdlog.h>

#include <chrono>
#include <stdexcept>

#include "server/PgConnection.h"
#include "server/SqliteConnection.h"

namespace server {

namespace {

// Each entry brings the schema from its index to the next version. Never edit a released entry:
// append a new one.
const std::vector<std::vector<std::string>> kMigrations = {
    {
        "CREATE TABLE accounts (id TEXT PRIMARY KEY, email TEXT UNIQUE, password_hash TEXT, "
        "display_name TEXT NOT NULL DEFAULT '', created_at BIGINT NOT NULL)",
        "CREATE TABLE sessions (token_hash TEXT PRIMARY KEY, user_id TEXT NOT NULL REFERENCES "
        "accounts(id), expires_at BIGINT NOT NULL)",
        "CREATE INDEX sessions_user ON sessions (user_id)",
        "CREATE TABLE password_resets (token_hash TEXT PRIMARY KEY, user_id TEXT NOT NULL "
        "REFERENCES accounts(id), expires_at BIGINT NOT NULL)",
        "CREATE INDEX password_resets_user ON password_resets (user_id)",
        "CREATE TABLE armys (id TEXT PRIMARY KEY, creator TEXT, \"ArmyName\" TEXT, "
        "\"ArmyLevel\" INTEGER, \"DefeseWin\" INTEGER, \"DefeseLost\" INTEGER, "
        "\"ArmyAtkCell\" INTEGER, \"ArmyDefCell\" INTEGER, \"uid\" TEXT, \"TroopsLevels\" TEXT, "
        "\"ArmyArray\" TEXT, \"userLevels\" INTEGER, \"userGems\" INTEGER, "
        "\"atkPotions\" INTEGER, \"defPotions\" INTEGER)",
        // One partial index per int field serves "field >= bound" queries on any of them.
        "CREATE INDEX armys_ArmyLevel ON armys (\"ArmyLevel\") WHERE \"ArmyLevel\" IS NOT NULL",
        "CREATE INDEX armys_DefeseWin ON armys (\"DefeseWin\") WHERE \"DefeseWin\" IS NOT NULL",
        "CREATE INDEX armys_DefeseLost ON armys (\"DefeseLost\") WHERE \"DefeseLost\" IS NOT NULL",
        "CREATE INDEX armys_ArmyAtkCell ON armys (\"ArmyAtkCell\") WHERE \"ArmyAtkCell\" IS NOT "
        "NULL",
        "CREATE INDEX armys_ArmyDefCell ON armys (\"ArmyDefCell\") WHERE \"ArmyDefCell\" IS NOT "
        "NULL",
        "CREATE INDEX armys_userLevels ON armys (\"userLevels\") WHERE \"userLevels\" IS NOT NULL",
        "CREATE INDEX armys_userGems ON armys (\"userGems\") WHERE \"userGems\" IS NOT NULL",
        "CREATE INDEX armys_atkPotions ON armys (\"atkPotions\") WHERE \"atkPotions\" IS NOT NULL",
        "CREATE INDEX armys_defPotions ON armys (\"defPotions\") WHERE \"defPotions\" IS NOT NULL",
    },
};

}  // namespace

struct Database::Job {
  const std::function<void(SqlConnection&)>* work;
  std::exception_ptr error;
  bool done = false;
  std::condition_variable finished;  // each caller is woken alone, not with every waiter
};

DatabaseUrl DatabaseUrl::parse(const std::string& text) {
  DatabaseUrl url;
  if (text.rfind("sqlite:", 0) == 0 && text.size() > 7) {
    url.dialect = SqlDialect::Sqlite;
    url.target = text.substr(7);
  } else if (text.rfind("postgresql://", 0) == 0 || text.rfind("postgres://", 0) == 0) {
    url.dialect = SqlDialect::Postgres;
    url.target = text;
  } else {
    throw std::invalid_argument("--db must be sqlite:PATH or postgresql://...");
  }
  return url;
}

int Database::schemaVersion() {
  return static_cast<int>(kMigrations.size());
}

Database::Database(const DatabaseUrl& url, int poolSize, int walRestartFrames)
    : url_(url),
      dialect_(url.dialect),
      poolSize_(std::max(1, poolSize)),
      walRestartFrames_(walRestartFrames) {
  auto first = connect();
  migrate(*first);
  idle_.push_back(std::move(first));
  open_ = 1;
  if (dialect_ == SqlDialect::Sqlite) {
    writer_ = std::make_unique<SqliteConnection>(url_.target, true);
    committer_ = std::thread([this] { commitLoop(); });
    checkpointer_ = std::thread([this] { checkpointLoop(); });
  }
}

Database::~Database() {
  {
    std::lock_guard lock(queueMutex_);
    stopping_ = true;
  }
  workQueued_.notify_all();
  stopAsked_.notify_all();
  if (committer_.joinable()) committer_.join();
  if (checkpointer_.joinable()) checkpointer_.join();
}

std::unique_ptr<SqlConnection> Database::connect(bool writer) {
  if (dialect_ == SqlDialect::Sqlite)
    return std::make_unique<SqliteConnection>(url_.target, writer);
  return std::make_unique<PgConnection>(url_.target);
}

void Database::migrate(SqlConnection& connection) {
  connection.begin(true);
  try {
    // Several instances may start at once on one PostgreSQL database: one migrates, the others
    // wait here and then find the schema current.
    if (dialect_ == SqlDialect::Postgres)
      connection.query("SELECT pg_advisory_xact_lock(87870014)");
    connection.query("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    auto rows = connection.query("SELECT version FROM schema_version");
    int version = 0;
    if (rows.empty()) {
      connection.query("INSERT INTO schema_version (version) VALUES (0)");
    } else {
      version = static_cast<int>(cellInt(rows[0][0]));
    }
    if (version > schemaVersion()) {
      throw SqlError("the database schema (version " + std::to_string(version) +
                     ") is newer than this server (version " + std::to_string(schemaVersion()) +
                     "): run a newer ironfield-server");
    }
    for (int v = version; v < schemaVersion(); ++v) {
      for (const auto& statement : kMigrations[static_cast<std::size_t>(v)])
        connection.query(statement);
    }
    connection.query("UPDATE schema_version SET version = $1",
                     {static_cast<std::int64_t>(schemaVersion())});
    connection.commit();
  } catch (...) {
    connection.rollback();
    throw;
  }
}

void Database::read(const std::function<void(SqlConnection&)>& work) {
  std::unique_ptr<SqlConnection> connection;
  {
    std::unique_lock lock(poolMutex_);
    poolFree_.wait(lock, [this] { return !idle_.empty() || open_ < poolSize_; });
    if (!idle_.empty()) {
      connection = std::move(idle_.back());
      idle_.pop_back();
    } else {
      ++open_;
    }
  }
  auto giveBack = [&] {
    std::lock_guard lock(poolMutex_);
    if (connection && connection->healthy()) {
      idle_.push_back(std::move(connection));
    } else {
      --open_;
    }
    poolFree_.notify_one();
  };
  try {
    if (!connection) connection = connect();
    work(*connection);
  } catch (...) {
    giveBack();
    throw;
  }
  giveBack();
}

void Database::write(const std::function<void(SqlConnection&)>& work) {
  if (dialect_ == SqlDialect::Postgres) {
    read([&](SqlConnection& connection) {
      connection.begin(true);
      try {
        work(connection);
        connection.commit();
      } catch (...) {
        connection.rollback();
        throw;
      }
    });
    return;
  }
  Job job{&work, nullptr, false, {}};
  {
    std::unique_lock lock(queueMutex_);
    queue_.push_back(&job);
    workQueued_.notify_one();
    job.finished.wait(lock, [&] { return job.done; });
  }
  if (job.error) std::rethrow_exception(job.error);
}

void Database::checkpointLoop() {
  std::unique_ptr<SqlConnection> connection;
  try {
    connection = connect();
  } catch (const std::exception& e) {
    spdlog::error("SQLite checkpoints cannot start: {}", e.what());
    return;
  }
  std::unique_lock lock(queueMutex_);
  while (!stopping_) {
    stopAsked_.wait_for(lock, std::chrono::milliseconds(200));
    if (stopping_) break;
    lock.unlock();
    // PASSIVE never waits for readers or the writer; what it cannot copy now it copies next time.
    try {
      connection->query("PRAGMA wal_checkpoint(PASSIVE)");
    } catch (const std::exception& e) {
      spdlog::warn("SQLite checkpoint failed: {}", e.what());
    }
    lock.lock();
  }
}

void Database::commitLoop() {
  constexpr std::size_t kMaxBatch = 256;
  for (;;) {
    std::vector<Job*> batch;
    {
      std::unique_lock lock(queueMutex_);
      workQueued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      while (!queue_.empty() && batch.size() < kMaxBatch) {
        batch.push_back(queue_.front());
        queue_.pop_front();
      }
    }
    // Each write runs inside a savepoint, so one refused or failing write leaves the others.
    std::exception_ptr batchError;
    try {
      writer_->begin(true);
      for (Job* job : batch) {
        writer_->query("SAVEPOINT job");
        try {
          (*job->work)(*writer_);
          writer_->query("RELEASE job");
        } catch (...) {
          job->error = std::current_exception();
          writer_->query("ROLLBACK TO job");
          writer_->query("RELEASE job");
        }
      }
      writer_->commit();
    } catch (...) {
      batchError = std::current_exception();
      writer_->rollback();
    }
    {
      std::lock_guard lock(queueMutex_);
      for (Job* job : batch) {
        if (batchError && !job->error) job->error = batchError;
        job->done = true;
        job->finished.notify_one();
      }
    }
    // Under a steady stream of writes the background checkpoints never catch up with the log's
    // end, so SQLite never starts the log afresh and it grows without bound (hundreds of MB in
    // seconds), each commit then extending the file. Past a bound the writer, between batches and
    // so with no commit of its own under way, copies the rest and restarts the log.
    // (It fails while the background checkpoint runs; the next batch tries again.)
    if (writer_->walFrames() > walRestartFrames_ && !writer_->checkpointAndRestart())
      spdlog::debug("SQLite log restart put off");
  }
}

}  // namespace server

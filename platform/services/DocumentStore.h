#pragma once
// The document database the online mode keeps army documents in: collections of documents named
// by string ids, each a map of fields holding ints, strings or int arrays. The game reaches it
// through references (collection, document), merge writes that it does not wait for, and reads
// and queries that answer through tasks whose continuations run on the main thread.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/services/Task.h"

namespace platform {

/// A field's value: the game writes 32-bit ints, strings and int arrays; ints read back wider.
using FieldValue = std::variant<std::int64_t, std::string, std::vector<std::int64_t>>;
/// A document's fields by name.
using FieldMap = std::map<std::string, FieldValue>;

/// Text form of a value: ints in plain decimal, strings as they are, arrays as "[1, -1, 3]".
std::string fieldText(const FieldValue& value);
/// A value taken as an int through its text form ("+12" and " 4" read as 12 and 4); 0 when the text
/// is not an int in the 32-bit range.
int fieldInt(const FieldValue& value);
/// The entries of an array value; an int or a string reads as a list of that one int.
std::vector<std::int64_t> fieldList(const FieldValue& value);
/// Field builders for the writers.
inline FieldValue intField(std::int64_t value) {
  return FieldValue(value);
}
FieldValue intArrayField(const std::vector<int>& values);

/// What a read returned: a document id and, when the document exists, its fields.
struct DocumentSnapshot {
  std::string id;
  bool exists = false;
  FieldMap fields;

  /// The field map; absent when the document does not exist.
  std::optional<FieldMap> toDictionary() const {
    return exists ? std::optional<FieldMap>(fields) : std::nullopt;
  }
};

/// What a query returned: the documents in the store's order.
struct QuerySnapshot {
  std::vector<DocumentSnapshot> documents;
};

class DocumentStore;

/// A document of a collection, whether or not it exists yet.
class DocumentReference {
 public:
  DocumentReference() = default;
  DocumentReference(DocumentStore* store, std::string collection, std::string id, bool fresh)
      : store_(store), collection_(std::move(collection)), id_(std::move(id)), fresh_(fresh) {}

  /// The document's id (for log lines).
  const std::string& id() const { return id_; }
  const std::string& collection() const { return collection_; }
  /// True for a reference made by CollectionReference::newDocument() (a fresh generated id).
  bool fresh() const { return fresh_; }

  /// Merge write: sets the given fields, keeps the others, creates the document when absent.
  /// Callers may leave the outcome alone (a refused or failed write is logged either way) or
  /// follow the task to keep a write that did not reach the store.
  Task<NoResult> setMerge(const FieldMap& fields) const;
  /// Reads the document.
  Task<DocumentSnapshot> getSnapshot() const;

 private:
  DocumentStore* store_ = nullptr;
  std::string collection_;
  std::string id_;
  bool fresh_ = false;
};

/// A collection of the store.
class CollectionReference {
 public:
  CollectionReference(DocumentStore* store, std::string path)
      : store_(store), path_(std::move(path)) {}

  const std::string& path() const { return path_; }
  /// The document with this id.
  DocumentReference document(const std::string& id) const;
  /// A document under a freshly generated unique id.
  DocumentReference newDocument() const;
  /// At most `limit` documents whose int field `field` is at least `bound`; documents without the
  /// field are left out; no order is promised.
  Task<QuerySnapshot> whereAtLeast(const std::string& field, std::int64_t bound, int limit) const;

 private:
  DocumentStore* store_ = nullptr;
  std::string path_;
};

/// The document database (embedded SQLite file, or the online server).
class DocumentStore {
 public:
  virtual ~DocumentStore() = default;

  /// The process-wide store (see OnlineServices for which one).
  static DocumentStore& instance();

  /// The collection at this path.
  CollectionReference collection(const std::string& path) { return {this, path}; }

  // Backend operations behind the references.

  /// A new unique document id (20 characters of A-Z, a-z, 0-9).
  virtual std::string newDocumentId() = 0;
  /// Succeeds once the store holds the write; fails with the store's text when it was refused
  /// or did not arrive.
  virtual Task<NoResult> mergeWrite(const DocumentReference& doc, const FieldMap& fields) = 0;
  virtual Task<DocumentSnapshot> read(const DocumentReference& doc) = 0;
  virtual Task<QuerySnapshot> queryAtLeast(const std::string& collection, const std::string& field,
                                           std::int64_t bound, int limit) = 0;
};

}  // namespace platform

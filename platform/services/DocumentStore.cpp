#include "platform/services/DocumentStore.h"

#include <charconv>
#include <limits>

#include "platform/services/OnlineServices.h"

namespace platform {

std::string fieldText(const FieldValue& value) {
  if (const auto* number = std::get_if<std::int64_t>(&value)) return std::to_string(*number);
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  std::string out = "[";
  for (std::int64_t entry : std::get<std::vector<std::int64_t>>(value)) {
    if (out.size() > 1) out += ", ";
    out += std::to_string(entry);
  }
  return out + "]";
}

int fieldInt(const FieldValue& value) {
  std::string text = fieldText(value);
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return 0;
  if (text[begin] == '+') ++begin;
  size_t end = text.find_last_not_of(" \t") + 1;
  if (begin >= end) return 0;
  std::int64_t parsed = 0;
  auto [ptr, ec] = std::from_chars(text.data() + begin, text.data() + end, parsed);
  if (ec != std::errc() || ptr != text.data() + end) return 0;
  if (parsed < std::numeric_limits<int>::min() || parsed > std::numeric_limits<int>::max())
    return 0;
  return static_cast<int>(parsed);
}

std::vector<std::int64_t> fieldList(const FieldValue& value) {
  if (const auto* list = std::get_if<std::vector<std::int64_t>>(&value)) return *list;
  return {static_cast<std::int64_t>(fieldInt(value))};
}

FieldValue intArrayField(const std::vector<int>& values) {
  return FieldValue(std::vector<std::int64_t>(values.begin(), values.end()));
}

Task<NoResult> DocumentReference::setMerge(const FieldMap& fields) const {
  if (!store_) return Task<NoResult>::failedWith("no document store");
  return store_->mergeWrite(*this, fields);
}

Task<DocumentSnapshot> DocumentReference::getSnapshot() const {
  if (!store_) return Task<DocumentSnapshot>::failedWith("no document store");
  return store_->read(*this);
}

DocumentReference CollectionReference::document(const std::string& id) const {
  return {store_, path_, id, false};
}

DocumentReference CollectionReference::newDocument() const {
  return {store_, path_, store_->newDocumentId(), true};
}

Task<QuerySnapshot> CollectionReference::whereAtLeast(const std::string& field, std::int64_t bound,
                                                      int limit) const {
  return store_->queryAtLeast(path_, field, bound, limit);
}

DocumentStore& DocumentStore::instance() {
  return OnlineServices::documents();
}

}  // namespace platform

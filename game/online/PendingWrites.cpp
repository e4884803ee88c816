#include "game/online/PendingWrites.h"

#include <string>

#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "game/online/OnlineDocuments.h"
#include "platform/store/PrefsStore.h"

namespace game {

namespace {

using Json = nlohmann::json;
using platform::FieldMap;
using platform::FieldValue;

Json toJson(const FieldValue& value) {
  if (const auto* i = std::get_if<std::int64_t>(&value)) return *i;
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  return std::get<std::vector<std::int64_t>>(value);
}

// A kept value the game wrote itself; anything else (a hand-edited store) is dropped.
std::optional<FieldValue> fromJson(const Json& value) {
  if (value.is_number_integer()) return FieldValue(value.get<std::int64_t>());
  if (value.is_string()) return FieldValue(value.get<std::string>());
  if (value.is_array()) {
    std::vector<std::int64_t> list;
    for (const Json& entry : value) {
      if (!entry.is_number_integer()) return std::nullopt;
      list.push_back(entry.get<std::int64_t>());
    }
    return FieldValue(std::move(list));
  }
  return std::nullopt;
}

Json load() {
  const std::string text = platform::PrefsStore::instance().getString(PendingWrites::kKey);
  if (text.empty()) return Json::array();
  Json list = Json::parse(text, nullptr, false);
  if (!list.is_array()) {
    spdlog::error("The kept online writes (\"{}\") are unreadable and were dropped",
                  PendingWrites::kKey);
    return Json::array();
  }
  return list;
}

void save(const Json& list) {
  platform::PrefsStore& store = platform::PrefsStore::instance();
  if (list.empty()) {
    store.deleteKey(PendingWrites::kKey);
  } else {
    store.setString(PendingWrites::kKey, list.dump());
  }
}

Json* entryOf(Json& list, std::string_view collection, std::string_view id) {
  for (Json& entry : list) {
    if (entry.is_object() && entry.value("collection", "") == collection &&
        entry.value("id", "") == id && entry.contains("fields") && entry["fields"].is_object())
      return &entry;
  }
  return nullptr;
}

void keep(const platform::DocumentReference& doc, const FieldMap& fields) {
  Json list = load();
  Json* entry = entryOf(list, doc.collection(), doc.id());
  if (!entry) {
    list.push_back(
        {{"collection", doc.collection()}, {"id", doc.id()}, {"fields", Json::object()}});
    entry = &list.back();
  }
  for (const auto& [name, value] : fields)
    (*entry)["fields"][name] = toJson(value);
  save(list);
}

// Forgets the fields the store now holds, unless a newer write replaced their kept value.
void forget(const platform::DocumentReference& doc, const FieldMap& fields) {
  Json list = load();
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (&list[i] != entryOf(list, doc.collection(), doc.id())) continue;
    Json& kept = list[i]["fields"];
    for (const auto& [name, value] : fields) {
      if (kept.contains(name) && kept[name] == toJson(value)) kept.erase(name);
    }
    if (kept.empty()) list.erase(i);
    save(list);
    return;
  }
}

}  // namespace

void PendingWrites::send(const platform::DocumentReference& doc, const FieldMap& fields,
                         std::function<void(bool stored)> done) {
  keep(doc, fields);
  doc.setMerge(fields).continueWithOnMainThread(
      [doc, fields, done](const platform::Task<platform::NoResult>& task) {
        const bool stored = !task.isFaulted() && !task.isCanceled();
        if (stored) {
          forget(doc, fields);
        } else if (task.isFaulted() && !platform::ServiceErrors::isTransient(task.errorCode())) {
          // Sending it again would be refused again, at every start, for ever.
          forget(doc, fields);
          spdlog::warn("Write to {}/{} refused by the store and dropped: {} ({})", doc.collection(),
                       doc.id(), task.errorMessage(), task.errorCode());
        } else {
          spdlog::warn("Write to {}/{} kept on this device, to be sent again: {}", doc.collection(),
                       doc.id(), task.errorMessage());
        }
        if (done) done(stored);
      });
}

void PendingWrites::flush() {
  for (const Json& entry : load()) {
    if (!entry.is_object() || !entry.contains("fields") || !entry["fields"].is_object()) continue;
    const std::string collection = entry.value("collection", "");
    const std::string id = entry.value("id", "");
    if (collection.empty() || id.empty()) continue;
    // Kept fields may come from writes made at different times: each goes alone, so one the
    // store now refuses (a count someone else moved on) does not take the others with it.
    const platform::DocumentReference doc = OnlineDocuments::GetDocumentReference(collection, id);
    for (const auto& [name, value] : entry["fields"].items()) {
      if (auto field = fromJson(value)) send(doc, {{name, std::move(*field)}});
    }
  }
}

int PendingWrites::count() {
  return static_cast<int>(load().size());
}

FieldMap PendingWrites::kept(std::string_view collection, std::string_view id) {
  Json list = load();
  FieldMap fields;
  if (const Json* entry = entryOf(list, collection, id)) {
    for (const auto& [name, value] : (*entry)["fields"].items()) {
      if (auto field = fromJson(value)) fields.emplace(name, std::move(*field));
    }
  }
  return fields;
}

}  // namespace game

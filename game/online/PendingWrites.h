#pragma once
// Writes to army documents that must not be lost: each one is kept in the device store before it
// is sent and forgotten only once the document store answers that it holds it. A write that did
// not arrive (no network, server down or in trouble, no answer) stays kept and is sent again by
// flush, which the online scenes call when they start; one the store refuses is dropped. A newer
// write of the same field replaces the kept value.

#include <functional>
#include <string_view>

#include "platform/services/DocumentStore.h"

namespace game {

/// The device's queue of document writes not yet confirmed by the store.
struct PendingWrites {
  PendingWrites() = delete;

  /// Store key of the queue: JSON, a list of {"collection", "id", "fields"}.
  static constexpr std::string_view kKey = "pendingWrites";

  /// Keeps a merge write of `fields` to `doc`, sends it, and forgets it once stored; `done` runs
  /// on the main thread with whether the store holds it.
  static void send(const platform::DocumentReference& doc, const platform::FieldMap& fields,
                   std::function<void(bool stored)> done = nullptr);
  /// Sends every kept write again (the online scenes' start).
  static void flush();
  /// Number of documents with kept writes.
  static int count();
  /// The kept fields of document `id` of `collection` (empty when none).
  static platform::FieldMap kept(std::string_view collection, std::string_view id);
};

}  // namespace game

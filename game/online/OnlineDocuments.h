#pragma once
// The document calls every online controller makes on its own collection: the store, the
// collection, a document, and the timed write (a merge write that is not awaited, a fixed wait,
// then the controller's closing step).

#include <functional>
#include <string>

#include "platform/services/DocumentStore.h"
#include "platform/time/Sequence.h"

namespace game {

/// Shared by Menu, GetArmysPublished, CreateArmyPlacer and CharacterPlacementOnline.
struct OnlineDocuments {
  OnlineDocuments() = delete;

  /// The store's default instance.
  static platform::DocumentStore& db() { return platform::DocumentStore::instance(); }
  /// Collection `collectionPath` of the store.
  static platform::CollectionReference GetCollectionReference(const std::string& collectionPath) {
    return db().collection(collectionPath);
  }
  /// Document `documentId` of the collection.
  static platform::DocumentReference GetDocumentReference(const std::string& collectionPath,
                                                          const std::string& documentId) {
    return GetCollectionReference(collectionPath).document(documentId);
  }
  /// The timed write to start on the owning controller: merge write of `data` to `doc`, then
  /// `afterWrite` at once, then after `waitSeconds` of game time `closing`; both may be empty.
  /// The write's outcome is not awaited: the closing step runs either way.
  static platform::Sequence WriteDoc(platform::DocumentReference doc, platform::FieldMap data,
                                     float waitSeconds, std::function<void()> afterWrite,
                                     std::function<void()> closing);
};

}  // namespace game

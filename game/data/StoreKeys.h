#pragma once
// Every key the game keeps in the prefs store, spelled exactly as stored (keys are case-sensitive).

#include <array>
#include <string>
#include <string_view>

namespace game::StoreKeys {

// Progress (int unless noted).

/// The player's gem balance.
inline constexpr std::string_view kPlayerGems = "playerGems";
/// Index of the furthest unlocked campaign level; levels 0 … level are open.
inline constexpr std::string_view kLevel = "level";
/// Prefix of the troop level keys: unitLevel0, unitLevel1, …
inline constexpr std::string_view kUnitLevelPrefix = "unitLevel";
/// Prefix of the kill counters: "killedBy" + the tag of the side that died.
inline constexpr std::string_view kKilledByPrefix = "killedBy";
/// Number of the player's units that died.
inline constexpr std::string_view kKilledByEnemy = "killedByEnemy";
/// Number of opposing units that died.
inline constexpr std::string_view kKilledByKnight = "killedByKnight";
/// Present (value 1) once the rating reward has been paid; only its presence counts.
inline constexpr std::string_view kPlayerRewardReview = "playerRewardReview";
/// Running total of the amounts received through daily reward claims.
inline constexpr std::string_view kMyRewardKey = "MY_REWARD_KEY";

/// Troop level key of a roster index: "unitLevel" + index in decimal.
inline std::string unitLevel(int rosterIndex) {
  return std::string(kUnitLevelPrefix) + std::to_string(rosterIndex);
}
/// Kill counter of the units carrying this tag: "Enemy" → "killedByEnemy", "Knight" →
/// "killedByKnight".
inline std::string killedBy(std::string_view tag) {
  return std::string(kKilledByPrefix) + std::string(tag);
}

// Online play.

/// String: account id of the signed-in player; present once the player has signed in here.
inline constexpr std::string_view kUserId = "UserId";
/// String: the player's army name.
inline constexpr std::string_view kUserName = "userName";
/// Attack potions held.
inline constexpr std::string_view kAtkPotions = "atkPotions";
/// Health potions held.
inline constexpr std::string_view kDefPotions = "defPotions";
/// String: transaction ids of the latest purchases granted, separated by spaces, newest last
/// (kGrantedPurchasesKept at most). Written in the same transaction as the potions a purchase
/// grants, so a purchase the store hands over again is recognised and not granted twice.
inline constexpr std::string_view kGrantedPurchases = "grantedPurchases";
/// How many granted transaction ids kGrantedPurchases keeps.
inline constexpr int kGrantedPurchasesKept = 32;
/// Defense wins not yet collected.
inline constexpr std::string_view kDefenses = "Defenses";
/// Defenses lost.
inline constexpr std::string_view kAttacks = "Attacks";
/// Sum of the troop levels of the whole roster.
inline constexpr std::string_view kArmyLevel = "armyLevel";
/// Sum over the roster of the level-scaled damage, truncated.
inline constexpr std::string_view kArmyAttack = "armyAttack";
/// Sum over the roster of the level-scaled health, truncated.
inline constexpr std::string_view kArmyHealth = "armyHealth";
/// Int array (IntArrayPrefs): the saved defense army, one int per grid cell.
inline constexpr std::string_view kPlayerArmy = "PlayerArmy";

// Settings: ints, then floats.

/// Graphics quality level index.
inline constexpr std::string_view kQualityLevel = "QualityLevel";
/// Anti-aliasing sample count: 0, 2, 4 or 8.
inline constexpr std::string_view kAntiAliasing = "AntiAliasing";
/// Vertical sync count.
inline constexpr std::string_view kVsync = "Vsync";
/// Texture resolution reduction (0 = full resolution).
inline constexpr std::string_view kTextureQuality = "textureQuality";
/// Skinning quality: 0, 1 or 2 for 1, 2 or 4 bone weights.
inline constexpr std::string_view kBlendWeights = "blendWeights";
/// 0 = off, 1 = on, 2 = forced on.
inline constexpr std::string_view kAnisotropicFiltering = "anisotropicFiltering";
/// Shadow distance in world units.
inline constexpr std::string_view kShadowDistance = "shadowDistance";
/// Half the number of shadow cascades: 0, 1 or 2 for 0, 2 or 4.
inline constexpr std::string_view kShadowCascades = "shadowCascades";
/// 0 or 1: the two shadow projection modes.
inline constexpr std::string_view kShadowProjection = "shadowProjection";
/// Float: grey level of the ambient light, 0 to 1.
inline constexpr std::string_view kAmbientLight = "ambientLight";
/// Float: master volume, 0 to 1.
inline constexpr std::string_view kVolume = "volume";
/// Float: camera move speed; a stored 0 means the settings are not initialised yet.
inline constexpr std::string_view kCamMoveSpeed = "camMoveSpeed";
/// Float: camera zoom speed.
inline constexpr std::string_view kCamZoomSpeed = "camZoomSpeed";
/// Float: camera rotation sensitivity.
inline constexpr std::string_view kCamMouseSensitivity = "camMouseSensitivity";
/// Float: limit of the camera's pitch, in degrees.
inline constexpr std::string_view kCamClampAngle = "camClampAngle";

/// The int settings keys, written together by the settings initialisation.
inline constexpr std::array kSettingsIntKeys = {
    kQualityLevel,         kAntiAliasing,   kVsync,          kTextureQuality,   kBlendWeights,
    kAnisotropicFiltering, kShadowDistance, kShadowCascades, kShadowProjection,
};
/// The float settings keys, written together by the settings initialisation.
inline constexpr std::array kSettingsFloatKeys = {
    kAmbientLight, kVolume, kCamMoveSpeed, kCamZoomSpeed, kCamMouseSensitivity, kCamClampAngle,
};

// Keys that the rate-this-app popup and the daily-rewards service manage themselves, in the same
// store; listed so that no game key takes their names.

/// Managed by the rate popup or the daily rewards.
inline constexpr std::string_view kFirstShow = "FirstShow";
/// Managed by the rate popup or the daily rewards.
inline constexpr std::string_view kNrOfEvents = "NrOfEvents";
/// Managed by the rate popup or the daily rewards.
inline constexpr std::string_view kNrOfSessions = "NrOfSessions";
/// Managed by the rate popup or the daily rewards.
inline constexpr std::string_view kTimeSinceOpen = "TimeSinceOpen";
/// Managed by the rate popup or the daily rewards.
inline constexpr std::string_view kTimeSinceStart = "TimeSinceStart";
/// Managed by the rate popup or the daily rewards.
inline constexpr std::string_view kDebugTime = "DebugTime";
/// Managed by the rate popup or the daily rewards.
inline constexpr std::string_view kLastReward = "LastReward";
/// Managed by the rate popup or the daily rewards.
inline constexpr std::string_view kLastRewardTime = "LastRewardTime";

/// Every key of the rate popup and the daily rewards; no game key uses these names.
inline constexpr std::array kServiceKeys = {
    kFirstShow,      kNrOfEvents, kNrOfSessions, kTimeSinceOpen,
    kTimeSinceStart, kDebugTime,  kLastReward,   kLastRewardTime,
};

}  // namespace game::StoreKeys

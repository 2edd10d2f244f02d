#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace snow::pref {

// Every key the game keeps from one launch to the next. Keys are case-sensitive: "RemoveAds" and "removeAd" differ.
inline constexpr std::string_view kRateUs = "RateUs";
inline constexpr std::string_view kRemoveAds = "RemoveAds";
inline constexpr std::string_view kBoatNum = "BoatNum";
inline constexpr std::string_view kSound = "sound";
inline constexpr std::string_view kVibration = "vibration";
inline constexpr std::string_view kCoins = "Coins";
inline constexpr std::string_view kBoatTwoLock = "boatTwoLock";
inline constexpr std::string_view kBoatThreeLock = "boatThreeLock";
inline constexpr std::string_view kBoatFourLock = "boatFourLock";
inline constexpr std::string_view kBoatFiveLock = "boatFiveLock";
inline constexpr std::string_view kBoatSixLock = "boatSixLock";
inline constexpr std::string_view kLifeHit = "LifeHit";
inline constexpr std::string_view kArmour = "Armour";
inline constexpr std::string_view kHighscore = "highscore";
inline constexpr std::string_view kFeedBack = "feedBack";
inline constexpr std::string_view kRemoveAd = "removeAd";
inline constexpr std::string_view kUnlockAll = "UnlockAll";
inline constexpr std::string_view kNoAdsPurchase = "NoAdsPurchase";
inline constexpr std::string_view kRewardWatched = "RewardWacthed";

struct SeededKey {
    std::string_view key;
    int32_t defaultValue;
};

/// Written with their defaults on the game manager's first frame when missing, in this order.
inline constexpr std::array<SeededKey, 14> kSeeded{{
    {kRateUs, 0},
    {kRemoveAds, 0},
    {kBoatNum, 0},
    {kSound, 0},
    {kVibration, 0},
    {kCoins, 0},
    {kBoatTwoLock, 0},
    {kBoatThreeLock, 0},
    {kBoatFourLock, 0},
    {kBoatFiveLock, 0},
    {kBoatSixLock, 0},
    {kLifeHit, 3},
    {kArmour, 0},
    {kHighscore, 0},
}};

} // namespace snow::pref

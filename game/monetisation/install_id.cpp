/*
 * Rebuilds the id from two stored integers, or draws and stores 64 fresh bits when either is
 * missing. The casts to int and back keep the bit pattern, so later calls return the same text as
 * the call that made the id.
 */
#include "game/monetisation/install_id.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>

#include "engine/core/log.h"
#include "engine/platform/player_prefs.h"

namespace {

std::uint64_t FreshBits() {
  std::uint64_t bits = 0;
  try {
    std::random_device device;
    // If either draw throws, this assignment never happens, so bits is still 0 and the clock alone
    // fills it below.
    bits = (static_cast<std::uint64_t>(device()) << 32) ^ device();
  } catch (const std::exception& e) {
    engine::Log::Warning(std::string("analytics: no system entropy for the install id (") + e.what() +
                         "); using the clock");
  }
  // The clock as well: a device that gives the same numbers to every install still differs here.
  bits ^=
      static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) * 0x9E3779B97F4A7C15ull;
  return bits;
}

std::string Hex(std::uint32_t high, std::uint32_t low) {
  // Sixteen digits and the terminating null. Zero padding fixes the length: halves 0x1 and 0xab
  // give 00000001000000ab.
  char text[17];
  std::snprintf(text, sizeof text, "%08x%08x", static_cast<unsigned>(high), static_cast<unsigned>(low));
  return text;
}

}  // namespace

std::string InstallId() {
  using engine::PlayerPrefs;
  const bool high = PlayerPrefs::HasKey(kInstallIdHighKey), low = PlayerPrefs::HasKey(kInstallIdLowKey);
  if (high && low)
    return Hex(static_cast<std::uint32_t>(PlayerPrefs::GetInt(kInstallIdHighKey)),
               static_cast<std::uint32_t>(PlayerPrefs::GetInt(kInstallIdLowKey)));
  if (high || low) engine::Log::Warning("analytics: the stored install id is only half there; making a new one");
  const std::uint64_t bits = FreshBits();
  const auto h = static_cast<std::uint32_t>(bits >> 32), l = static_cast<std::uint32_t>(bits);
  // Both halves are written, so a lone surviving half is replaced and never paired with new bits.
  PlayerPrefs::SetInt(kInstallIdHighKey, static_cast<int>(h));
  PlayerPrefs::SetInt(kInstallIdLowKey, static_cast<int>(l));
  return Hex(h, l);
}

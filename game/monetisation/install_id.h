// The id this install signs in to analytics with: 16 hexadecimal digits drawn once, from the
// system's entropy (never the match's random stream, so that a first start plays the same
// match as any other), and kept in the preferences. Every install is a user of its own.
#pragma once

#include <string>

/// The preference keys holding the id's high and low 32 bits.
inline constexpr const char* kInstallIdHighKey = "InstallIdHigh";
inline constexpr const char* kInstallIdLowKey = "InstallIdLow";

/// The stored id, or a new one made and stored when there is none (or only half of one, which
/// is logged).
std::string InstallId();

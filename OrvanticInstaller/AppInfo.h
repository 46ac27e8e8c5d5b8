#pragma once

// Names the application registers itself under.
namespace AppInfo {
inline constexpr const char* name = "Orvantic Installer";
}

#pragma once

#include <string_view>

namespace quartalo::app {

/// The product's name, shown in the window title and given to WebDriver sessions.
inline constexpr std::string_view product_name = "Quartalo";
/// The product's version.
inline constexpr std::string_view product_version = "0.1.0";
/// The maker, shown after the product name in the window title.
inline constexpr std::string_view maker = "Nembra";
/// The reverse-domain identifier: names the per-user storage folder, the desktop entry and the icons.
inline constexpr std::string_view application_id = "com.nembra.quartalo";
/// The maker's web site, linked from the page's header and footer.
inline constexpr std::string_view maker_site = "https://nembra.example";
/// The maker's online declaration platform, where the pack is imported.
inline constexpr std::string_view platform_site = "https://declaration.nembra.example";
/// The one-line description of the package.
inline constexpr std::string_view description =
    "Quartalo — générateur de fichiers CNAS depuis un dossier PCPAIE";

}  // namespace quartalo::app

/*
 * Turns the text of an ad configuration into settings, all or nothing: the first member of a wrong
 * type or range discards the whole document. The parser starts from the defaults and overwrites
 * only what the document gives, leaving flags, sides and banners to small readers. These tell an
 * absent optional member, which is fine, from a malformed one, which is not.
 */
#include "platform/AdMediationSettings.h"

#include <algorithm>
#include <cmath>

#include "platform/Json.h"

namespace platform {

namespace {

// Sizes past this are no banner; it also keeps them well inside a float.
constexpr double largestBannerSide = 10000.0;

// Returns false only for a member that is present but not a boolean; an absent one counts as
// success and leaves `into` at its default.
bool readFlag(const nlohmann::json& object, const char* key, bool& into) {
    const auto it = object.find(key);
    if (it == object.end()) return true;
    if (!it->is_boolean()) return false;
    into = it->get<bool>();
    return true;
}

// Unlike a flag, a side is required, so absence fails too. The range is checked as a double,
// before the narrowing to float.
std::optional<float> readSide(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number()) return std::nullopt;
    const double value = it->get<double>();
    if (!std::isfinite(value) || value <= 0.0 || value > largestBannerSide) return std::nullopt;
    return static_cast<float>(value);
}

std::optional<HouseBanner> readBanner(const nlohmann::json& entry) {
    if (!entry.is_object()) return std::nullopt;
    const auto image = entry.find("image");
    if (image == entry.end() || !image->is_string() || image->get_ref<const std::string&>().empty())
        return std::nullopt;
    const auto width = readSide(entry, "width");
    const auto height = readSide(entry, "height");
    if (!width || !height) return std::nullopt;
    HouseBanner banner{QString::fromStdString(image->get<std::string>()), {*width, *height}, {}};
    // Only the link may be missing, which leaves the banner's URL empty; a link that is not a
    // string rejects the banner.
    if (const auto link = entry.find("link"); link != entry.end()) {
        if (!link->is_string()) return std::nullopt;
        banner.link = QUrl(QString::fromStdString(link->get<std::string>()), QUrl::StrictMode);
    }
    return banner;
}

}  // namespace

std::optional<AdMediationSettings> parseAdMediationSettings(std::string_view utf8Text) {
    const std::optional<nlohmann::json> document = parseJsonDocument(utf8Text);
    if (!document || !document->is_object()) return std::nullopt;

    AdMediationSettings settings;
    if (!readFlag(*document, "adsOff", settings.adsOff)) return std::nullopt;
    if (!readFlag(*document, "developerFill", settings.developerFill)) return std::nullopt;
    if (const auto interval = document->find("refreshInterval"); interval != document->end()) {
        if (!interval->is_number()) return std::nullopt;
        const double seconds = interval->get<double>();
        // Zero and negative intervals are refused here, before the raising below, so 0.25 becomes
        // 1 second but 0 fails the document.
        if (!std::isfinite(seconds) || seconds <= 0.0) return std::nullopt;
        settings.refreshInterval = std::max(seconds, AdMediationSettings::shortestRefreshInterval);
    }
    if (const auto banners = document->find("banners"); banners != document->end()) {
        if (!banners->is_array()) return std::nullopt;
        for (const auto& entry : *banners) {
            auto banner = readBanner(entry);
            // One bad entry fails the document instead of being skipped.
            if (!banner) return std::nullopt;
            settings.banners.push_back(std::move(*banner));
        }
    }
    return settings;
}

}  // namespace platform

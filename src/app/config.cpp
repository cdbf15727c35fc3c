#include "app/config.h"

#include "app/identity.h"

namespace quartalo::app {

std::string content_security_policy(std::string_view script_digests) {
    std::string policy =
        "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; script-src 'self'";
    if (!script_digests.empty()) {
        policy += ' ';
        policy += script_digests;
    }
    return policy;
}

shell::Config make_config(std::string_view script_digests, bool automation) {
    shell::Config config;
    config.identity = {std::string(product_name), std::string(product_version), std::string(maker),
                       std::string(application_id)};
    config.window.label = "main";
    config.window.title = std::string(product_name) + " \u2014 " + std::string(maker);
    config.window.width = 1080;
    config.window.height = 760;
    config.window.min_width = 860;
    config.window.min_height = 600;
    config.window.resizable = true;
    // The page's paper colour, so that the window never shows another one before the first frame.
    config.window.background = "#f8fafc";
    config.window.page = "index.html";
    config.content_security_policy = content_security_policy(script_digests);
    // The same addresses as the page's links; no other leaves the program.
    config.external_links = {std::string(maker_site), std::string(platform_site)};
    config.automation = automation;
    return config;
}

}  // namespace quartalo::app

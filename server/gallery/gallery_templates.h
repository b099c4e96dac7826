// The gallery's page templates (mustache) and its style sheet, built into
// the program from server/gallery/templates, so a server needs no folder of
// them at run time.
#pragma once

#include <string_view>

namespace brastel::server {

// The text of "head", "foot", "gallery", "design", "message" or
// "gallery.css"; empty for any other name.
std::string_view galleryTemplate(std::string_view name);

} // namespace brastel::server

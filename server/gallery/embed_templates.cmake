# Writes OUT: a C++ file holding every file of DIR (templates and the style
# sheet) as a raw string, looked up by name (the file name without
# ".mustache").
file(GLOB files RELATIVE ${DIR} ${DIR}/*.mustache ${DIR}/*.css)
list(SORT files)
set(entries "")
foreach(f IN LISTS files)
  file(READ ${DIR}/${f} text)
  string(REGEX REPLACE "\\.mustache$" "" name ${f})
  string(APPEND entries "    {\"${name}\", R\"brastel_template(${text})brastel_template\"},\n")
endforeach()
file(WRITE ${OUT}.tmp "// Made by embed_templates.cmake from server/gallery/templates.
#include \"server/gallery/gallery_templates.h\"

namespace brastel::server {

namespace {
struct Template {
    std::string_view name;
    std::string_view text;
};
constexpr Template kTemplates[] = {
${entries}};
} // namespace

std::string_view galleryTemplate(std::string_view name) {
    for (const Template& t : kTemplates)
        if (t.name == name) return t.text;
    return {};
}

} // namespace brastel::server
")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)

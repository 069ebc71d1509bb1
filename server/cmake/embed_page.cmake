# Writes OUTPUT, a C++ source that defines gridwick::page_text() as the bytes
# of INPUT, unchanged. Run as: cmake -DINPUT=... -DOUTPUT=... -P embed_page.cmake
get_filename_component(input_name "${INPUT}" NAME)
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
# Sixteen bytes to a line, each as a character literal such as '\x3c'.
string(REGEX REPLACE "(................................)" "\\1\n    " bytes "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${bytes}")

file(WRITE "${OUTPUT}.tmp" "// Generated from ${input_name} by embed_page.cmake; do not edit.
#include \"page_text.hpp\"

namespace gridwick {

namespace {

// One byte more than the page, so that an empty page is still an array.
constexpr char page_bytes[] = {
    ${bytes}'\\0'};

}  // namespace

std::string_view page_text()
{
    return {page_bytes, ${size}};
}

}  // namespace gridwick
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")

# Compile settings shared by every target of the project. Targets link
# gridwick::options privately; nothing here touches global flags.
add_library(gridwick_options INTERFACE)
add_library(gridwick::options ALIAS gridwick_options)
target_compile_features(gridwick_options INTERFACE cxx_std_20)

if(MSVC)
  target_compile_options(gridwick_options INTERFACE /W4 /permissive-)
else()
  target_compile_options(gridwick_options INTERFACE -Wall -Wextra -Wpedantic)
endif()
# CI turns every warning into an error, so that none slips in.
if(GRIDWICK_WARNINGS_AS_ERRORS)
  target_compile_options(gridwick_options INTERFACE $<IF:$<CXX_COMPILER_ID:MSVC>,/WX,-Werror>)
endif()

if(GRIDWICK_SANITIZE)
  target_compile_options(gridwick_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(gridwick_options INTERFACE -fsanitize=address,undefined)
endif()

if(GRIDWICK_BUILD_FUZZERS)
  # Coverage instrumentation for libFuzzer; the fuzz targets add the driver.
  target_compile_options(gridwick_options INTERFACE -fsanitize=fuzzer-no-link)
endif()

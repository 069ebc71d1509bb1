# Boost (Asio and Beast) and nlohmann/json, both header-only, as the targets
# Boost::headers and nlohmann_json::nlohmann_json.
#
# A native build finds them through their own package files. A cross-build
# takes the host's copies of just these two header trees, through a folder
# of symbolic links that holds nothing else: adding the host's /usr/include
# itself would put the host's C library headers before the target's.
include_guard(GLOBAL)

if(NOT CMAKE_CROSSCOMPILING)
  find_package(Boost 1.81 REQUIRED)
  find_package(nlohmann_json 3.11 REQUIRED)
  return()
endif()

set(GRIDWICK_HOST_INCLUDE_DIR /usr/include CACHE PATH
    "Host folder holding the boost/ and nlohmann/ header trees for cross-builds")

foreach(header IN ITEMS boost/version.hpp nlohmann/json.hpp)
  if(NOT EXISTS ${GRIDWICK_HOST_INCLUDE_DIR}/${header})
    message(FATAL_ERROR "${GRIDWICK_HOST_INCLUDE_DIR}/${header} is missing "
                        "(tools/install-deps.sh build installs it)")
  endif()
endforeach()
file(STRINGS ${GRIDWICK_HOST_INCLUDE_DIR}/boost/version.hpp boost_version
     REGEX "^#define BOOST_VERSION [0-9]+")
string(REGEX MATCH "[0-9]+$" boost_version "${boost_version}")
if(boost_version LESS 108100)
  message(FATAL_ERROR "Boost ${boost_version} found, 1.81 (108100) or newer needed")
endif()

set(gridwick_header_folder ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${gridwick_header_folder})
foreach(tree IN ITEMS boost nlohmann)
  file(REMOVE ${gridwick_header_folder}/${tree})
  file(CREATE_LINK ${GRIDWICK_HOST_INCLUDE_DIR}/${tree} ${gridwick_header_folder}/${tree} SYMBOLIC)
endforeach()

# Imported, so that their headers count as system headers and our warnings
# stay about our own code.
foreach(target IN ITEMS Boost::headers nlohmann_json::nlohmann_json)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${gridwick_header_folder})
endforeach()

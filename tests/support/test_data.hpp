#pragma once
// The test data kept in the repository (tests/data): the puzzle sets and the
// JSON test files. A missing file fails the test that reads it.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace gridwick::test {

// The data folder the build was configured with (GRIDWICK_TEST_DATA_DIR).
std::filesystem::path data_folder();

// The path of a file or folder of the data folder; throws std::runtime_error,
// naming the path, when it does not exist.
std::filesystem::path data_path(const std::string& relative);

// The first `count` lines of a puzzle set, e.g. "typical_qqwing_10000.txt"
// (all lines for 0); throws std::runtime_error when the set cannot be read.
std::vector<std::string> read_puzzles(const std::string& file_name, std::size_t count = 0);

}  // namespace gridwick::test

/*
 * Resolves paths under the configured data folder and reads puzzle sets line by line, throwing
 * std::runtime_error with the full path when a file is absent or cannot be opened.
 */
#include "test_data.hpp"

#include <fstream>
#include <stdexcept>

namespace gridwick::test {

std::filesystem::path data_folder() { return GRIDWICK_TEST_DATA_DIR; }

std::filesystem::path data_path(const std::string& relative) {
    const std::filesystem::path path = data_folder() / relative;
    if (!std::filesystem::exists(path)) {
        throw std::runtime_error("missing test data: " + path.string() +
                                 " (set GRIDWICK_TEST_DATA_DIR to the repository's tests/data)");
    }
    return path;
}

std::vector<std::string> read_puzzles(const std::string& file_name, std::size_t count) {
    const std::filesystem::path path = data_path("puzzles/" + file_name);
    std::ifstream file(path);
    if (!file) throw std::runtime_error("cannot read " + path.string());
    std::vector<std::string> puzzles;
    // The count test runs before getline, so once `count` lines are kept no further line is read;
    // a count of 0 never stops early.
    for (std::string line; (count == 0 || puzzles.size() < count) && std::getline(file, line);) {
        puzzles.push_back(line);
    }
    return puzzles;
}

}  // namespace gridwick::test

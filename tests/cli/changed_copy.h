#pragma once
// A copy of a cooling system file with some of its keys given other values.
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <string>

#include "support/temp_dir.h"

namespace oxtest {

inline std::string ChangedCopy(const std::string& source, const TempDir& dir, const std::string& name,
                               const std::map<std::string, nlohmann::json>& changes) {
  nlohmann::json file = nlohmann::json::parse(ReadAll(source));
  for (const auto& [key, value] : changes) file["values"][key] = value;
  const std::string path = dir.File(name);
  std::ofstream(path) << file.dump(2);
  return path;
}

}  // namespace oxtest

/*
 * Pulls Wine prefixes and names out of launcher settings text, as YAML or JSON. The YAML readers
 * share parsed_yaml, which admits only a map of limited size, and scalar, which turns a missing,
 * empty or non-scalar value into nothing. Damaged text ends as an empty result, not an exception.
 */
#include <yaml-cpp/yaml.h>

#include <exception>
#include <nlohmann/json.hpp>

#include "platform/launcher_settings.hpp"

namespace platform::launcher_settings {
namespace {

// The text of a scalar node, or nothing for any other node.
std::optional<std::string> scalar(const YAML::Node& node) {
  // A lookup of a missing key gives an invalid node, and asking that for its type throws, so
  // validity is tested first.
  if (!node || !node.IsScalar()) return std::nullopt;
  std::string text = node.Scalar();
  if (text.empty()) return std::nullopt;
  return text;
}

std::optional<YAML::Node> parsed_yaml(std::string_view yaml) {
  if (yaml.size() > kLargestFile) return std::nullopt;
  try {
    YAML::Node root = YAML::Load(std::string(yaml));
    if (!root.IsMap()) return std::nullopt;
    return root;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<LutrisGame> lutris_game(std::string_view yaml) {
  const auto root = parsed_yaml(yaml);
  if (!root) return std::nullopt;
  try {
    const YAML::Node game = (*root)["game"];
    if (!game || !game.IsMap()) return std::nullopt;
    const auto prefix = scalar(game["prefix"]);
    if (!prefix) return std::nullopt;
    return LutrisGame{*prefix, scalar((*root)["name"]).value_or("")};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<std::string> bottle_name(std::string_view yaml) {
  const auto root = parsed_yaml(yaml);
  if (!root) return std::nullopt;
  try {
    return scalar((*root)["Name"]);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::vector<std::string> heroic_prefixes(std::string_view json) {
  std::vector<std::string> prefixes;
  if (json.size() > kLargestFile) return prefixes;
  // With exceptions off, malformed text parses to a discarded value, which is no object and so
  // ends at the next check.
  const nlohmann::json root = nlohmann::json::parse(json, nullptr, false);
  if (!root.is_object()) return prefixes;
  const auto add = [&prefixes](const nlohmann::json& game) {
    if (!game.is_object()) return;
    const auto found = game.find("winePrefix");
    if (found == game.end() || !found->is_string()) return;
    const std::string& prefix = found->get_ref<const std::string&>();
    if (!prefix.empty()) prefixes.push_back(prefix);
  };
  // Each game's settings are an object under its app's name; a file of one
  // game's settings alone is taken too.
  add(root);
  // Values that are not objects are passed over: {"a": {"winePrefix": "/p"}, "version": "v0"}
  // gives just "/p". A prefix that two games share is listed twice.
  for (const auto& [key, game] : root.items()) add(game);
  return prefixes;
}

}  // namespace platform::launcher_settings

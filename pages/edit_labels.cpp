#include "pages/edit_labels.h"

#include <string_view>

#include "params/names.h"

namespace pages {

std::string EditLabel(int number, int sub, bool point) {
  const params::NamedParameter* named = params::FindParameterName(number, sub);
  if (!named) return {};
  std::string label = named->label;
  // A band point goes by its frequency's label: "频段3 频率" becomes "频段3 频率与增益".
  constexpr std::string_view kFrequency = " 频率";
  if (point && label.ends_with(kFrequency)) label += "与增益";
  return label;
}

}  // namespace pages

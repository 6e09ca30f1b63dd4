#include "pages/edit_labels.h"

#include "params/names.h"

namespace pages {

std::string EditLabel(int number, int sub, bool point) {
  const params::NamedParameter* named = params::FindParameterName(number, sub);
  if (!named) return {};
  std::string label = named->label;
  // A band point goes by its frequency's label: "频段3 频率" becomes "频段3 频率与增益".
  if (point && params::FindParameter(number)->encoding == params::Encoding::kFrequency)
    label += "与增益";
  return label;
}

}  // namespace pages
